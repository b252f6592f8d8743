#include "engine/image/qxj_format.h"

#include <limits>

namespace image {
namespace {

// Constants of the format, shared by every writer and reader of such files.
constexpr std::uint8_t kSelector[27] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0,
                                        0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0};
constexpr char kKey[21] = "LANDINGGEARDOWNFLAPS";

std::uint8_t rotateRight3(std::uint8_t v) { return static_cast<std::uint8_t>((v >> 3) | (v << 5)); }
std::uint8_t rotateLeft3(std::uint8_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 5)); }

void transform(std::span<std::uint8_t> bytes, bool scramble) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (kSelector[i % 27] != 0) {
            bytes[i] = scramble ? rotateRight3(bytes[i]) : rotateLeft3(bytes[i]);
        } else {
            bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<std::uint8_t>(kKey[i % 20]));
        }
    }
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes[at + static_cast<std::size_t>(i)]} << (8 * i);
    return v;
}

void appendScrambled(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& file) {
    const std::size_t start = out.size();
    out.insert(out.end(), file.begin(), file.end());
    scrambleQxj(std::span(out).subspan(start));
}

}  // namespace

void scrambleQxj(std::span<std::uint8_t> bytes) { transform(bytes, true); }
void unscrambleQxj(std::span<std::uint8_t> bytes) { transform(bytes, false); }

std::vector<std::uint8_t> encodeQxj(const QxjContents& c) {
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (c.colourFile.size() > kMax || c.alphaFile.size() > kMax) return {};
    if (c.hasColourImage() == c.colourFile.empty() || c.hasAlpha == c.alphaFile.empty()) return {};
    std::vector<std::uint8_t> out;
    put32(out, c.hasAlpha ? 1u : 0u);
    put32(out, c.alphaColour);
    put32(out, static_cast<std::uint32_t>(c.colourFile.size()));
    put32(out, static_cast<std::uint32_t>(c.alphaFile.size()));
    if (c.hasColourImage()) appendScrambled(out, c.colourFile);
    if (c.hasAlpha) appendScrambled(out, c.alphaFile);
    return out;
}

Status decodeQxj(std::span<const std::uint8_t> bytes, QxjContents& out) {
    if (bytes.size() < 16) return D3DXERR_INVALIDDATA;
    QxjContents c;
    c.hasAlpha = read32(bytes, 0) != 0;
    c.alphaColour = read32(bytes, 4);
    const std::size_t colourSize = c.hasColourImage() ? read32(bytes, 8) : 0;
    const std::size_t alphaSize = c.hasAlpha ? read32(bytes, 12) : 0;
    const std::size_t body = bytes.size() - 16;
    if (colourSize > body || alphaSize > body - colourSize) return D3DXERR_INVALIDDATA;
    const auto colour = bytes.subspan(16, colourSize);
    const auto alpha = bytes.subspan(16 + colourSize, alphaSize);
    c.colourFile.assign(colour.begin(), colour.end());
    c.alphaFile.assign(alpha.begin(), alpha.end());
    unscrambleQxj(c.colourFile);
    unscrambleQxj(c.alphaFile);
    out = std::move(c);
    return S_OK;
}

}  // namespace image

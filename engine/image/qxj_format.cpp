/*
 * Packs up to two embedded image files behind a 16-byte header and takes them apart again, without
 * looking at the pictures inside. Encoding appends each file and scrambles it in place; decoding
 * copies each one out and reverses the scrambling. Which files are present follows from hasAlpha
 * and alphaColour, not from the size fields.
 */
#include "engine/image/qxj_format.h"

#include <limits>

#include "platform/base/byte_io.h"

namespace image {
namespace {

// Constants of the format, shared by every writer and reader of such files.
constexpr std::uint8_t kSelector[27] = {1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0,
                                        0, 1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0};
// 20 characters and the terminating zero; transform indexes modulo 20, so the terminator is not
// used.
constexpr char kKey[21] = "LANDINGGEARDOWNFLAPS";

std::uint8_t rotateRight3(std::uint8_t v) { return static_cast<std::uint8_t>((v >> 3) | (v << 5)); }
std::uint8_t rotateLeft3(std::uint8_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 5)); }

// XOR undoes itself, so only the rotation depends on the direction: 0x01 rotated right by 3 is
// 0x20, and rotating that left gives 0x01 back.
void transform(std::span<std::uint8_t> bytes, bool scramble) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (kSelector[i % 27] != 0) {
            bytes[i] = scramble ? rotateRight3(bytes[i]) : rotateLeft3(bytes[i]);
        } else {
            bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ static_cast<std::uint8_t>(kKey[i % 20]));
        }
    }
}

void appendScrambled(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& file) {
    const std::size_t start = out.size();
    out.insert(out.end(), file.begin(), file.end());
    // The span starts at this file's first byte, so selector and key positions count from 0 for
    // each file, as decoding expects.
    scrambleQxj(std::span(out).subspan(start));
}

}  // namespace

void scrambleQxj(std::span<std::uint8_t> bytes) { transform(bytes, true); }
void unscrambleQxj(std::span<std::uint8_t> bytes) { transform(bytes, false); }

std::vector<std::uint8_t> encodeQxj(const QxjContents& c) {
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (c.colourFile.size() > kMax || c.alphaFile.size() > kMax) return {};
    // Each comparison is true when flag and data disagree, for example a colour file given
    // together with hasAlpha and a non-zero alphaColour.
    if (c.hasColourImage() == c.colourFile.empty() || c.hasAlpha == c.alphaFile.empty()) return {};
    std::vector<std::uint8_t> out;
    byteio::ByteWriter w(out);
    w.u32(c.hasAlpha ? 1u : 0u);
    w.u32(c.alphaColour);
    w.u32(static_cast<std::uint32_t>(c.colourFile.size()));
    w.u32(static_cast<std::uint32_t>(c.alphaFile.size()));
    if (c.hasColourImage()) appendScrambled(out, c.colourFile);
    if (c.hasAlpha) appendScrambled(out, c.alphaFile);
    return out;
}

Status decodeQxj(std::span<const std::uint8_t> bytes, QxjContents& out) {
    byteio::ByteReader in(bytes);
    QxjContents c;
    c.hasAlpha = in.u32() != 0;
    c.alphaColour = in.u32();
    const std::uint32_t colourField = in.u32();
    const std::uint32_t alphaField = in.u32();
    if (!in.ok()) return D3DXERR_INVALIDDATA;
    // The size field of an absent file is ignored and takes no bytes.
    const auto colour = in.bytes(c.hasColourImage() ? colourField : 0);
    const auto alpha = in.bytes(c.hasAlpha ? alphaField : 0);
    if (!in.ok()) return D3DXERR_INVALIDDATA;
    c.colourFile.assign(colour.begin(), colour.end());
    c.alphaFile.assign(alpha.begin(), alpha.end());
    unscrambleQxj(c.colourFile);
    unscrambleQxj(c.alphaFile);
    out = std::move(c);
    return S_OK;
}

}  // namespace image

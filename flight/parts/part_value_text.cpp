/*
 * Turns a record's words into checked values, and values back into lines of text. The reader's
 * calls share one success flag, so a caller can issue a whole sequence in record order and test
 * ok() once at the end. The writer appends to the caller's string and tracks only whether the
 * current line has an item yet.
 */
#include "flight/parts/part_value_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace flight {

PartValueReader::PartValueReader(sys::TokenReader& in, std::string& error, std::string_view what)
    : in(in), error(error), record(what) {}

void PartValueReader::fail(std::string why) {
    if (!good) return;
    good = false;
    // The caller's string is written only here, so it stays as it was while reads succeed.
    error = record + " " + std::move(why);
}

void PartValueReader::keyword(std::string_view expected) {
    if (!good) return;
    std::string w;
    if (!in.word(w)) {
        fail("ends before \"" + std::string(expected) + "\"");
    } else if (w != expected) {
        fail("has \"" + w + "\" where \"" + std::string(expected) + "\" belongs");
    }
}

void PartValueReader::number(float& out, std::string_view what) {
    if (!good) return;
    // Read into a local, so a refused value leaves `out` as it was.
    float v = 0.0f;
    if (!in.value(v)) {
        fail("has no number for " + std::string(what));
    } else if (!std::isfinite(v)) {
        fail("has a value for " + std::string(what) + " that is not finite");
    } else {
        out = v;
    }
}

void PartValueReader::numbers(std::span<float> out, std::string_view what) {
    // Not all or nothing: if the third value is refused, the first two are already stored.
    for (float& v : out) number(v, what);
}

void PartValueReader::number(d3dx::Vector3& out, std::string_view what) {
    number(out.x, what);
    number(out.y, what);
    number(out.z, what);
}

void PartValueReader::integer(std::int32_t& out, std::string_view what, std::int32_t low, std::int32_t high) {
    if (!good) return;
    // Read in 64 bits so that 3000000000 reaches the range check and is refused, not wrapped by
    // the cast below.
    std::int64_t v = 0;
    if (!in.value(v)) {
        fail("has no integer for " + std::string(what));
    } else if (v < low || v > high) {
        fail("has " + std::to_string(v) + " for " + std::string(what) + ", outside " + std::to_string(low) + ".." +
             std::to_string(high));
    } else {
        out = static_cast<std::int32_t>(v);
    }
}

void PartValueReader::flag(bool& out, std::string_view what) {
    std::int32_t v = 0;
    integer(v, what);
    // After a refusal v is still 0; without this test the flag would be cleared.
    if (good) out = v != 0;
}

void PartValueReader::ignoredWord(std::string_view what) {
    if (!good) return;
    if (!in.skip()) fail("ends before " + std::string(what));
}

void PartValueWriter::separate() {
    if (started) out.push_back(' ');
    started = true;
}

PartValueWriter& PartValueWriter::operator<<(std::string_view text) {
    separate();
    out.append(text);
    return *this;
}

PartValueWriter& PartValueWriter::operator<<(float v) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    // to_chars adds no terminating zero, so the length comes from its end pointer.
    return *this << std::string_view(buffer.data(), ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
}

PartValueWriter& PartValueWriter::operator<<(std::int32_t v) {
    // The longest value, -2147483648, takes 11 characters.
    std::array<char, 16> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    return *this << std::string_view(buffer.data(), ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
}

PartValueWriter& PartValueWriter::operator<<(std::span<const float> values) {
    for (float v : values) *this << v;
    return *this;
}

void PartValueWriter::end() {
    out.push_back('\n');
    // The next item then starts its line without a leading space.
    started = false;
}

}  // namespace flight

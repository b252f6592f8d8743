/*
 * Walks a cursor over the text: a read skips white space, parses from the cursor and moves past
 * the value only on success. The first failure sets a flag that makes later reads return false at
 * once, leaving their outputs alone. Numbers go through from_chars, which ignores the locale; the
 * leading plus and the 0x prefix it does not accept are stepped over here first.
 */
#include "engine/sys/token_reader.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace sys {
namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

void TokenReader::skipSpace() {
    // Loops because white space and comments can alternate; an unclosed block comment runs to the
    // end of the text.
    for (;;) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (!skipComments || pos + 1 >= text.size() || text[pos] != '/') return;
        if (text[pos + 1] == '/') {
            const std::size_t end = text.find('\n', pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else if (text[pos + 1] == '*') {
            const std::size_t end = text.find("*/", pos + 2);
            pos = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            return;
        }
    }
}

bool TokenReader::atEnd() {
    skipSpace();
    return pos >= text.size();
}

bool TokenReader::word(std::string& out) {
    if (failed) return false;
    skipSpace();
    if (pos >= text.size()) return fail();
    // Comments are recognised only where a word starts, so "a//b" is read as one word.
    const std::size_t start = pos;
    while (pos < text.size() && !isSpace(text[pos])) ++pos;
    out.assign(text.substr(start, pos - start));
    return true;
}

bool TokenReader::skip() {
    std::string ignored;
    return word(ignored);
}

bool TokenReader::line(std::string& out) {
    // Stops at a line end, so after the last value of a line this returns an empty string and
    // moves to the next line.
    if (failed) return false;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    if (pos >= text.size()) return fail();
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::size_t stop = end;
    if (stop > pos && text[stop - 1] == '\r') --stop;
    out.assign(text.substr(pos, stop - pos));
    pos = end < text.size() ? end + 1 : end;
    return true;
}

template <typename T>
bool TokenReader::integer(T& out, int base) {
    if (failed) return false;
    skipSpace();
    std::size_t p = pos;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    // Without this step, base 16 parsing would stop at the x and deliver 0.
    if (base == 16 && p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) p += 2;
    const char* first = text.data() + p;
    const char* last = text.data() + text.size();
    // Parse the magnitude unsigned, then apply the sign: "-5" into an unsigned wraps as
    // stream extraction does, and overflow fails.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(first, last, magnitude, base);
    if (ec != std::errc() || end == first) return fail();
    T result{};
    if constexpr (std::is_signed_v<T>) {
        using U = std::make_unsigned_t<T>;
        // The negative side reaches one further: for a 32-bit int, 2147483648 passes with a minus
        // and fails without.
        const std::uint64_t limit = negative ? static_cast<std::uint64_t>(static_cast<U>(std::numeric_limits<T>::max())) + 1
                                             : static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (magnitude > limit) return fail();
        // Taking 1 off before negating keeps the minimum in range. For "-0" the magnitude wraps to
        // all ones, which casts to -1, and -(-1) - 1 gives 0 again.
        result = negative ? static_cast<T>(-static_cast<std::int64_t>(magnitude - 1) - 1) : static_cast<T>(magnitude);
    } else {
        if (magnitude > std::numeric_limits<T>::max()) return fail();
        result = static_cast<T>(magnitude);
        // "-5" into a 32-bit unsigned becomes 4294967291.
        if (negative) result = static_cast<T>(T(0) - result);
    }
    out = result;
    pos = static_cast<std::size_t>(end - text.data());
    return true;
}

template <typename T>
bool TokenReader::floating(T& out) {
    if (failed) return false;
    skipSpace();
    std::size_t p = pos;
    if (p < text.size() && text[p] == '+') ++p;
    const char* first = text.data() + p;
    const char* last = text.data() + text.size();
    // Parsed into a local so that a failed read leaves the caller's variable untouched.
    T result{};
    const auto [end, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (ec != std::errc() || end == first) return fail();
    out = result;
    pos = static_cast<std::size_t>(end - text.data());
    return true;
}

bool TokenReader::value(int& out) { return integer(out, 10); }
bool TokenReader::value(unsigned& out) { return integer(out, 10); }
bool TokenReader::value(std::int64_t& out) { return integer(out, 10); }
bool TokenReader::value(float& out) { return floating(out); }
bool TokenReader::value(double& out) { return floating(out); }
bool TokenReader::hex(std::uint32_t& out) { return integer(out, 16); }

}  // namespace sys

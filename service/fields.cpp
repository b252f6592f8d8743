/*
 * Decodes the data of a statistics request and checks its fields. percentDecode handles the
 * escapes, and FieldReader walks along the bytes it is given, keeping only a view that gets
 * shorter at the front with each field. The reader makes its checks before it shortens that view,
 * which is how a failed read leaves it in place. The texts it returns are views too, so the
 * caller's string must outlive them. The name, password and address checks look at form alone.
 */
#include "service/fields.h"

#include <algorithm>

namespace service {

namespace {

// Gives 0 to 15, or -1 for any other character: 'b' is 1 + 10 = 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares ranges directly, because std::isalnum depends on the locale and may not be given a
// negative char.
bool isLetterOrDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isAlnumText(std::string_view text, std::size_t maxLength) {
    return !text.empty() && text.size() <= maxLength && std::all_of(text.begin(), text.end(), isLetterOrDigit);
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The count includes the '%' itself: "%4" at the end leaves 2 and fails.
        if (text.size() - i < 3) {
            return std::nullopt;
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%41" gives 4 * 16 + 1 = 65, an 'A'. A decoded byte is not decoded again, so "%2541"
        // becomes "%41".
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::string_view> FieldReader::text() {
    if (rest.size() < 2 || !isDigit(rest[0]) || !isDigit(rest[1])) {
        return std::nullopt;
    }
    const std::size_t length = static_cast<std::size_t>((rest[0] - '0') * 10 + (rest[1] - '0'));
    // For "05hello12" the length is 5 and 7 bytes follow, so "hello" is taken and "12" stays. "00"
    // is a valid empty text.
    if (rest.size() - 2 < length) {
        return std::nullopt;
    }
    const std::string_view value = rest.substr(2, length);
    rest.remove_prefix(2 + length);
    return value;
}

std::optional<std::int64_t> FieldReader::number(int digits) {
    const auto width = static_cast<std::size_t>(digits);
    // Eighteen digits always fit in 64 bits, so the sum below cannot overflow.
    if (digits < 1 || digits > 18 || rest.size() < width) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        if (!isDigit(rest[i])) {
            return std::nullopt;
        }
        value = value * 10 + (rest[i] - '0');
    }
    rest.remove_prefix(width);
    return value;
}

std::optional<std::int64_t> FieldReader::remainingNumber() {
    if (rest.empty() || rest.size() > 9) {
        return std::nullopt;
    }
    return number(static_cast<int>(rest.size()));
}

std::optional<std::string_view> FieldReader::fixed(std::size_t length) {
    if (rest.size() < length) {
        return std::nullopt;
    }
    const std::string_view value = rest.substr(0, length);
    rest.remove_prefix(length);
    return value;
}

bool isUserName(std::string_view text) { return isAlnumText(text, kMaxUserNameLength); }

bool isPassword(std::string_view text) { return isAlnumText(text, kMaxPasswordLength); }

bool isGameName(std::string_view text) { return isAlnumText(text, kMaxGameNameLength); }

bool isPaddedAddress(std::string_view text) {
    if (text.size() != kAddressLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dots belong at 3, 7 and 11; every other place needs a digit.
        const bool dotPlace = i % 4 == 3;
        if (dotPlace ? text[i] != '.' : !isDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool isLineText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        // Where char is signed, a byte from 0x80 up would be negative and look like a control byte
        // without this cast.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F;
    });
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first, since std::equal reads as many bytes from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

}  // namespace service

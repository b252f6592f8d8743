#pragma once
// The data field of a statistics request as the client writes it: percent-escaped bytes,
// then fields in a fixed layout: texts with a two-digit length, zero-padded numbers of
// fixed widths, fixed-length texts without a length. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

inline constexpr std::size_t kMaxUserNameLength = 16;
inline constexpr std::size_t kMaxPasswordLength = 12;
inline constexpr std::size_t kMaxGameNameLength = 8;
inline constexpr std::size_t kAddressLength = 15;  // "ddd.ddd.ddd.ddd"
inline constexpr std::size_t kMedalCount = 28;

// '%' and two hexadecimal digits become that byte; every other byte stands as it is. None
// when a '%' is not followed by two hexadecimal digits.
[[nodiscard]] std::optional<std::string> percentDecode(std::string_view text);

// Reads the fields of one action's data in order. Every read either takes its field whole
// or fails and leaves the reader where it was; a caller that has read its layout checks
// atEnd, since nothing may follow the last field.
class FieldReader {
public:
    explicit FieldReader(std::string_view data) : rest(data) {}

    // Two decimal digits counting the text's bytes, then the text.
    [[nodiscard]] std::optional<std::string_view> text();
    // Exactly `digits` decimal digits.
    [[nodiscard]] std::optional<std::int64_t> number(int digits);
    // Decimal digits up to the end of the data (1 to 9 of them).
    [[nodiscard]] std::optional<std::int64_t> remainingNumber();
    // Exactly `length` bytes.
    [[nodiscard]] std::optional<std::string_view> fixed(std::size_t length);
    [[nodiscard]] bool atEnd() const { return rest.empty(); }

private:
    std::string_view rest;
};

// 1..16 ASCII letters and digits.
[[nodiscard]] bool isUserName(std::string_view text);
// 1..12 ASCII letters and digits.
[[nodiscard]] bool isPassword(std::string_view text);
// 1..8 ASCII letters and digits.
[[nodiscard]] bool isGameName(std::string_view text);
// Four groups of three decimal digits joined by dots.
[[nodiscard]] bool isPaddedAddress(std::string_view text);
// No control byte (0..31, 127): a text that goes into a reply line must not end it.
[[nodiscard]] bool isLineText(std::string_view text);

// Compares ASCII letters without regard to case; other bytes as they are.
[[nodiscard]] bool equalsNoCase(std::string_view a, std::string_view b);
[[nodiscard]] std::string lowerCase(std::string_view text);

}  // namespace service

/*
 * Converts a key tree to line-based text and back. Formatting walks the maps in order and picks
 * for each value the most readable form that still holds its exact bytes, with a raw hex form as
 * fallback. Parsing cuts the text into lines and carries one piece of state between them: the key
 * named by the last valid header, which receives the values that follow. Escaping and unescaping
 * must change together, since the reader has to undo what the writer produces.
 */
#include "platform/registry/registry_text.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

namespace registry {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Control bytes include the line feed, which must not appear raw because the parser splits lines
// before it looks at quotes. The quote and the bracket would end a text or a header early.
bool needsHexEscape(unsigned char c) { return c < 0x20 || c >= 0x7F || c == '"' || c == ']'; }

// A lone backslash stays as written unless what follows it would read as an escape.
bool readsAsEscape(unsigned char next) { return next == '\\' || next == 'x' || next == 'X' || needsHexEscape(next); }

void appendEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\\') {
            const bool last = i + 1 == text.size();
            // A final backslash is doubled because the closing quote or bracket comes next and
            // would be taken as escaped. For two backslashes before b, the first is doubled and
            // the second is not; the three written are read back as two.
            out += (last || readsAsEscape(static_cast<unsigned char>(text[i + 1]))) ? "\\\\" : "\\";
        } else if (needsHexEscape(c)) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void appendHex(std::string& out, std::span<const std::uint8_t> bytes) {
    for (auto b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// Reads an escaped text up to the unescaped `end`; `pos` is left after `end`.
std::optional<std::string> readEscaped(std::string_view line, std::size_t& pos, char end) {
    // The position moves past what has been consumed, so callers can check what follows the end
    // mark. Running out of line before that mark gives no result, even if some text was gathered.
    std::string out;
    while (pos < line.size()) {
        const char c = line[pos++];
        if (c == end) {
            return out;
        }
        if (c != '\\' || pos >= line.size()) {
            out += c;
            continue;
        }
        const char next = line[pos];
        if (next == '\\' || next == '"' || next == ']') {
            out += next;
            ++pos;
        } else if (next == 'x' || next == 'X') {
            // Both hex digits must lie within the line; for \x41 the position is at the x and
            // moves on by three.
            if (pos + 2 >= line.size()) {
                return std::nullopt;
            }
            const int hi = hexDigit(line[pos + 1]);
            const int lo = hexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(hi * 16 + lo);
            pos += 3;
        } else {
            // Not an escape: only the backslash is taken and the next character is read by the
            // following round, so C:\new keeps all its characters.
            out += '\\';
        }
    }
    return std::nullopt;
}

std::optional<Value> parsePayload(std::string_view type, std::string_view payload) {
    Value value;
    if (type == "dword") {
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), v, 16);
        // The number must fill the payload: 6a is accepted, 6ag is not. The length limit also
        // refuses more than eight digits when the extra ones are leading zeros.
        if (ec != std::errc() || end != payload.data() + payload.size() || payload.empty() || payload.size() > 8) {
            return std::nullopt;
        }
        value.type = ValueType::Dword;
        for (int i = 0; i < 4; ++i) {
            value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        return value;
    }
    if (type == "string") {
        std::size_t pos = 1;
        if (payload.empty() || payload[0] != '"') {
            return std::nullopt;
        }
        auto text = readEscaped(payload, pos, '"');
        // Text after the closing quote makes the value malformed.
        if (!text || pos != payload.size()) {
            return std::nullopt;
        }
        value.type = ValueType::String;
        value.data.assign(text->begin(), text->end());
        value.data.push_back(0);
        return value;
    }
    if (type == "binary" || type == "sealed") {
        value.type = type == "binary" ? ValueType::Binary : ValueType::Sealed;
    } else if (type.starts_with("hex(") && type.ends_with(")")) {
        // The two checks above guarantee at least five characters, so the length cannot wrap; for
        // hex() it is 0 and the empty number is refused.
        const std::string_view number = type.substr(4, type.size() - 5);
        std::uint32_t t = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), t);
        if (ec != std::errc() || end != number.data() + number.size() || number.empty()) {
            return std::nullopt;
        }
        // Type numbers without a named enumerator are kept as they are, so such values can be
        // written out again with the same type.
        value.type = static_cast<ValueType>(t);
    } else {
        return std::nullopt;
    }
    auto bytes = parseHex(payload);
    if (!bytes) {
        return std::nullopt;
    }
    value.data = std::move(*bytes);
    return value;
}

// The quoted form stores no terminator and the parser adds exactly one. Only data with a single
// zero, at the very end, comes back unchanged that way; other string data takes the hex form.
bool isPlainString(const Value& v) {
    if (v.data.empty() || v.data.back() != 0) {
        return false;
    }
    for (std::size_t i = 0; i + 1 < v.data.size(); ++i) {
        if (v.data[i] == 0) {
            return false;
        }
    }
    return true;
}

void appendValue(std::string& out, const std::string& name, const Value& v) {
    out += '"';
    appendEscaped(out, name);
    out += "\"=";
    if (v.type == ValueType::Dword && v.data.size() == 4) {
        char buf[16];
        // The top byte is widened to unsigned before the shift, since a value of 0x80 or more
        // would otherwise reach the sign bit of an int.
        const std::uint32_t d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (std::uint32_t{v.data[3]} << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == ValueType::String && isPlainString(v)) {
        out += "string:\"";
        appendEscaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        out += '"';
    } else if (v.type == ValueType::Binary || v.type == ValueType::Sealed) {
        out += v.type == ValueType::Binary ? "binary:" : "sealed:";
        appendHex(out, v.data);
    } else {
        // Takes unnamed types and also a dword that is not four bytes long or a string with inner
        // or missing zeros: a two-byte dword 01 02 becomes hex(4):0102.
        out += "hex(" + std::to_string(static_cast<std::uint32_t>(v.type)) + "):";
        appendHex(out, v.data);
    }
    out += '\n';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    // Removing the carriage return lets files with CRLF line ends parse. Blanks inside a quoted
    // text are not touched, because the quote is the outermost character.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    return line;
}

// One line into the tree; false when it is malformed.
bool parseLine(std::string_view line, std::optional<std::string>& key, KeyTree& tree) {
    if (line.empty() || line[0] == ';' || line[0] == '#') {
        return true;
    }
    // Starts behind the opening bracket or quote, as readEscaped expects.
    std::size_t pos = 1;
    if (line[0] == '[') {
        auto path = readEscaped(line, pos, ']');
        if (!path || pos != line.size() || path->empty()) {
            key.reset();  // its values must not land in the key before it
            return false;
        }
        // Created at the header, so a key without values survives being written and read.
        tree.createKey(*path);
        key = std::move(*path);
        return true;
    }
    // A value needs a valid header before it; after a broken header, values are refused until the
    // next good one.
    if (line[0] != '"' || !key) {
        return false;
    }
    auto name = readEscaped(line, pos, '"');
    if (!name || pos >= line.size() || line[pos] != '=') {
        return false;
    }
    const std::string_view rest = line.substr(pos + 1);
    // The first colon ends the type, so a quoted text may contain colons of its own.
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    auto value = parsePayload(rest.substr(0, colon), rest.substr(colon + 1));
    if (!value) {
        return false;
    }
    tree.setValue(*key, *name, std::move(*value));
    return true;
}

}  // namespace

std::string formatKeyTree(const KeyTree& tree) {
    std::string out = "; Settings, written by the program. Edit only while it is not running.\n";
    for (const auto& [path, values] : tree.keys()) {
        out += "\n[";
        appendEscaped(out, path);
        out += "]\n";
        for (const auto& [name, value] : values) {
            appendValue(out, name, value);
        }
    }
    return out;
}

ParseResult parseKeyTree(std::span<const std::uint8_t> bytes, KeyTree& tree) {
    ParseResult result;
    tree = KeyTree{};
    if (bytes.size() > kMaxRegistryTextBytes) {
        return result;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<std::string> key;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (!parseLine(trimmed(text.substr(start, end - start)), key, tree)) {
            ++result.skippedLines;
        }
        // Steps over the line feed. For a last line without one, this goes past the end of the
        // text and stops the loop.
        start = end + 1;
    }
    result.ok = true;
    return result;
}

}  // namespace registry

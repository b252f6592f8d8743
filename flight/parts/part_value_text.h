#pragma once
// Reading and writing the values a part kind adds after the physics body's part record:
// lines of keywords and numbers read word by word in a fixed order. Keywords must be the
// ones the writer puts there; a value that is missing, not a number, not finite or
// outside its range refuses the record, and the first reason is kept. Floats are written
// in the shortest form that reads back as the same float, so a written record reads back
// unchanged. Decoding only: nothing here touches a part.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"

namespace flight {

class PartValueReader {
public:
    // `what` names the record in the reasons ("wing record", "engine record").
    PartValueReader(sys::TokenReader& in, std::string& error, std::string_view what);

    [[nodiscard]] bool ok() const { return good; }

    void keyword(std::string_view expected);
    void number(float& out, std::string_view what);
    void numbers(std::span<float> out, std::string_view what);
    void number(d3dx::Vector3& out, std::string_view what);
    void integer(std::int32_t& out, std::string_view what, std::int32_t low = INT32_MIN,
                 std::int32_t high = INT32_MAX);
    // Any integer; set when it is not 0.
    void flag(bool& out, std::string_view what);
    // A word that must be there and whose content does not matter.
    void ignoredWord(std::string_view what);

    // keyword, then its number.
    void field(std::string_view key, float& out) {
        keyword(key);
        number(out, key);
    }

    // Keeps the first reason; every later read is refused.
    void fail(std::string why);

private:
    sys::TokenReader& in;
    std::string& error;
    std::string record;
    bool good = true;
};

// Items of one line, one space between them; end() closes the line.
class PartValueWriter {
public:
    explicit PartValueWriter(std::string& out) : out(out) {}

    PartValueWriter& operator<<(std::string_view text);
    // Literals are text, not flags.
    PartValueWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    PartValueWriter& operator<<(float v);
    PartValueWriter& operator<<(std::int32_t v);
    PartValueWriter& operator<<(bool v) { return *this << static_cast<std::int32_t>(v ? 1 : 0); }
    PartValueWriter& operator<<(d3dx::Vector3 v) { return *this << v.x << v.y << v.z; }
    PartValueWriter& operator<<(std::span<const float> values);

    void end();

private:
    void separate();

    std::string& out;
    bool started = false;
};

}  // namespace flight

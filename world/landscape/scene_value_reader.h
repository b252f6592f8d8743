#pragma once
// Reading the header values of a scene file: every value is led by one keyword word that
// is read and not compared. The first value that cannot be read, or is not a finite
// number, names itself in the error text and makes every later read fail, so a header
// reads as one chain of calls.

#include <cstdint>
#include <string>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"

namespace world {

class SceneValueReader {
public:
    SceneValueReader(sys::TokenReader& in, std::string& error) : in(in), error(error) {}

    // The keyword that leads a group of values, read and not compared.
    [[nodiscard]] bool keyword(const char* what);
    // Values without a keyword of their own (those after a group's keyword).
    [[nodiscard]] bool number(float& out, const char* what);
    [[nodiscard]] bool vector(d3dx::Vector3& out, const char* what);
    [[nodiscard]] bool integer(std::int32_t& out, const char* what);
    // A count: an integer of at least 0.
    [[nodiscard]] bool count(std::int32_t& out, const char* what);
    // An unsigned 32-bit hexadecimal number.
    [[nodiscard]] bool colour(std::uint32_t& out, const char* what);
    [[nodiscard]] bool word(std::string& out, const char* what);

    // A keyword and one value.
    [[nodiscard]] bool keyedNumber(float& out, const char* what) { return keyword(what) && number(out, what); }
    [[nodiscard]] bool keyedInteger(std::int32_t& out, const char* what) { return keyword(what) && integer(out, what); }
    [[nodiscard]] bool keyedCount(std::int32_t& out, const char* what) { return keyword(what) && count(out, what); }
    [[nodiscard]] bool keyedColour(std::uint32_t& out, const char* what) { return keyword(what) && colour(out, what); }
    [[nodiscard]] bool keyedWord(std::string& out, const char* what) { return keyword(what) && word(out, what); }

    // Fails the header with `reason` about `what` unless `holds`.
    [[nodiscard]] bool check(bool holds, const char* what, const char* reason);

    [[nodiscard]] bool ok() const { return !failed; }

private:
    bool fail(const char* what, const char* reason);

    sys::TokenReader& in;
    std::string& error;
    bool failed = false;
};

}  // namespace world

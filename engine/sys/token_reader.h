#pragma once
// Reads text records word by word, as the content's text files are written: values
// separated by white space, numbers in the C locale whatever the process locale is.
// A value the text cannot deliver leaves the variable unchanged and puts the reader
// into a failed state that every later read keeps, so a record loop that tests ok()
// always ends. Numbers are read as stream extraction reads them: the longest prefix of
// the next word that forms a number, the rest staying for the next read.

#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

class TokenReader {
public:
    explicit TokenReader(std::string_view text) : text(text) {}

    [[nodiscard]] bool ok() const { return !failed; }
    [[nodiscard]] bool atEnd();  // true when only white space is left

    // Scene files: "//" to the end of the line and "/* ... */" count as white space.
    void setSkipComments(bool on) { skipComments = on; }

    bool word(std::string& out);
    bool skip();  // reads one word and discards it (the keyword before a value)
    bool value(int& out);
    bool value(unsigned& out);
    bool value(std::int64_t& out);
    bool value(float& out);
    bool value(double& out);
    bool value(std::string& out) { return word(out); }
    bool hex(std::uint32_t& out);  // unsigned hexadecimal, "0x" optional

    // The rest of the current line after white space, without the line end.
    bool line(std::string& out);

    // keyword then value: the common record line "keyword value".
    template <typename T>
    bool field(T& out) {
        return skip() && value(out);
    }

    [[nodiscard]] std::size_t position() const { return pos; }

private:
    void skipSpace();
    bool fail() {
        failed = true;
        return false;
    }
    template <typename T>
    bool integer(T& out, int base);
    template <typename T>
    bool floating(T& out);

    std::string_view text;
    std::size_t pos = 0;
    bool failed = false;
    bool skipComments = false;
};

}  // namespace sys

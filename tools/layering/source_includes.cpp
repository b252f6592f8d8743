/*
 * Finds include directives without running a preprocessor. A character scanner first reduces the
 * text to its code, one string per source line, and a line matcher then looks for the directive in
 * each. The scanner adds a string at each newline whatever state it is in, so an index in the list
 * plus one is the line number. Conditionals are not evaluated: an include inside an inactive #if
 * is returned as well.
 */
#include "tools/layering/source_includes.h"

#include <cctype>

namespace layering {

namespace {

std::string_view trimFront(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The include named by one line of code, if there is one.
bool includeOn(std::string_view code, IncludeLine& out) {
    // Accepts blanks before and after the '#', so "  #  include <a/b.h>" gives the target a/b.h,
    // angled. A name given by a macro, or a directive such as #include_next, has no quote or
    // bracket at the expected spot and is refused.
    code = trimFront(code);
    if (code.empty() || code.front() != '#') return false;
    code = trimFront(code.substr(1));
    if (!code.starts_with("include")) return false;
    code = trimFront(code.substr(7));
    if (code.empty() || (code.front() != '"' && code.front() != '<')) return false;
    const char close = code.front() == '"' ? '"' : '>';
    const std::size_t end = code.find(close, 1);
    // Without the closing mark on the same line there is no name to report.
    if (end == std::string_view::npos) return false;
    out.target = std::string(code.substr(1, end - 1));
    out.angled = close == '>';
    return true;
}

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Each line of the text with comments taken out and the lines inside a raw string
// emptied, so that "/*" in a string opens no comment and "#include" in a comment or a
// raw string names nothing.
std::vector<std::string> codeLines(std::string_view text) {
    enum class State { Code, LineComment, BlockComment, Literal, RawString };
    std::vector<std::string> lines(1);
    State state = State::Code;
    char literalEnd = '"';
    std::string rawEnd;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::string_view ahead = text.substr(i);
        if (c == '\n') {
            lines.emplace_back();
            // Block comments and raw strings go on across lines; a line comment or ordinary
            // literal ends here. An unpaired quote, as in the text of an #error, therefore affects
            // only its own line.
            if (state == State::LineComment || state == State::Literal) state = State::Code;
            continue;
        }
        std::string& line = lines.back();
        switch (state) {
            case State::Code:
                if (ahead.starts_with("//")) {
                    state = State::LineComment;
                } else if (ahead.starts_with("/*")) {
                    state = State::BlockComment;
                    ++i;
                } else if (c == '"' && i > 0 && text[i - 1] == 'R') {
                    const std::size_t open = text.find('(', i);
                    if (open == std::string_view::npos) return lines;
                    // The delimiter stands between the quote and the parenthesis: R"ab( is closed
                    // by )ab" and by nothing shorter.
                    rawEnd = ")" + std::string(text.substr(i + 1, open - i - 1)) + "\"";
                    state = State::RawString;
                    i = open;
                } else if (c == '"' || (c == '\'' && (i == 0 || !identifierChar(text[i - 1])))) {
                    // A quote after a digit is a digit separator (1'000), not a character.
                    line += c;
                    literalEnd = c;
                    state = State::Literal;
                } else {
                    line += c;
                }
                break;
            case State::LineComment:
                break;
            case State::BlockComment:
                if (ahead.starts_with("*/")) {
                    state = State::Code;
                    ++i;
                }
                break;
            case State::Literal:
                line += c;
                // An escaped character is copied together with its backslash, so \" does not end
                // the literal. A newline is left for the top of the loop, which must see it to
                // start the next line.
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    line += text[++i];
                } else if (c == literalEnd) {
                    state = State::Code;
                }
                break;
            case State::RawString:
                if (ahead.starts_with(rawEnd)) {
                    // Moves to the closing quote; the loop's own increment then steps past it.
                    i += rawEnd.size() - 1;
                    state = State::Code;
                }
                break;
        }
    }
    return lines;
}

}  // namespace

std::vector<IncludeLine> parseIncludes(std::string_view text) {
    std::vector<IncludeLine> out;
    const std::vector<std::string> lines = codeLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        IncludeLine include;
        // Assigned before matching, as includeOn() fills only the target and the form.
        include.line = static_cast<int>(i) + 1;
        if (includeOn(lines[i], include)) out.push_back(std::move(include));
    }
    return out;
}

}  // namespace layering

/*
 * Turns CMake text into a flat list of commands in one forward pass. A small cursor over the text
 * counts lines as characters are taken, and the other functions advance that same cursor, so each
 * must leave it just past what it consumed. The outer loop looks for an identifier followed by an
 * opening parenthesis, then hands over to the argument reader, which stops after the matching
 * closing one. The text is only viewed, so it must outlive the parse; names and arguments are
 * copied out.
 */
#include "tools/layering/cmake_commands.h"

#include <cctype>

namespace layering {

namespace {

class Reader {
public:
    explicit Reader(std::string_view t) : text(t) {}

    [[nodiscard]] bool done() const { return at >= text.size(); }
    [[nodiscard]] char peek(std::size_t ahead = 0) const {
        return at + ahead < text.size() ? text[at + ahead] : '\0';
    }
    // Does no bounds check, so callers first make sure that done() is false or that peek() saw a
    // real character. All advancing goes through here, which keeps the line count right inside
    // strings and brackets too.
    char take() {
        const char c = text[at++];
        if (c == '\n') ++line;
        return c;
    }
    [[nodiscard]] int lineNumber() const { return line; }

    // A bracket opening "[[", "[=[", ... at the reader: its level, or -1.
    [[nodiscard]] int bracketLevel() const {
        if (peek() != '[') return -1;
        std::size_t i = 1;
        while (peek(i) == '=') ++i;
        // For "[==[" the loop stops at i = 3, giving level 2; "[[" gives 0. A plain "[x" gives -1
        // and is read as ordinary text.
        return peek(i) == '[' ? static_cast<int>(i - 1) : -1;
    }
    // Skips a bracket opened at the reader, returning its content.
    std::string takeBracket(int level) {
        for (int i = 0; i < level + 2; ++i) take();
        const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
        std::string content;
        while (!done() && text.substr(at, close.size()) != close) content += take();
        for (std::size_t i = 0; i < close.size() && !done(); ++i) take();
        return content;
    }
    // A comment from '#': a bracket comment or the rest of the line.
    void skipComment() {
        take();
        const int level = bracketLevel();
        if (level >= 0) {
            (void)takeBracket(level);
            return;
        }
        while (!done() && peek() != '\n') take();
    }

private:
    std::string_view text;
    std::size_t at = 0;
    int line = 1;
};

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string quoted(Reader& in) {
    in.take();
    std::string arg;
    while (!in.done() && in.peek() != '"') {
        // The backslash is dropped and the next character kept as it is: \" gives a quote that
        // does not end the string, and \n gives the letter n.
        if (in.peek() == '\\') {
            in.take();
            if (in.done()) break;
        }
        arg += in.take();
    }
    if (!in.done()) in.take();
    return arg;
}

// The arguments after the command's '(' up to its matching ')'; false when the text ends first.
bool readArguments(Reader& in, std::vector<std::string>& args) {
    int depth = 1;
    std::string word;
    // Ends the unquoted word in progress, if there is one. Quoted and bracket arguments are pushed
    // directly, so an empty "" still counts as an argument.
    auto flush = [&] {
        if (!word.empty()) args.push_back(std::move(word));
        word.clear();
    };
    while (!in.done()) {
        const char c = in.peek();
        if (c == '#') {
            flush();
            in.skipComment();
        } else if (c == '"' && word.empty()) {
            args.push_back(quoted(in));
        } else if (c == '[' && word.empty() && in.bracketLevel() >= 0) {
            args.push_back(in.takeBracket(in.bracketLevel()));
        } else if (c == '\\') {
            in.take();
            if (!in.done()) word += in.take();
        } else if (c == '(') {
            // Inner parentheses only separate words and change the depth: "a (b c) d" gives the
            // four arguments a, b, c, d.
            flush();
            in.take();
            ++depth;
        } else if (c == ')') {
            flush();
            in.take();
            if (--depth == 0) return true;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            flush();
            in.take();
        } else {
            word += in.take();
        }
    }
    return false;
}

}  // namespace

std::vector<CMakeCommand> parseCMakeCommands(std::string_view text) {
    std::vector<CMakeCommand> out;
    Reader in(text);
    while (!in.done()) {
        const char c = in.peek();
        if (c == '#') {
            in.skipComment();
            continue;
        }
        if (!identifierStart(c)) {
            in.take();
            continue;
        }
        CMakeCommand command;
        // Taken before the name and its arguments are read, since those may move the reader to
        // later lines.
        command.line = in.lineNumber();
        while (!in.done() && identifierChar(in.peek())) {
            command.name += static_cast<char>(std::tolower(static_cast<unsigned char>(in.take())));
        }
        while (in.peek() == ' ' || in.peek() == '\t') in.take();
        // A word without a parenthesis is no command. The character that stopped it has not been
        // taken, so the loop looks at it afresh.
        if (in.peek() != '(') continue;
        in.take();
        if (!readArguments(in, command.args)) break;
        out.push_back(std::move(command));
    }
    return out;
}

}  // namespace layering

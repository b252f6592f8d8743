#pragma once
// Modal message boxes with the button sets the program asks questions with. The SDL
// boxes are the real ones; a test answers through ScriptedMessageBoxes. Main thread only.

#include <deque>
#include <string>
#include <vector>

namespace window {

enum class BoxButtons { Ok, YesNo, AbortRetryIgnore, RetryCancel };
enum class BoxIcon { Stop, Warning, Question, Information };
enum class BoxAnswer { Ok, Yes, No, Abort, Retry, Ignore, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The caption and text are the program's texts, in Windows-1252 as the language files
    // hold them; the box gets them in UTF-8, shown as they stand and never interpreted. A
    // box that cannot be shown answers as its safest button would: Ok, No, Abort or Cancel.
    [[nodiscard]] BoxAnswer show(const std::string& caption, const std::string& text, BoxButtons buttons,
                                 BoxIcon icon);

protected:
    // The backend's box; caption and text are UTF-8.
    [[nodiscard]] virtual BoxAnswer showUtf8(const std::string& caption, const std::string& text,
                                             BoxButtons buttons, BoxIcon icon) = 0;
};

// Null when no box could be shown; the safest answer of a button set.
[[nodiscard]] BoxAnswer safestAnswer(BoxButtons buttons);

class ScriptedMessageBoxes final : public MessageBoxes {
public:
    // What reached the box, in UTF-8.
    struct Shown {
        std::string caption;
        std::string text;
        BoxButtons buttons;
        BoxIcon icon;
    };
    void answer(BoxAnswer a) { answers.push_back(a); }
    [[nodiscard]] const std::vector<Shown>& shown() const { return log; }

protected:
    // Answers the queued answers in order, then the safest answer.
    [[nodiscard]] BoxAnswer showUtf8(const std::string& caption, const std::string& text, BoxButtons buttons,
                                     BoxIcon icon) override;

private:
    std::deque<BoxAnswer> answers;
    std::vector<Shown> log;
};

}  // namespace window

#pragma once
// The options menu: a picture with five wordless buttons that open the controller, key,
// display and sound screens or return. Each child is created, run and deleted while the
// menu's own resources are released. Construct, run, delete. Main thread only.

#include <array>
#include <memory>

#include "app/screen.h"
#include "engine/gui/button.h"

namespace screens {

class OptionsScreen : public app::Screen {
public:
    enum Choice : std::size_t { kController, kKeys, kDisplay, kSound, kBack, kChoiceCount };

    OptionsScreen();
    ~OptionsScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void render() override;

    [[nodiscard]] gui::Button* choiceButton(Choice which) const { return buttons[which].get(); }

protected:
    // Runs the child screen of a choice to its end and returns its result. A test watches
    // the children through this.
    virtual std::int32_t runChild(app::Screen& child);

private:
    // Click, release, run, delete, load again; the child's result.
    std::int32_t openChild(std::unique_ptr<app::Screen> child);

    std::array<std::unique_ptr<gui::Button>, kChoiceCount> buttons;
};

}  // namespace screens

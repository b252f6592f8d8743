#pragma once
// The base of every front-end screen: the background picture, the widget textures all
// screens share, a title, a dim overlay, the OK and Back buttons, the menus' frame timing,
// Escape to close and the debug overlay. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/modal_loop.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/content_path.h"

namespace render {
class Renderer;
}

namespace app {

class FramePacer;

// Where screens find the current renderer (it changes on every device rebuild), their
// pictures and their sounds. The program entry fills it once the systems stand.
struct ScreenEnvironment {
    // Unset: the renderer of the program's graphics host.
    std::function<render::Renderer*()> renderer;
    sys::ContentFolder startFolder;
    sound::SoundContext sounds;  // its sound switch is not read: the settings' switch holds
    // Holds every screen's frames to the display's refresh rate; none: frames as fast as
    // they present (tests).
    FramePacer* pacer = nullptr;
};

[[nodiscard]] ScreenEnvironment& screenEnvironment();
[[nodiscard]] render::Renderer* currentRenderer();

// The click sound of the shared start-up data, when the sound switch allows it.
void playClickSound();

class Screen : public ModalLoop {
public:
    Screen() = default;
    ~Screen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    [[nodiscard]] std::int32_t run() override;
    void begin() override;
    void poll() override;
    void keys() override;
    void update() override;
    void render() override;
    // Dims what lies behind a prompt; subclasses call it.
    virtual void drawOverlay();

    [[nodiscard]] int frameTimeMs() const { return frameMs; }
    [[nodiscard]] std::int64_t elapsedTimeMs() const { return elapsedMs; }
    [[nodiscard]] std::int64_t accumulatedTimeMs() const { return accumulatedMs; }
    [[nodiscard]] std::int64_t frameCount() const { return frames; }
    [[nodiscard]] std::int32_t mouseX() const { return mouseXPx; }
    [[nodiscard]] std::int32_t mouseY() const { return mouseYPx; }
    [[nodiscard]] gui::Button* okButton() const { return ok.get(); }
    [[nodiscard]] gui::Button* backButton() const { return back.get(); }
    [[nodiscard]] gui::TextLabel* titleLabel() const { return title.get(); }
    [[nodiscard]] gui::ScreenElement* backgroundElement() const { return background.get(); }
    [[nodiscard]] image::Texture* buttonTexture() const { return buttonPicture.get(); }
    [[nodiscard]] image::Texture* blankButtonTexture() const { return blankButtonPicture.get(); }
    [[nodiscard]] image::Texture* checkedTexture() const { return checkedPicture.get(); }
    [[nodiscard]] image::Texture* uncheckedTexture() const { return uncheckedPicture.get(); }
    [[nodiscard]] image::Texture* blackTexture() const { return blackPicture.get(); }
    [[nodiscard]] image::Texture* sliderMarkerTexture() const { return sliderMarkerPicture.get(); }
    [[nodiscard]] image::Texture* sliderRailTexture() const { return sliderRailPicture.get(); }
    [[nodiscard]] const std::string& backgroundFile() const { return backgroundName; }

protected:
    bool showOk = true;
    bool showBack = true;
    bool hoverStyle = false;
    std::string backgroundName = ".\\background.bmp";
    std::unique_ptr<gui::ScreenElement> extraElement;

private:
    void loadPictures(const sys::ContentFolder& pics);
    void drawDebugOverlay(render::Renderer& renderer) const;

    std::int32_t mouseXPx = 0;
    std::int32_t mouseYPx = 0;
    std::unique_ptr<image::Texture> buttonPicture;
    std::unique_ptr<image::Texture> blankButtonPicture;
    std::unique_ptr<image::Texture> checkedPicture;
    std::unique_ptr<image::Texture> uncheckedPicture;
    std::unique_ptr<image::Texture> blackPicture;
    std::unique_ptr<image::Texture> sliderMarkerPicture;
    std::unique_ptr<image::Texture> sliderRailPicture;
    std::unique_ptr<image::Texture> backgroundPicture;
    std::unique_ptr<gui::TextLabel> title;
    std::unique_ptr<gui::ScreenElement> background;
    std::unique_ptr<gui::ScreenElement> dim;
    std::unique_ptr<gui::Button> ok;
    std::unique_ptr<gui::Button> back;
    int frameMs = 0;
    std::uint32_t refreshHz = 0;  // of the display the device is on; 0 when it does not say
    std::uint32_t lastStampMs = 0;
    std::int64_t accumulatedMs = 0;
    std::int64_t capMs = 40;
    std::int64_t elapsedMs = 0;
    std::int64_t frames = 0;
};

// Enabled buttons white on black, green under the mouse; disabled (invisible) ones grey.
void drawButton(gui::Button& button);
// Over the screen's blank button picture first, then as drawButton.
void drawButtonState(const Screen& screen, gui::Button& button);

}  // namespace app

#pragma once
// Sound on or off and three volumes on sliders. While the screen is open the menu music
// follows every change; OK stores the choices, Back and Escape put the music back as the
// settings have it. The picture carries every label. Construct, run, delete. Main thread
// only.

#include <array>
#include <cstdint>
#include <memory>

#include "app/screen.h"
#include "engine/gui/check_box.h"
#include "engine/gui/radio_group.h"
#include "engine/gui/slider.h"

namespace screens {

// Plays the menu music looped at `musicVolume` (0..100), or stops it, whatever the stored
// sound switch says; nothing without the music or a sound system.
void previewMenuMusic(bool on, std::int32_t musicVolume);

class SoundScreen : public app::Screen {
public:
    enum Volume : std::size_t { kEngine, kEffects, kMusic, kVolumeCount };
    static constexpr std::array<int, kVolumeCount> kLowest{75, 75, 65};
    static constexpr int kHighest = 100;

    SoundScreen();
    ~SoundScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void begin() override;
    void keys() override;
    void update() override;
    void render() override;

    [[nodiscard]] bool soundOn() const { return on; }
    [[nodiscard]] std::int32_t volume(Volume which) const { return volumes[which]; }
    [[nodiscard]] gui::RadioGroup* soundGroup() const { return group.get(); }
    // 0 the off box, 1 the on box.
    [[nodiscard]] gui::CheckBox* soundBox(int member) const;
    [[nodiscard]] gui::TexturedSlider* slider(Volume which) const { return sliders[which].get(); }

private:
    void leave(bool store);

    std::array<std::unique_ptr<gui::CheckBox>, 2> boxes;  // off, on
    std::unique_ptr<gui::RadioGroup> group;
    std::array<std::unique_ptr<gui::TexturedSlider>, kVolumeCount> sliders;
    bool on = true;
    std::array<std::int32_t, kVolumeCount> volumes{};
};

}  // namespace screens

/*
 * Edits a working copy of the sound switch and three volumes while the menu music follows along.
 * begin copies the settings into on and volumes, load builds the widgets from them, and update
 * reads the widgets back and plays the preview. leave then either writes the copy to the settings
 * or drops it. begin has to run before load, or the widgets would start from the member defaults.
 */
#include "screens/sound_screen.h"

#include "app/services.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound_calls.h"

namespace screens {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kGrey = 0xFF444444u;
// Indexed by Volume, like kLowest: engine, effects, music from top to bottom.
constexpr std::array<float, SoundScreen::kVolumeCount> kSliderY{0.421f, 0.462f, 0.504f};

}  // namespace

void previewMenuMusic(bool on, std::int32_t musicVolume) {
    sound::Sound* music = app::startupData().menuMusic.get();
    if (music == nullptr) return;
    // The switch given here, not the stored one: the preview sounds while "Sound" is off.
    sound::SoundContext sounds = app::screenEnvironment().sounds;
    // Changes only the local copy, so the environment's own switch stays as it is.
    sounds.soundOn = on;
    music->setSoundVolume(musicVolume);
    if (on) {
        sound::playSoundLooped(sounds, music);
    } else {
        sound::stopSound(sounds, music);
    }
}

SoundScreen::SoundScreen() { backgroundName = ".\\soundscreen.jpg"; }

SoundScreen::~SoundScreen() { SoundScreen::release(); }

gui::CheckBox* SoundScreen::soundBox(int member) const {
    return member == 0 || member == 1 ? boxes[static_cast<std::size_t>(member)].get() : nullptr;
}

void SoundScreen::begin() {
    Screen::begin();
    const app::Settings& s = app::globalSettings();
    on = s.soundOn;
    volumes[kEngine] = s.engineVolume;
    volumes[kEffects] = s.soundFxVolume;
    volumes[kMusic] = s.musicVolume;
}

Status SoundScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    // The off box is index 0 although it stands to the right of the on box; the index, not the
    // position, carries the meaning.
    boxes[0] = std::make_unique<gui::CheckBox>(nullptr, 0.556f, 0.387f, 0.015f, 0.02f, r, uncheckedTexture(),
                                               checkedTexture(), in);
    boxes[1] = std::make_unique<gui::CheckBox>(nullptr, 0.431f, 0.387f, 0.015f, 0.02f, r, uncheckedTexture(),
                                               checkedTexture(), in);
    group = std::make_unique<gui::RadioGroup>();
    // The order of adding gives the group's indices. The selection below and the test for 1 in
    // update both rely on the on box being second.
    for (const auto& box : boxes) group->radioGroupAdd(box.get());
    group->radioGroupSelect(on ? 1 : 0);
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        sliders[i] = std::make_unique<gui::TexturedSlider>(0.447f, kSliderY[i], 0.235f, 0.035f, r, in,
                                                           sliderMarkerTexture(), nullptr);
        sliders[i]->setOrientation(gui::Slider::kHorizontal);
        // The range is set before the value so that the value is held to it: a stored music volume
        // of 40 becomes 65.
        sliders[i]->setSliderRange(kLowest[i], kHighest);
        // A stored volume below the range shows, and is then kept, at the range's end.
        sliders[i]->setSliderValue(volumes[i]);
    }
    // The picture carries both buttons' words.
    if (gui::Button* back = backButton(); back != nullptr) {
        back->setText(nullptr);
        back->setPosition(0.373f, 0.578f);
        back->setSize(0.117f, 0.05f);
    }
    if (gui::Button* ok = okButton(); ok != nullptr) {
        ok->setText(nullptr);
        ok->setPosition(0.511f, 0.578f);
        ok->setSize(0.117f, 0.05f);
    }
    return S_OK;
}

// on and volumes are not reset, so a load after this rebuilds the widgets with choices not yet
// stored.
void SoundScreen::release() {
    // The group points at its boxes, and the widgets at the base's pictures.
    group.reset();
    for (auto& box : boxes) box.reset();
    for (auto& s : sliders) s.reset();
    Screen::release();
}

void SoundScreen::update() {
    Screen::update();
    if (group != nullptr) {
        group->radioGroupUpdate(frameTimeMs());
        // Read before the sliders are handled, so they follow a changed switch in the same frame.
        on = group->radioGroupSelected() == 1;
    }
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        if (sliders[i] == nullptr) continue;
        // Greyed sliders do not drag; OK still stores their last values.
        sliders[i]->setVisible(on);
        sliders[i]->update(frameTimeMs());
        volumes[i] = sliders[i]->sliderValue();
    }
    // Called on every update, not just after a change, with the values just read.
    previewMenuMusic(on, volumes[kMusic]);
}

void SoundScreen::keys() {
    Screen::keys();
    // Escape is the base's: one click, the screen done; the music goes back as stored.
    if (done) {
        leave(false);
        return;
    }
    if (group != nullptr) group->radioGroupUpdate(0);
    if (okButton() != nullptr && okButton()->wasClicked()) {
        // Comes before the click sound, because storing gives that sound its new effects volume
        // and the click is then heard at it. With Back the order makes no difference, since
        // leave(false) does not touch the click sound.
        leave(true);
        app::playClickSound();
        done = true;
        return;
    }
    if (backButton() != nullptr && backButton()->wasClicked()) {
        app::playClickSound();
        done = true;
        leave(false);
    }
}

// Updates the settings in memory only when store is true, but sets the music in both cases.
void SoundScreen::leave(bool store) {
    app::Settings& s = app::globalSettings();
    if (store) {
        s.soundOn = on;
        s.engineVolume = volumes[kEngine];
        s.soundFxVolume = volumes[kEffects];
        s.musicVolume = volumes[kMusic];
        if (sound::Sound* click = app::startupData().clickSound.get(); click != nullptr) {
            click->setSoundVolume(s.soundFxVolume);
        }
    }
    // After storing, these are the new choices; otherwise they are the old ones, which undoes the
    // preview, including music started while the stored switch is off.
    previewMenuMusic(s.soundOn, s.musicVolume);
}

void SoundScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr || r->device() == nullptr) return;
    if (group != nullptr) (void)group->drawRadioGroup(r, kWhite, kWhite, kGrey, kGrey);
    for (const auto& s : sliders) {
        // The tint follows the working switch, so the sliders grey as soon as the off box is
        // chosen, before anything is stored.
        if (s != nullptr) (void)s->draw(r, on ? kWhite : kGrey);
    }
}

}  // namespace screens

#pragma once
// Everything a match draws over its 3-D view: the dashboard with its gauge needles,
// radar, map and position arrow, the warning lights and ammunition bars, the score table
// with its crown and spoon, the names and ranks floating over the aircraft, the gun
// sight and the lock-on marker, the chat lines and entry, the warning line, the clock,
// the view-name strip, the low-frame-rate notice, the quit prompt and the game-over
// labels; and the exchange of the players' avatar pictures during the intro.
//
// The match owns one, loads it as its own load and releases it as its own release, and
// feeds it through a HudMatchView. Every element is placed in fractions of the back
// buffer. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/button.h"
#include "engine/gui/dial.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_field.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/content_path.h"
#include "game/avatar_picture.h"
#include "game/hud_geometry.h"
#include "game/hud_view.h"
#include "game/music_playlist.h"
#include "net/net_messages.h"

namespace game {

inline constexpr int kHudSlots = 6;
inline constexpr int kChatLineCount = 6;

// The sounds the display and the match play, in the order they are loaded.
enum class HudSound : int {
    AirHorn,
    MissileWarning,
    LockOnWarning,
    LowFuelWarning,
    Countdown,  // a second copy of the low-fuel warning
    Win,
    Average,
    Spoon,
    Alarm,
    EndScene,
    Count
};

// The flight screen's pictures that the display draws with; the flight screen's load
// fills them and they live until its release.
struct FlightPictures {
    image::Texture* black = nullptr;
    image::Texture* needleRpm = nullptr;
    image::Texture* needlePitch = nullptr;
    image::Texture* needleRoll = nullptr;
};

struct HudLoadContext {
    render::Renderer* renderer = nullptr;
    input::InputEngine* input = nullptr;
    sys::ContentFolder startFolder;  // "pics", "sounds", "music" and "landscapes" below it
    std::string landscapeName;       // the match's landscape folder under "landscapes/3d"
    // The sound system and the "Sound" switch; without either no sound and no playlist exist.
    sound::SoundContext sound;
    int effectsVolume = 100;  // 0..100
    int musicVolume = 100;
    // The flight screen's load (its pictures then stand in `flightPictures`) and release.
    std::function<Status()> loadFlightScreen;
    std::function<void()> releaseFlightScreen;
    const FlightPictures* flightPictures = nullptr;
    // The own avatar from the pictures folder ("avatar.qxi", else "avatarDefault.tga");
    // without it the own slot shows the default picture like every other.
    std::function<Status(const sys::ContentFolder& pics, std::unique_ptr<image::Texture>& out)> loadOwnAvatar;
    // The match world, then its players.
    std::function<Status()> loadWorldAndPlayers;
};

struct HudImages {
    std::unique_ptr<image::Texture> redArrow;
    std::unique_ptr<image::Texture> dashboard;
    std::unique_ptr<image::Texture> crown;
    std::unique_ptr<image::Texture> spoon;
    std::unique_ptr<image::Texture> crownGlow;
    std::unique_ptr<image::Texture> spoonGlow;
    std::unique_ptr<image::Texture> blipAir;
    std::unique_ptr<image::Texture> blipGround;
    std::unique_ptr<image::Texture> fuelLight;
    std::unique_ptr<image::Texture> missileLight;
    std::unique_ptr<image::Texture> lockOnLight;
    std::unique_ptr<image::Texture> ammoBar;
    std::unique_ptr<image::Texture> gunSight;
    std::unique_ptr<image::Texture> missileTarget;
    std::unique_ptr<image::Texture> map;
};

struct HudElements {
    std::unique_ptr<gui::Button> strip;  // the view-name strip
    std::unique_ptr<gui::ScreenElement> dashboard;
    std::unique_ptr<gui::ScreenElement> map;
    std::unique_ptr<gui::ScreenElement> blip;  // radar blips and the position arrow
    std::unique_ptr<gui::ScreenElement> crownOverCraft;
    std::unique_ptr<gui::ScreenElement> spoonOverCraft;
    std::unique_ptr<gui::ScreenElement> crownGlowOverCraft;
    std::unique_ptr<gui::ScreenElement> spoonGlowOverCraft;
    std::unique_ptr<gui::ScreenElement> tableMark;
    std::unique_ptr<gui::ScreenElement> tableMarkGlow;
    std::unique_ptr<gui::ScreenElement> gunSight;
    std::unique_ptr<gui::ScreenElement> missileTarget;
    std::unique_ptr<gui::ScreenElement> introAvatar;
    std::unique_ptr<gui::TextLabel> nameTag;
    std::unique_ptr<gui::TextLabel> rankTag;
    std::unique_ptr<gui::Dial> engineGauge;
    std::unique_ptr<gui::Dial> speedGauge;
    std::unique_ptr<gui::Dial> fuelGauge;
    std::unique_ptr<gui::Dial> rollGauge;
    std::unique_ptr<gui::Dial> pitchGauge;
    std::unique_ptr<gui::ScreenElement> fuelLight;
    std::unique_ptr<gui::ScreenElement> missileLight;
    std::unique_ptr<gui::ScreenElement> lockOnLight;
    std::unique_ptr<gui::ScreenElement> gunBar;
    std::unique_ptr<gui::ScreenElement> missileBar;
    std::array<std::unique_ptr<gui::TextLabel>, kChatLineCount> chatLines;
    std::unique_ptr<gui::TextLabel> chatPrompt;
    std::unique_ptr<gui::TextField> chatEntry;
    std::unique_ptr<gui::ScreenElement> chatBackground;
    std::unique_ptr<gui::TextLabel> quitPrompt;
    std::unique_ptr<gui::TextLabel> clock;
    std::unique_ptr<gui::TextLabel> warningLine;
    std::unique_ptr<gui::TextLabel> placingHeading;
    std::unique_ptr<gui::TextLabel> placing;
    std::unique_ptr<gui::TextLabel> gain;
    std::unique_ptr<gui::TextLabel> uploadStatus;
    std::unique_ptr<gui::TextLabel> lowFrameRate;
    std::unique_ptr<gui::ScreenElement> lowFrameRateBox;
    // The black picture over the whole screen, under the quit prompt and the game-over
    // labels; the view-name strip keeps its own place.
    std::unique_ptr<gui::ScreenElement> veil;
    std::array<std::unique_ptr<gui::ScreenElement>, kHudSlots> tableAvatars;
    std::array<std::unique_ptr<gui::TextLabel>, kHudSlots> tableNames;
    std::array<std::unique_ptr<gui::TextLabel>, kHudSlots> tableScores;
};

class HeadUpDisplay {
public:
    static constexpr int kAvatarLines = net::AvatarLineMsg::kLines;
    static constexpr std::size_t kChatTextBytes = 64;  // a chat message's text field

    explicit HeadUpDisplay(HudMatchView& view);
    ~HeadUpDisplay();
    HeadUpDisplay(const HeadUpDisplay&) = delete;
    HeadUpDisplay& operator=(const HeadUpDisplay&) = delete;

    // The match's load: the flight screen, the pictures, the avatars, the world and the
    // players, the map, the sounds and playlist, then the elements. The first failing
    // step's status ends it. Loading again after a release builds everything anew; the
    // other players' avatars then start again from the default picture.
    [[nodiscard]] Status loadHud(const HudLoadContext& context);
    // The flight screen's release, then every element, picture and the playlist. The
    // sounds stay until the display is destroyed.
    void releaseHud();

    // The whole display over the world, in its fixed order; reads the view once per part.
    void drawHud();
    // Its parts, in the order drawHud calls them.
    void drawAimMarkers();
    void drawNameTags();
    void drawChatLines();
    void drawScoreTable();
    void drawRadar();
    void drawGaugeNeedles();
    void drawWarningLights();
    void drawIntroTags();
    void drawHintLine();
    void drawMapAndRangeWarning();
    void drawViewName();
    // A mark with its glow behind it, both centred at (x, y); the glow pulses once every 2 s.
    void drawPulsingMark(gui::ScreenElement& mark, gui::ScreenElement& glow, float x, float y, float depth);

    // "<name>>   <text>" in the player's colour, the oldest of six lines scrolling out.
    // The text ends at its first zero byte or after 64; a player outside the slots is ignored.
    void addChatLine(std::string_view text, int player);
    // The next half row of the own avatar to the other players; nothing after the 128th.
    void sendAvatarLine();
    // A received line into its sender's avatar. A slot outside the players or a line
    // outside the picture is ignored.
    void storeAvatarLine(const net::AvatarLineMsg& message);
    // Where a player's aircraft shows on the screen, from its display pose and the
    // device's current camera; depth -1 without an aircraft or behind the camera.
    [[nodiscard]] ScreenPoint projectCraft(int player) const;

    // Once per running frame: the fuel light's 800 ms blink and the glow's 2 s pulse.
    void advanceHudTimers(int frameMs);
    // The clock label's text, "mm:ss" of the time left.
    void showTimeLeft(int timeLeftMs);

    [[nodiscard]] const HudElements& elements() const { return parts; }
    [[nodiscard]] const HudImages& images() const { return pictures; }
    [[nodiscard]] const AvatarPicture& avatar(int slot) const { return avatars[static_cast<std::size_t>(slot)]; }
    [[nodiscard]] sound::Sound* sound(HudSound which) const {
        return sounds[static_cast<std::size_t>(which)].get();
    }
    [[nodiscard]] MusicPlaylist* playlist() const { return music.get(); }
    [[nodiscard]] gui::Button* viewNameStrip() const { return parts.strip.get(); }
    [[nodiscard]] gui::TextField* chatEntry() const { return parts.chatEntry.get(); }

    [[nodiscard]] int chatLineCount() const { return chatCount; }
    [[nodiscard]] int crownHolder() const { return crown; }
    [[nodiscard]] int spoonHolder() const { return spoon; }
    [[nodiscard]] bool hintShown() const { return hint; }
    [[nodiscard]] int avatarLinesSent() const { return linesSent; }
    [[nodiscard]] int fuelBlinkMs() const { return fuelBlink; }
    [[nodiscard]] int rangeBlinkMs() const { return rangeBlink; }
    [[nodiscard]] float glowPhaseDeg() const { return glowPhase; }
    [[nodiscard]] std::uint32_t startTimeMs() const { return startTime; }

private:
    [[nodiscard]] Status loadImages(const sys::ContentFolder& pics);
    [[nodiscard]] Status loadAvatars(const sys::ContentFolder& pics);
    void loadSounds();
    void createElements();
    void createTableElements(const HudMatchState& state);
    void draw(gui::ScreenElement* element, std::uint32_t colour) const;
    void centre(gui::ScreenElement& element, float x, float y) const;
    [[nodiscard]] ScreenPoint projectPoint(d3dx::Vector3 point) const;
    void showWarning(const char* text);
    void drawPositionArrow(const HudCraft& own, float u, float v);

    HudMatchView& view;
    HudLoadContext context;
    HudImages pictures;
    HudElements parts;
    std::array<AvatarPicture, kHudSlots> avatars;
    std::array<std::unique_ptr<sound::Sound>, static_cast<std::size_t>(HudSound::Count)> sounds;
    std::unique_ptr<MusicPlaylist> music;
    std::vector<d3dx::Vector3> missiles;  // reused by the radar each frame
    int chatCount = 0;
    int crown = -1;
    int spoon = -1;
    int fuelBlink = 0;
    int rangeBlink = 0;
    float glowPhase = 0.0f;
    bool hint = false;
    int linesSent = 0;
    std::uint32_t startTime = 0;
};

}  // namespace game

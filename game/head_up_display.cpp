/*
 * Loads and builds the in-flight display, then keeps its chat lines, avatars, timers and clock up
 * to date and finds where aircraft stand on the screen. loadHud runs its stages in a fixed order,
 * since the elements are given plain pointers to pictures and avatar textures that must exist by
 * then. A stage that returns a status ends the load at its first failure. The later methods use
 * the load context kept from that call and ask the match view for its current state. Teardown
 * drops the elements before the pictures.
 */
#include "game/head_up_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/image/image_loader.h"
#include "engine/sys/clock.h"
#include "platform/base/log.h"

namespace game {

namespace {

constexpr const char* kLog = "hud";
constexpr std::uint32_t kTableShadow = 0xFF333333;
constexpr std::uint32_t kBlackShadow = 0xFF000000;
constexpr std::string_view kDefaultAvatar = "avatarDefault.tga";
constexpr int kChatEntryLongest = 42;
// Half a turn a second: a full turn of 360 degrees takes two seconds.
constexpr float kGlowTurnsPerSecond = 0.5f;
constexpr int kFuelBlinkWrapMs = 800;

// Pairs a file name with a pointer to the HudImages member it fills, so loadImages can load the
// whole set in one loop. A new picture needs a member and a row in the table.
struct ImageFile {
    std::unique_ptr<image::Texture> HudImages::*place;
    const char* name;
};

// In the order they are loaded; the map comes later, from the landscape's folder.
constexpr std::array kImageFiles{
    ImageFile{&HudImages::redArrow, "redArrow.tga"},
    ImageFile{&HudImages::dashboard, "dashBoard.tga"},
    ImageFile{&HudImages::crown, "crown.tga"},
    ImageFile{&HudImages::spoon, "spoon.tga"},
    ImageFile{&HudImages::crownGlow, "crownGlow.tga"},
    ImageFile{&HudImages::spoonGlow, "spoonGlow.tga"},
    ImageFile{&HudImages::blipAir, "radarBlipAir.tga"},
    ImageFile{&HudImages::blipGround, "radarBlipGround.tga"},
    ImageFile{&HudImages::fuelLight, "fuellight.tga"},
    ImageFile{&HudImages::missileLight, "missilelight.tga"},
    ImageFile{&HudImages::lockOnLight, "lockonlight.tga"},
    ImageFile{&HudImages::ammoBar, "ammoBar.bmp"},
    ImageFile{&HudImages::gunSight, "bulletTarget.tga"},
    ImageFile{&HudImages::missileTarget, "missileTarget.tga"},
};

// Indexed by HudSound, so the order must follow that enumeration. The size comes from
// HudSound::Count: a name too many does not compile, but a name too few leaves a null pointer at
// the end. Two entries share the low fuel file.
constexpr std::array<const char*, static_cast<std::size_t>(HudSound::Count)> kSoundFiles{
    "airhorn.wav",  "missileWarningSound.wav", "lockonWarningSound.wav", "lowFuelWarningSound.wav",
    "lowFuelWarningSound.wav", "winSound.wav", "avgSound.wav", "spoonSound.wav", "alarm.wav", "endscene.qxw",
};

constexpr const char* kQuitText =
    "All current game information will be lost\nDo you really want to quit?\n"
    "Press Q to quit or any key to resume play\n";
constexpr const char* kLowFrameRateText =
    "Low Frame Rate:\nPlease reduce your graphical settings\nfrom the options->graphics menu";

// A string view need not end in a null character, while the labels and snprintf take C strings, so
// names are copied before use.
std::string textOf(std::string_view s) { return std::string(s); }

}  // namespace

HeadUpDisplay::HeadUpDisplay(HudMatchView& view) : view(view) {}

// Drops the elements before the pictures they point at. The flight screen's release callback is
// not run here; releaseHud does that.
HeadUpDisplay::~HeadUpDisplay() {
    parts = HudElements{};
    pictures = HudImages{};
    music.reset();
    for (auto& s : sounds) s.reset();
}

Status HeadUpDisplay::loadHud(const HudLoadContext& loadContext) {
    // Nothing of an earlier load may point at pictures this one replaces.
    parts = HudElements{};
    // Kept beyond the load: releaseHud, projectPoint and the element builders read the callbacks,
    // renderer and input from it, so what it points at must live as long as the display uses it.
    context = loadContext;
    // Tested once for the whole load: loadImages, loadAvatars and createElements use the renderer
    // without a test of their own.
    if (context.renderer == nullptr || context.renderer->device() == nullptr) return E_FAIL;
    // An empty callback is skipped and counts as success; a failing one ends the load with its own
    // status, before any picture of the display is read.
    if (context.loadFlightScreen) {
        if (const Status s = context.loadFlightScreen(); s != S_OK) return s;
    }
    const sys::ContentFolder pics = context.startFolder.subfolder("pics");
    if (const Status s = loadImages(pics); s != S_OK) return s;
    if (const Status s = loadAvatars(pics); s != S_OK) return s;
    // Comes before createElements, which reads the player count, names and colours from the view.
    // Changes to them after this load do not reach the labels built there.
    if (context.loadWorldAndPlayers) {
        if (const Status s = context.loadWorldAndPlayers(); s != S_OK) return s;
    }
    const sys::ContentFolder landscape =
        context.startFolder.subfolder("landscapes").subfolder("3d").subfolder(context.landscapeName);
    // A map that does not load fails the whole load, while loadSounds returns no status and cannot
    // stop it.
    if (const Status s = image::loadTexture(pictures.map, context.renderer->deviceContext(), landscape, "map.tga");
        s != S_OK) {
        qxlog::write(qxlog::Level::Error, kLog, "the map of %s does not load", context.landscapeName.c_str());
        return s;
    }
    loadSounds();
    createElements();
    // Taken at the end, so the time spent loading lies before it.
    startTime = sys::timeMs();
    return S_OK;
}

Status HeadUpDisplay::loadImages(const sys::ContentFolder& pics) {
    const image::DeviceContext device = context.renderer->deviceContext();
    for (const ImageFile& file : kImageFiles) {
        // The first failure ends the loop. Pictures loaded before it stay in their members until a
        // later load replaces them or a release drops them.
        if (const Status s = image::loadTexture(pictures.*file.place, device, pics, file.name); s != S_OK) {
            qxlog::write(qxlog::Level::Error, kLog, "%s does not load", file.name);
            return s;
        }
    }
    return S_OK;
}

Status HeadUpDisplay::loadAvatars(const sys::ContentFolder& pics) {
    const image::DeviceContext device = context.renderer->deviceContext();
    const int own = view.matchState().ownSlot;
    for (int slot = 0; slot < kHudSlots; ++slot) {
        std::unique_ptr<image::Texture> loaded;
        Status s = S_OK;
        // The own slot takes its picture from the callback when there is one. The other slots
        // start with the default avatar, which storeAvatarLine then overwrites line by line as
        // lines arrive.
        if (slot == own && context.loadOwnAvatar) {
            s = context.loadOwnAvatar(pics, loaded);
        } else {
            s = image::loadTexture(loaded, device, pics, kDefaultAvatar);
        }
        // Only a loaded picture is adopted, and a failing adoption falls into the same error
        // branch as a failing load.
        if (s == S_OK) s = avatars[static_cast<std::size_t>(slot)].adopt(std::move(loaded), device);
        if (s != S_OK) {
            qxlog::write(qxlog::Level::Error, kLog, "the avatar of slot %d does not load", slot);
            return s;
        }
    }
    return S_OK;
}

void HeadUpDisplay::loadSounds() {
    const sound::SoundContext& sc = context.sound;
    // With sound off or no sound system nothing is created, so the load can succeed with no music
    // and no sounds; code that plays them has to allow for null.
    if (!sc.soundOn || sc.system == nullptr) return;
    music = playlistCreate();
    music->loadPlaylist(sc.system, context.startFolder.subfolder("music"));
    music->setVolume(context.musicVolume);
    music->playlistForEachSong3(65, context.musicVolume, 2000);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sound::loadSound(sc, sounds[i], kSoundFiles[i], context.effectsVolume);
    }
    // The loop above loads every sound at the effects volume. The end scene sound is the exception
    // and is set to the music volume afterwards; its pointer is null when it was not loaded.
    if (sound::Sound* end = sounds[static_cast<std::size_t>(HudSound::EndScene)].get()) {
        end->setSoundVolume(context.musicVolume);
        end->startVolumeFade(65, context.musicVolume, 1000);
    }
}

// Positions and sizes are fractions of the screen: the veil covers 0 to 1 both ways, and the
// strip's 0.95 plus 0.05 ends at the bottom edge. Later elements are placed by eye over earlier
// ones, with no parent to move them, so moving the dashboard means moving its gauges, lights and
// bars too.
void HeadUpDisplay::createElements() {
    render::Renderer* r = context.renderer;
    input::InputEngine* in = context.input;
    // Stands in when the context has no flight pictures. It can be a local because only the
    // picture pointers inside it are passed on, never its own address.
    const FlightPictures none;
    const FlightPictures& flight = context.flightPictures != nullptr ? *context.flightPictures : none;
    auto element = [&](float x, float y, float w, float h, image::Texture* t) {
        return std::make_unique<gui::ScreenElement>(x, y, w, h, r, t, in);
    };
    auto label = [&](const char* text, float x, float y, float w, float h) {
        return std::make_unique<gui::TextLabel>(text, x, y, w, h, r, in);
    };
    // The angles a0 to a1 belong to the readings v0 to v1. The speed gauge sweeps 270 degrees,
    // from -135 to 135, for 0 to 200. Roll and pitch have 0 to 359 for both, so the reading is the
    // angle in degrees.
    auto dial = [&](float x, float y, float w, float h, image::Texture* needle, float a0, float a1, float v0,
                    float v1) {
        auto d = std::make_unique<gui::Dial>(x, y, w, h, r, nullptr, needle);
        d->setDialAngles(a0, a1);
        d->setDialRange(v0, v1);
        return d;
    };
    HudElements& e = parts;
    e.strip = std::make_unique<gui::Button>("", 0.0f, 0.95f, 1.0f, 0.05f, r, flight.black, in);
    e.dashboard = element(0.1f, 0.734f, 0.8f, 0.266f, pictures.dashboard.get());
    e.map = element(0.8f, 0.8f, 0.1f, 0.133f, pictures.map.get());
    e.blip = element(0.0f, 0.0f, 0.1f, 0.1f, nullptr);
    e.crownOverCraft = element(0.4f, 0.5f, 0.04f, 0.04f, pictures.crown.get());
    e.spoonOverCraft = element(0.5f, 0.5f, 0.04f, 0.03f, pictures.spoon.get());
    e.crownGlowOverCraft = element(0.4f, 0.5f, 0.08f, 0.12f, pictures.crownGlow.get());
    e.spoonGlowOverCraft = element(0.5f, 0.5f, 0.08f, 0.06f, pictures.spoonGlow.get());
    e.tableMark = element(0.4f, 0.5f, 0.021f, 0.028f, nullptr);
    e.tableMarkGlow = element(0.4f, 0.5f, 0.03f, 0.02f, nullptr);
    e.gunSight = element(0.0f, 0.0f, 0.045f, 0.06f, pictures.gunSight.get());
    e.missileTarget = element(0.0f, 0.0f, 0.045f, 0.06f, pictures.missileTarget.get());
    e.introAvatar = element(0.0f, 0.0f, 0.05f, 0.05f, nullptr);
    e.nameTag = label("0", 0.0f, 0.0f, 0.1f, 0.025f);
    e.rankTag = label("Rank", 0.0f, 0.0f, 0.1f, 0.025f);
    e.rankTag->setTextColours(0xFFFFDD00, 0xFF332200);
    e.engineGauge = dial(0.247f, 0.8138f, 0.08f, 0.1064f, flight.needleRpm, -135.0f, 45.0f, 0.0f, 100.0f);
    e.speedGauge = dial(0.334f, 0.7618f, 0.08f, 0.1064f, flight.needleRpm, -135.0f, 135.0f, 0.0f, 200.0f);
    e.fuelGauge = dial(0.343f, 0.8801f, 0.06f, 0.0798f, flight.needleRpm, -48.0f, 48.0f, 0.0f, 100.0f);
    e.rollGauge = dial(0.594f, 0.7751f, 0.06f, 0.0798f, flight.needleRoll, 0.0f, 359.0f, 0.0f, 359.0f);
    e.pitchGauge = dial(0.68f, 0.8271f, 0.06f, 0.0798f, flight.needlePitch, 0.0f, 359.0f, 0.0f, 359.0f);
    e.fuelLight = element(0.323f, 0.927f, 0.02f, 0.0266f, pictures.fuelLight.get());
    e.missileLight = element(0.574f, 0.887f, 0.098f, 0.03f, pictures.missileLight.get());
    e.lockOnLight = element(0.574f, 0.926f, 0.098f, 0.03f, pictures.lockOnLight.get());
    e.gunBar = element(0.205f, 0.97f, 0.243f, 0.012f, pictures.ammoBar.get());
    e.missileBar = element(0.55f, 0.97f, 0.242f, 0.012f, pictures.ammoBar.get());
    for (int j = 0; j < kChatLineCount; ++j) {
        auto& line = e.chatLines[static_cast<std::size_t>(j)];
        line = label(" ", 0.02f, 0.05f + 0.024f * static_cast<float>(j), 0.25f, 0.02f);
        line->setTextAlign(gui::align::Centre, gui::align::Left);
    }
    const HudMatchState state = view.matchState();
    const std::uint32_t ownColour = view.playerColour(state.ownSlot);
    e.chatPrompt = label("Enter Chat:", 0.02f, 0.194f, 0.1f, 0.03f);
    e.chatPrompt->setTextAlign(gui::align::Centre, gui::align::Left);
    e.chatPrompt->setTextColours(ownColour, kBlackShadow);
    e.chatEntry = std::make_unique<gui::TextField>(0.12f, 0.194f, 0.55f, 0.03f, r, in);
    e.chatEntry->setTextColours(ownColour, kBlackShadow);
    e.chatEntry->setTextFieldColours(0, 0, 0);
    e.chatEntry->setMaxLength(kChatEntryLongest);
    e.chatEntry->allowSpace = true;
    e.chatEntry->allowPunctuation = true;
    e.chatEntry->allowSymbols = true;
    // From the prompt's left less 0.01 to the entry's right edge.
    e.chatBackground = element(0.02f - 0.01f, 0.194f, 0.12f + 0.55f - 0.02f, 0.03f, flight.black);
    e.quitPrompt = label(kQuitText, 0.3f, 0.45f, 0.4f, 0.05f);
    e.clock = label("", 0.4f, 0.05f, 0.2f, 0.08f);
    e.clock->setFont(1);
    e.warningLine = label("", 0.4f, 0.12f, 0.2f, 0.04f);
    e.warningLine->setTextScale(1.4f);
    e.warningLine->setTextColours(0xFFFF0000, kBlackShadow);
    e.placingHeading = label("You placed...", 0.0f, 0.13f, 1.0f, 0.03f);
    e.placingHeading->setTextScale(2.0f);
    e.placingHeading->setTextColours(0xFFFF0000, 0xFF330000);
    e.placing = label("1st", 0.0f, 0.3f, 1.0f, 0.03f);
    e.placing->setFont(2);
    e.placing->setTextScale(1.5f);
    e.placing->setTextColours(0xFFFFFFFF, kTableShadow);
    e.gain = label("You have gained xxx points and x medals.", 0.0f, 0.6f, 1.0f, 0.05f);
    e.gain->setTextScale(1.3f);
    e.uploadStatus = label("Updating...", 0.0f, 0.8f, 1.0f, 0.05f);
    e.uploadStatus->setTextScale(1.3f);
    e.lowFrameRate = label(kLowFrameRateText, 0.0f, 0.27f, 1.0f, 0.05f);
    e.lowFrameRate->setTextScale(1.3f);
    e.lowFrameRate->setTextColours(0xFFFF0000, kBlackShadow);
    e.lowFrameRateBox = element(0.2f, 0.22f, 0.6f, 0.15f, flight.black);
    e.veil = element(0.0f, 0.0f, 1.0f, 1.0f, flight.black);
    // Gets the same snapshot of the match state that the chat colours were taken from.
    createTableElements(state);
}

void HeadUpDisplay::createTableElements(const HudMatchState& state) {
    render::Renderer* r = context.renderer;
    // The count is used as an index into arrays of slots, so it is held within 0 and kHudSlots.
    // Rows beyond it stay null, as loadHud emptied the elements first, and code that walks the
    // table must expect that.
    const int players = std::clamp(state.playerCount, 0, kHudSlots);
    for (int i = 0; i < players; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Rows are 0.035 apart: row 3 is at 0.05 + 0.105 = 0.155.
        const float y = 0.05f + 0.035f * static_cast<float>(i);
        const std::uint32_t colour = view.playerColour(i);
        // The picture belongs to the avatar slot and not to the element, so loadAvatars has to run
        // before this.
        parts.tableAvatars[slot] = std::make_unique<gui::ScreenElement>(0.75f, y - 0.001f, 0.024f, 0.032f, r,
                                                                        avatars[slot].texture(), context.input);
        const std::string name = textOf(view.playerName(i));
        auto& nameLabel = parts.tableNames[slot];
        nameLabel = std::make_unique<gui::TextLabel>(name.c_str(), 0.78f, y, 0.1f, 0.03f, r, context.input);
        nameLabel->setTextAlign(gui::align::Centre, gui::align::Left);
        nameLabel->setTextColours(colour, kTableShadow);
        auto& score = parts.tableScores[slot];
        score = std::make_unique<gui::TextLabel>("0", 0.95f, y, 0.03f, 0.03f, r, context.input);
        score->setTextAlign(gui::align::Centre, gui::align::Right);
        score->setTextColours(colour, kTableShadow);
    }
}

void HeadUpDisplay::releaseHud() {
    // The flight screen can point at the display's strip without owning it, so its release runs
    // while the strip still exists.
    if (context.releaseFlightScreen) context.releaseFlightScreen();
    // Elements first: they point at the pictures.
    parts = HudElements{};
    pictures = HudImages{};
    for (AvatarPicture& a : avatars) a = AvatarPicture{};
    music.reset();
}

// Lines fill from the top. Once all are taken, each text and colour moves up one line, the oldest
// is lost and the new line goes to the bottom.
void HeadUpDisplay::addChatLine(std::string_view text, int player) {
    const HudMatchState state = view.matchState();
    // Ignores a player outside the match, and also a call before the labels are built or after
    // their release, when the first line is null.
    if (player < 0 || player >= std::min(state.playerCount, kHudSlots) || !parts.chatLines[0]) return;
    const std::size_t zero = text.find('\0');
    // The text ends at the first null character, at its own end or at kChatTextBytes, whichever
    // comes first. Without a null character find returns the largest size, which the minimum then
    // discards.
    text = text.substr(0, std::min({zero, text.size(), kChatTextBytes}));
    if (chatCount == kChatLineCount) {
        // Runs upwards from 1, so each line is copied before the next pass overwrites it.
        for (int j = 1; j < kChatLineCount; ++j) {
            gui::TextLabel& from = *parts.chatLines[static_cast<std::size_t>(j)];
            gui::TextLabel& to = *parts.chatLines[static_cast<std::size_t>(j - 1)];
            to.setText(from.getText());
            to.setTextColours(from.textColour(), kTableShadow);
        }
        chatCount = kChatLineCount - 1;
    }
    const std::string name = textOf(view.playerName(player).substr(0, 16));
    const std::string body(text);
    // 127 characters fit besides the closing null. A name of 16 and the four characters after it
    // leave 107 for the text; snprintf cuts off anything longer.
    char line[128];
    std::snprintf(line, sizeof line, "%s>   %s", name.c_str(), body.c_str());
    gui::TextLabel& target = *parts.chatLines[static_cast<std::size_t>(chatCount)];
    target.setText(line);
    target.setTextColours(view.playerColour(player), kTableShadow);
    // Reaching kChatLineCount is what makes the next call scroll.
    chatCount = std::min(chatCount + 1, kChatLineCount);
}

// Sends one line of the own avatar per call, so the picture goes out over kAvatarLines calls
// instead of in one burst. linesSent is both the next line's number and the count so far; when all
// are out, further calls do nothing.
void HeadUpDisplay::sendAvatarLine() {
    if (linesSent >= kAvatarLines) return;
    const HudMatchState state = view.matchState();
    if (state.ownSlot < 0 || state.ownSlot >= kHudSlots) return;
    net::AvatarLineMsg message;
    message.slot = static_cast<std::uint8_t>(state.ownSlot);
    message.lineNumber = static_cast<std::uint8_t>(linesSent);
    avatars[static_cast<std::size_t>(state.ownSlot)].copyLine(linesSent, message.pixels);
    (void)view.sendToPlayers(message);
    ++linesSent;
}

// The receiving side of sendAvatarLine. Slot and line number come from the message, so both are
// checked before they are used as indexes, and a line out of range is dropped without a log entry.
void HeadUpDisplay::storeAvatarLine(const net::AvatarLineMsg& message) {
    const HudMatchState state = view.matchState();
    const int slot = message.slot;
    if (slot >= std::min(state.playerCount, kHudSlots) || message.lineNumber >= kAvatarLines) return;
    if (avatars[static_cast<std::size_t>(slot)].storeLine(message.lineNumber, message.pixels) != S_OK) {
        qxlog::write(qxlog::Level::Warning, kLog, "avatar line %d of slot %d was not stored", message.lineNumber,
                     slot);
    }
}

// Works with the view, projection and viewport set on the device at the moment of the call, so the
// frame's camera must be set first. Without a device, or when one of the three cannot be read, the
// result is a default ScreenPoint.
ScreenPoint HeadUpDisplay::projectPoint(d3dx::Vector3 point) const {
    gfx::Device* device = context.renderer != nullptr ? context.renderer->device() : nullptr;
    if (device == nullptr) return {};
    d3dx::Matrix viewMatrix;
    d3dx::Matrix projection;
    gfx::Viewport viewport;
    if (device->getTransform(gfx::TransformState::View, viewMatrix) != S_OK ||
        device->getTransform(gfx::TransformState::Projection, projection) != S_OK ||
        device->getViewport(viewport) != S_OK) {
        return {};
    }
    return projectToScreen(point, viewMatrix, projection, viewport, context.renderer->screenWidth(),
                           context.renderer->screenHeight());
}

ScreenPoint HeadUpDisplay::projectCraft(int player) const {
    HudCraft craft;
    if (player < 0 || player >= kHudSlots || !view.craft(player, craft)) return {};
    // The matrices are row-major with row vectors, so the fourth row of the pose holds the
    // aircraft's position.
    const d3dx::Matrix& pose = craft.displayPose;
    return projectPoint({pose.m[3][0], pose.m[3][1], pose.m[3][2]});
}

void HeadUpDisplay::advanceHudTimers(int frameMs) {
    fuelBlink += std::max(frameMs, 0);
    // Starts again from 0 and drops the excess: 790 plus a 20 ms frame is 810 and becomes 0, not
    // 10. Exactly 800 is still kept.
    if (fuelBlink > kFuelBlinkWrapMs) fuelBlink = 0;
    // A 20 ms frame adds 20 * 0.001 * 0.5 * 360 = 3.6 degrees. A negative frame time counts as 0,
    // so the glow never turns back.
    glowPhase += static_cast<float>(std::max(frameMs, 0)) * 0.001f * kGlowTurnsPerSecond * 360.0f;
    // Keeps the excess, unlike the blink timer, so the turn shows no jump: 359 + 3.6 = 362.6
    // becomes 2.6.
    if (glowPhase > 360.0f) glowPhase = std::fmod(glowPhase, 360.0f);
}

void HeadUpDisplay::showTimeLeft(int timeLeftMs) {
    if (!parts.clock) return;
    // Whole seconds, rounded down: 61999 ms gives 61 and shows 01:01. Time below zero shows 00:00.
    const int seconds = std::max(timeLeftMs, 0) / 1000;
    char text[16];
    // Minutes are not carried into hours, so 6000 seconds show as 100:00. The largest int of
    // milliseconds gives 35791:23, which still fits the buffer.
    std::snprintf(text, sizeof text, "%.2d:%.2d", seconds / 60, seconds % 60);
    parts.clock->setText(text);
}

}  // namespace game

#pragma once
// What every screen shares from start to shutdown: the click sound, the menu music and
// the sorted names of the aircraft, landscapes and languages found below the start folder.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sound/sound.h"
#include "engine/sound/sound_calls.h"
#include "engine/sys/content_path.h"
#include "platform/base/status.h"

namespace app {

// The shared sounds, in "sounds" below the start folder.
inline constexpr std::string_view kClickSoundFile = "button.wav";
inline constexpr std::string_view kMenuMusicFile = "interface.qxw";

struct StartupData {
    std::unique_ptr<sound::Sound> clickSound;
    std::unique_ptr<sound::Sound> menuMusic;
    std::vector<std::string> aircraftNames;
    std::vector<std::string> landscapeNames;
    std::vector<std::string> languageNames;  // without ".lng"
};

[[nodiscard]] StartupData& startupData();

// How loadStartupData tells the user that a folder is empty (a message screen once the
// screens exist) and loads the bitmap fonts into the renderer.
struct StartupHooks {
    std::function<void(const std::string& text)> showMessage;
    std::function<void()> loadBitmapFonts;
};

// Loads the sounds and lists the folders below `startFolder`; the saved selections out of
// range become 0, and a language name that matches no file becomes the first file's.
// D3DERR_INVALIDCALL, after the message of the missing part, when there is no aircraft, no
// landscape or no language file.
[[nodiscard]] Status loadStartupData(const sys::ContentFolder& startFolder, const sound::SoundContext& sounds,
                                     const StartupHooks& hooks);
void releaseStartupData();

// Fills the language table from the file the settings name, else from the fallback language
// file, else from the first other file in name order that loads; the settings then name the
// language loaded. False when none loads.
[[nodiscard]] bool loadProgramLanguage(const sys::ContentFolder& startFolder);

}  // namespace app

/*
 * Fills the one shared StartupData with sounds and sorted name lists, and brings the saved
 * settings in line with what was found. loadStartupData works in a fixed order: sounds, aircraft,
 * landscapes, the selections that index these two, then languages and fonts. Its messages come
 * from the language table, which loadProgramLanguage fills. That function makes its own list of
 * language files and leaves StartupData alone.
 */
#include "app/startup_data.h"

#include <algorithm>

#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "engine/sys/dir_listing.h"
#include "engine/sys/names.h"

namespace app {

namespace {

// The result is false in every case, so `!list(...) && !failWith(...)` shows the message only when
// the list came out empty and then takes the error return. An unset hook drops the message, not
// the failure.
bool failWith(const StartupHooks& hooks, int entry) {
    if (hooks.showMessage) hooks.showMessage(languageTable().entry(entry));
    return false;
}

// Replaces what `out` held; false means that no subfolder was found.
bool listFolders(const sys::ContentFolder& start, const char* name, std::vector<std::string>& out) {
    const sys::ContentFolder folder = start.subfolder(name);
    out = sys::listSubfolders(folder.path());
    sys::sortNames(out);
    return !out.empty();
}

bool listLanguages(const sys::ContentFolder& start, std::vector<std::string>& out) {
    out.clear();
    for (std::string& name : sys::listFiles(start.subfolder("languages").path(), "*.lng", false)) {
        if (!name.empty()) out.push_back(std::move(name));
    }
    sys::sortNames(out);
    return !out.empty();
}

// Needs a non-empty list, because the fallback is names.front(). Index and name are kept in step:
// with "english" and "german" found and "french" saved, the index becomes 0 and the name
// "english".
void chooseLanguage(const std::vector<std::string>& names, Settings& s) {
    const int found = sys::findName(names, s.languageName);
    s.languageIndex = found >= 0 ? found : 0;
    if (found < 0) s.languageName = names.front();
}
}  // namespace

// Built at the first call and kept until the program exits; releaseStartupData empties it but does
// not end its life.
StartupData& startupData() {
    static StartupData data;
    return data;
}

Status loadStartupData(const sys::ContentFolder& start, const sound::SoundContext& sounds, const StartupHooks& hooks) {
    StartupData& d = startupData();
    Settings& s = globalSettings();
    // No result is looked at for either sound, so start-up goes on to the folders whatever the
    // sound loading gave.
    sound::loadSound(sounds, d.clickSound, kClickSoundFile, s.soundFxVolume);
    sound::loadSound(sounds, d.menuMusic, kMenuMusicFile, s.musicVolume);
    if (!listFolders(start, "models", d.aircraftNames) && !failWith(hooks, lang::kNoAircraft)) return D3DERR_INVALIDCALL;
    if (!listFolders(start, "landscapes/3d", d.landscapeNames) && !failWith(hooks, lang::kNoLandscape)) {
        return D3DERR_INVALIDCALL;
    }
    // Both lists are known to be non-empty here, so the 0 written for a bad selection addresses a
    // real entry: with 3 aircraft, a saved 5 becomes 0 and a saved 2 stays.
    clampSelections(static_cast<std::int32_t>(d.aircraftNames.size()),
                    static_cast<std::int32_t>(d.landscapeNames.size()), s);
    if (!listLanguages(start, d.languageNames) && !failWith(hooks, lang::kNoLanguage)) return D3DERR_INVALIDCALL;
    chooseLanguage(d.languageNames, s);
    if (hooks.loadBitmapFonts) hooks.loadBitmapFonts();
    return S_OK;
}

bool loadProgramLanguage(const sys::ContentFolder& start) {
    Settings& s = globalSettings();
    if (loadLanguageFile(start, s.languageName, languageTable())) return true;
    std::vector<std::string> names;
    if (!listLanguages(start, names)) return false;
    // The fallback language first, then the others in name order.
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return sys::equalsNoCase(name, kFallbackLanguage); });
    // The partition was stable, so apart from the fallback language the sorted order still holds
    // and the same files lead to the same choice on each run.
    for (const std::string& name : names) {
        if (loadLanguageFile(start, name, languageTable())) {
            // Written only after a successful load, so a failed attempt leaves the saved name
            // alone. The matching languageIndex is set later, when chooseLanguage looks this name
            // up.
            s.languageName = name;
            return true;
        }
    }
    return false;
}

// Assigning an empty value destroys both sounds and clears the lists. The object stays, so
// references to it remain good and it can be filled again, but pointers to the old sounds do not
// survive.
void releaseStartupData() { startupData() = StartupData{}; }

}  // namespace app

// The data folder beside the program, as the build writes it: every file the start-up
// and the screen base name is there and loads through the loader the program uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/bitmap_fonts.h"
#include "app/help_links.h"
#include "app/language_entries.h"
#include "app/language_table.h"
#include "app/message_screen.h"
#include "app/screen.h"
#include "app/settings.h"
#include "app/startup_data.h"
#include "engine/gui/bitmap_font.h"
#include "engine/gui/screen_vertex.h"
#include "engine/render/renderer.h"
#include "game/music_playlist.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_system.h"
#include "engine/sys/dir_listing.h"
#include "game/flight_screen.h"
#include "platform/audio/null_audio_device.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "screens/aircraft_select_screen.h"
#include "screens/controller_screen.h"
#include "screens/credits_screen.h"
#include "screens/display_screen.h"
#include "screens/high_score_screen.h"
#include "screens/key_config_screen.h"
#include "screens/landscape_select_screen.h"
#include "screens/lobby_screen.h"
#include "screens/language_entries.h"
#include "screens/login_screen.h"
#include "screens/main_screen.h"
#include "screens/options_screen.h"
#include "screens/sound_screen.h"
#include "screens/timed_confirm_screen.h"
#include "tests/app/app_fixture.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// CTest names the build's data folder in QX_DATA_DIR.
sys::ContentFolder dataFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    if (data == nullptr) {
        // ADD_FAILURE rather than an ASSERT, because ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        ADD_FAILURE() << "QX_DATA_DIR does not name the data folder";
        return {};
    }
    return sys::ContentFolder(data);
}

// The names come without their extension; languageFileAlone adds ".lng" again, and the fallback
// language is looked up among them by its bare name.
std::vector<std::string> languageNames() {
    return sys::listFiles(dataFolder().subfolder("languages").path(), "*.lng", false);
}

// The program's state on fakes, a renderer on the recording device, the data folder as
// the start folder and the English texts loaded.
class DataFolderTest : public apptest::AppFixture {
protected:
    // The renderer keeps to the window it is given here, so the window is declared first: it is
    // built before the renderer and destroyed after it.
    DataFolderTest() : rendererWindow(kW, kH), renderer(&rendererWindow) {
        testsupport::startRecordingRenderer(renderer, testsupport::recordingSystemWithMode(kW, kH));
        // The lambda captures this fixture, which is why the destructor has to replace the
        // environment.
        app::screenEnvironment().renderer = [this] { return &renderer; };
        app::screenEnvironment().startFolder = dataFolder();
        // An EXPECT, since ASSERT macros cannot be used in a constructor. A failed load is
        // reported and the test body still runs.
        EXPECT_TRUE(app::loadLanguageFile(dataFolder(), "English", app::languageTable()));
    }
    // The environment and language table are global and outlive the fixture. Without the reset the
    // next test would find a renderer callback pointing into a destroyed object, and the English
    // texts still loaded.
    ~DataFolderTest() override {
        app::screenEnvironment() = app::ScreenEnvironment{};
        app::languageTable() = app::LanguageTable{};
    }

    window::NullWindow rendererWindow;
    render::Renderer renderer;
};

// Holds a factory instead of a screen, because the table is built before a fixture exists, while a
// screen has to be made once the fixture has set up the environment and texts.
struct ScreenCase {
    const char* name;
    std::function<std::unique_ptr<app::Screen>()> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenCase. It prints the name where the default would dump the bytes of the struct.
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// The fixture already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class ScreenPicturesTest : public DataFolderTest, public ::testing::WithParamInterface<ScreenCase> {};

// A picture that fails to load is only logged and its widget drawn untextured, so the
// screens would run without it: only this check notices.
TEST_P(ScreenPicturesTest, EveryCommonPictureAndTheBackgroundLoad) {
    const std::unique_ptr<app::Screen> screen = GetParam().make();
    // The pictures are checked after load, and a failed load ends the test here instead of adding
    // a failure for each picture.
    ASSERT_EQ(screen->load(), S_OK);
    EXPECT_NE(screen->buttonTexture(), nullptr);
    EXPECT_NE(screen->blankButtonTexture(), nullptr);
    EXPECT_NE(screen->checkedTexture(), nullptr);
    EXPECT_NE(screen->uncheckedTexture(), nullptr);
    EXPECT_NE(screen->blackTexture(), nullptr);
    EXPECT_NE(screen->sliderMarkerTexture(), nullptr);
    EXPECT_NE(screen->sliderRailTexture(), nullptr);
    // An ASSERT, as the next line dereferences the element.
    ASSERT_NE(screen->backgroundElement(), nullptr);
    EXPECT_NE(screen->backgroundElement()->texture(), nullptr) << screen->backgroundFile();
    screen->render();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenPicturesTest,
    ::testing::Values(ScreenCase{"screen", [] { return std::make_unique<app::Screen>(); }},
                      ScreenCase{"message", [] { return std::make_unique<app::MessageScreen>("A message"); }},
                      ScreenCase{"login", [] { return std::make_unique<screens::LoginScreen>(screens::LoginServices{}); }},
                      ScreenCase{"main", [] { return std::make_unique<screens::MainScreen>(screens::MainScreenServices{}); }},
                      ScreenCase{"credits", [] { return std::make_unique<screens::CreditsScreen>(); }},
                      ScreenCase{"display", [] { return std::make_unique<screens::DisplayScreen>(); }},
                      ScreenCase{"options", [] { return std::make_unique<screens::OptionsScreen>(); }},
                      ScreenCase{"sound", [] { return std::make_unique<screens::SoundScreen>(); }},
                      ScreenCase{"key_config", [] { return std::make_unique<screens::KeyConfigScreen>(); }},
                      ScreenCase{"controller", [] { return std::make_unique<screens::ControllerScreen>(0); }},
                      ScreenCase{"landscape_select", [] { return std::make_unique<screens::LandscapeSelectScreen>(0); }},
                      ScreenCase{"aircraft_select", [] { return std::make_unique<screens::AircraftSelectScreen>(0); }},
                      ScreenCase{"lobby", [] { return std::make_unique<screens::LobbyScreen>(screens::LobbyServices{}); }},
                      ScreenCase{"timed_confirm",
                                 [] { return std::make_unique<screens::TimedConfirmScreen>("Keep it?", 7000u); }},
                      ScreenCase{"high_score",
                                 [] {
                                     return std::make_unique<screens::HighScoreScreen>(screens::ServiceAddress{},
                                                                                       "Pilot");
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderTest, BitmapFontsFillTheirThreeSlots) {
    app::loadBitmapFonts(renderer, dataFolder());
    // The slots are checked one by one, with the number in the message, so a failure tells which
    // font did not load.
    for (int slot = 0; slot < 3; ++slot) EXPECT_NE(renderer.fontSlot(slot), nullptr) << slot;
}

TEST(DataFolder, StartupSoundsLoadOnTheNullDevice) {
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);
    const sys::ContentFolder sounds = dataFolder().subfolder("sounds");
    for (const std::string_view name : {app::kClickSoundFile, app::kMenuMusicFile}) {
        // Declared inside the loop and after the system, so each sound is destroyed before the
        // next one loads and before the system goes.
        sound::Sound s;
        ASSERT_EQ(s.load(name, &system, sounds), S_OK) << name;
        EXPECT_GT(s.bufferBytes(), 0u) << name;
    }
}

// Every song of the match's list joins its samples into a stream the playlist can play.
TEST(DataFolder, EveryMatchSongLoadsIntoItsStream) {
    sound::SoundSystem system{std::make_unique<audio::NullAudioDevice>()};
    ASSERT_EQ(system.initSoundSystem(), S_OK);
    // Declared after the system, so the playlist and its streams are destroyed while the system
    // still exists.
    game::MusicPlaylist playlist;
    playlist.loadPlaylist(&system, dataFolder().subfolder("music"));
    // Also keeps the loop below from passing without having checked a song.
    ASSERT_GE(playlist.songCount(), 2);
    for (int i = 0; i < playlist.songCount(); ++i) {
        ASSERT_NE(playlist.song(i).stream(), nullptr) << playlist.songName(i);
        // Several samples each: a song is longer than any one of them (8 s at the most).
        EXPECT_GT(playlist.song(i).stream()->bufferBytes(), 8u * 22050u * 2u) << playlist.songName(i);
    }
}

// A language file as it stands, without the fallback's texts filled in.
app::LanguageTable languageFileAlone(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read leaves the bytes empty; the failure is recorded here with the
    // language's name and the function still returns a table.
    EXPECT_EQ(dataFolder().subfolder("languages").readFile(name + ".lng", bytes), sys::NameError::None) << name;
    EXPECT_TRUE(app::isLanguageText(bytes)) << name;
    return app::LanguageTable::decode(bytes);
}

// The fallback fills a gap at run time, but then shows the entry in another language:
// every language must fill every entry the program shows on its own.
TEST(DataFolder, EveryLanguageFillsEveryEntryTheProgramShows) {
    const std::vector<std::string> names = languageNames();
    // An empty or wrong folder would leave the loop nothing to check and the test would pass, so
    // at least two languages are required first.
    ASSERT_GE(names.size(), 2u);
    EXPECT_TRUE(std::find(names.begin(), names.end(), app::kFallbackLanguage) != names.end());
    for (const std::string& name : names) {
        const app::LanguageTable table = languageFileAlone(name);
        // The program, the screens and the game each keep their own list of entries in use, and an
        // entry added to one of them is checked here without a change to the test.
        for (const int entry : app::lang::kUsed) EXPECT_FALSE(table.entry(entry).empty()) << name << " entry " << entry;
        for (const int entry : screens::lang::kUsed) {
            EXPECT_FALSE(table.entry(entry).empty()) << name << " entry " << entry;
        }
        for (const int entry : game::lang::kUsed) EXPECT_FALSE(table.entry(entry).empty()) << name << " entry " << entry;
    }
}

// The normal font draws every language text; a character without a glyph there draws
// as a gap a cell wide ("Zur ck").
TEST_F(DataFolderTest, EveryTextOfEveryLanguageDrawsWholeInTheNormalFont) {
    app::loadBitmapFonts(renderer, dataFolder());
    const auto* normal = dynamic_cast<const gui::BitmapFont*>(renderer.fontSlot(0));
    // The cast gives null both for an empty slot and for a font of another type, and either one
    // ends the test.
    ASSERT_NE(normal, nullptr);
    // The buffers are sized for the longest entry: a character takes one quad of 4 vertices and 6
    // indices of 2 bytes each, so no text can outgrow them.
    constexpr std::uint32_t kChars = app::LanguageTable::kMaxEntryBytes;
    std::unique_ptr<gfx::VertexBuffer> vb;
    std::unique_ptr<gfx::IndexBuffer> ib;
    ASSERT_EQ(renderer.device()->createVertexBuffer(kChars * 4 * sizeof(gui::ScreenVertex),
                                                    gfx::usage::Dynamic | gfx::usage::WriteOnly, gui::kScreenVertexFvf,
                                                    gfx::Pool::Default, vb),
              S_OK);
    ASSERT_EQ(renderer.device()->createIndexBuffer(kChars * 6 * 2, gfx::usage::Dynamic | gfx::usage::WriteOnly,
                                                   gfx::IndexFormat::Index16, gfx::Pool::Default, ib),
              S_OK);
    int beyondAscii = 0;
    for (const std::string& name : languageNames()) {
        const app::LanguageTable table = languageFileAlone(name);
        for (int n = 0; n < app::LanguageTable::kEntryCount; ++n) {
            const std::string& text = table.entry(n);
            // Counts the characters that should produce a quad. Spaces and line breaks produce
            // none.
            int inked = 0;
            for (const char ch : text) {
                // Where char is signed a byte such as 0xFC would be -4: it would miss the count of
                // bytes beyond ASCII and be no valid glyph number.
                const auto c = static_cast<unsigned char>(ch);
                if (c == '\n') continue;
                beyondAscii += c >= 128 ? 1 : 0;
                // A space needs a width too, as it moves the pen although it draws nothing.
                EXPECT_GT(normal->glyph(c).width, 0) << name << " entry " << n << " character " << int{c};
                inked += c == ' ' ? 0 : 1;
            }
            // Starts at a value no text can yield, so a call that left it unset could not pass for
            // an empty entry, whose count is 0.
            int triangles = -1;
            ASSERT_EQ(normal->buildBitmapText(*vb, *ib, 0, 0, 0.5f, 0xFFFFFFFF, text, &triangles), S_OK);
            // Two triangles make a quad: "a b" has two inked characters and must give 4. A smaller
            // count means a character was dropped.
            EXPECT_EQ(triangles, 2 * inked) << name << " entry " << n;
        }
    }
    EXPECT_GT(beyondAscii, 0);  // the German umlauts were among the characters checked
}

// True when the bytes are well-formed UTF-8: a page saved in another encoding would
// show its umlauts as garbage under its charset declaration.
bool isUtf8(std::string_view text) {
    // Walks from one lead byte to the next; the lead tells how many continuation bytes follow. An
    // empty text is accepted.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        // Two-byte leads start at 0xC2, because 0xC0 and 0xC1 could only encode ASCII characters
        // in a longer form than needed.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
        } else if (lead >= 0x80) {
            return false;
        }
        // Catches a sequence cut off by the end of the text and keeps the reads below in range:
        // with one byte left and one more expected, 1 <= 1 fails. The subtraction cannot wrap, as
        // i is below the size.
        if (text.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            // Continuation bytes have the form 10xxxxxx, so the top two bits are compared.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string readWhole(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk, which the encoding check relies on. A file
    // that cannot be opened gives an empty string, and the search for the html tag then fails.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DataFolderTest, EveryLanguageHasItsHelpPage) {
    for (const std::string& name : languageNames()) {
        // helpPagePath takes no argument; the language reaches it through the global settings, so
        // it is set before each call.
        app::globalSettings().languageName = name;
        const std::string page = app::helpPagePath();
        ASSERT_FALSE(page.empty()) << "no help page for " << name;
        const std::string html = readWhole(page);
        EXPECT_NE(html.find("<html"), std::string::npos) << name;
        // The closing tag shows that the page was not cut short.
        EXPECT_NE(html.find("</html>"), std::string::npos) << name;
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
        EXPECT_TRUE(isUtf8(html)) << name;
        // A style sheet the page links to stands beside it.
        const std::string link = "rel=\"stylesheet\" href=\"";
        // A page without such a link has nothing to check. The text is matched literally, so rel
        // must stand directly before href for the sheet to be found.
        if (const std::size_t at = html.find(link); at != std::string::npos) {
            const std::size_t start = at + link.size();
            // Takes what lies between the quotes: href="a.css" gives a.css. Without a closing
            // quote the rest of the page is taken, which names no file and fails below.
            const std::string sheet = html.substr(start, html.find('"', start) - start);
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(page).parent_path() / sheet))
                << name << ": " << sheet;
        }
    }
}

}  // namespace

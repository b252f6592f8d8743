// The login and the main menu of the real program under a private X server, against the
// service's local stand-in on a free port that the prepared settings name. The test types
// and clicks as a person would (XTest) and saves what the program shows as screenshots.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/d3dx/image.h"
#include "platform/registry/store.h"
#include "tests/e2e/program_tree.h"
#include "tests/e2e/screen_areas.h"
#include "tests/e2e/x_session.h"
#include "tests/support/temp_folder.h"

// Drives the real program as a user would and judges it by grabbed pixels, saved files, logs and
// exit codes. Each test first starts the local service, then writes settings that name the
// service's port, then starts the program, because each step uses what the one before it produced.
// Input goes in as clicks and keys at fractions of the window, and screens are polled until a
// colour test holds. The fixture holds the X session, the program's folder, the service and the
// window that its helpers share. The update tests add a signing key and a marker file that tells
// whether the payload ran.
extern char** environ;

namespace {

using e2e::Area;
using e2e::kH;
using e2e::kLogin;
using e2e::kPassword;
using e2e::kUserName;
using e2e::kW;

namespace fs = std::filesystem;
using e2e::Grab;
using e2e::kExitMs;
using e2e::kStartMs;
using e2e::readText;
using e2e::saveScreenshot;

// The login gives up on a silent service after 15 s.
constexpr int kTimeoutMs = 15000;

// The login's widgets and the main menu's buttons, as the screens place them.
constexpr Area kRemember{0.392f, 0.476f, 0.024f, 0.032f};
// The login writes its waiting, progress, refusal and time-out texts here in red. A red count
// shows that a text stands here, not which one, so some tests also watch how it lasts or changes.
constexpr Area kStatus{0.3f, 0.66f, 0.4f, 0.03f};
constexpr float kMenuButtonW = 0.057f;
constexpr float kMenuButtonH = 0.07f;
struct MenuPlace {
    const char* name;
    float x;
    float y;
    bool enabled;
};
// The order matters: the three references below pick entries by index, so an entry inserted before
// them would silently move their clicks to another button. The main menu check walks the whole
// table.
constexpr MenuPlace kMenu[] = {{"lobby", 0.222f, 0.339f, true},       {"instant match", 0.473f, 0.296f, true},
                               {"options", 0.723f, 0.34f, true},       {"credits", 0.223f, 0.59f, true},
                               {"help", 0.473f, 0.63f, true},          {"pilot statistics", 0.098f, 0.671f, true},
                               {"high scores", 0.849f, 0.671f, true},  {"quit", 0.723f, 0.59f, true}};
constexpr const MenuPlace& kCredits = kMenu[3];
constexpr const MenuPlace& kHighScores = kMenu[6];
constexpr const MenuPlace& kQuit = kMenu[7];

Area areaOf(const MenuPlace& p) { return {p.x, p.y, kMenuButtonW, kMenuButtonH}; }

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

// The mean colour of the middle half of an area of an image of any size.
Colour meanOf(const std::vector<std::uint32_t>& pixels, int width, int height, const Area& a) {
    // Leaving out a quarter at each side keeps borders and small placement differences out of the
    // mean. With x 0.25, width 0.5 and an image 800 pixels wide, the columns run from 300 up to
    // but not including 500. Working in fractions lets a picture file and a window of different
    // sizes be compared.
    const int x0 = static_cast<int>((a.x + a.width * 0.25f) * static_cast<float>(width));
    const int x1 = static_cast<int>((a.x + a.width * 0.75f) * static_cast<float>(width));
    const int y0 = static_cast<int>((a.y + a.height * 0.25f) * static_cast<float>(height));
    const int y1 = static_cast<int>((a.y + a.height * 0.75f) * static_cast<float>(height));
    Colour sum;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                           static_cast<std::size_t>(x)];
            sum.r += (p >> 16) & 0xFF;
            sum.g += (p >> 8) & 0xFF;
            sum.b += p & 0xFF;
            ++n;
        }
    }
    // An area too small to hold a pixel at this size gives black instead of a division by zero.
    return n == 0 ? Colour{} : Colour{sum.r / n, sum.g / n, sum.b / n};
}

// Pixels of an area that `match` picks.
template <class Match>
int countIn(const Grab& g, const Area& a, Match match) {
    // Counts over the whole area, unlike meanOf, since text may lie near its edges. The predicate
    // gets red, green and blue as separate values from 0 to 255.
    int n = 0;
    for (int y = static_cast<int>(a.y * static_cast<float>(g.height));
         y < static_cast<int>((a.y + a.height) * static_cast<float>(g.height)); ++y) {
        for (int x = static_cast<int>(a.x * static_cast<float>(g.width));
             x < static_cast<int>((a.x + a.width) * static_cast<float>(g.width)); ++x) {
            const std::uint32_t p = g.pixels[static_cast<std::size_t>(y * g.width + x)];
            n += match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
        }
    }
    return n;
}

// The limits on green and blue keep white and grey text out, which would pass on a high red value
// alone.
int redIn(const Grab& g, const Area& a) {
    return countIn(g, a, [](unsigned r, unsigned gr, unsigned b) { return r > 150 && gr < 90 && b < 90; });
}
// A sum above 540 means more than 180 per channel on average, so light text counts whatever its
// tint.
int brightIn(const Grab& g, const Area& a) {
    return countIn(g, a, [](unsigned r, unsigned gr, unsigned b) { return r + gr + b > 540; });
}

// The service's stand-in, started for one test on a port it picks itself.
class StandIn {
public:
    // Port 0 leaves the choice of a free port to the service, which is then learnt from its log.
    // The database and the log both lie in the given folder, so tests with separate folders share
    // no pilots. The extra words come last and carry what a single test needs, such as a seed
    // file.
    StandIn(const fs::path& folder, std::vector<std::string> extra) : log(folder / "service.log") {
        std::vector<std::string> words{QX_SERVICE_PATH, "--port",     "0", "--database", (folder / "service.db").string(),
                                       "--log",         log.string(), "--hash-cost", "min"};
        words.insert(words.end(), extra.begin(), extra.end());
        // The argument pointers reach into the strings of words, so that vector must be complete
        // before this loop and stay untouched until the spawn. The closing null ends the list, as
        // posix_spawn requires.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid = -1;
        (void)e2e::waitFor([&] { return listeningPort() != 0 || !running(); }, 20000);
        // The wait above ends early when the process dies, so a bad start does not cost the full
        // 20 seconds. The port is then still 0, which startService reports together with the log.
        port = listeningPort();
    }
    // Waits for the process to end after the signal, so that it leaves no zombie and no longer
    // uses its database and log when the folder goes.
    ~StandIn() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    // The object owns a process; a copy would signal and wait for the same one a second time.
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    [[nodiscard]] std::uint16_t serverPort() const { return port; }
    [[nodiscard]] std::string logText() const { return readText(log.string()); }

private:
    bool running() {
        int status = 0;
        // With WNOHANG, waitpid returns 0 only while the child still runs. Once it has ended the
        // call returns its id, or -1 on later calls, and both count as not running.
        return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
    }
    std::uint16_t listeningPort() const {
        const std::string text = readText(log.string());
        const std::string mark = "listening on 127.0.0.1:";
        const std::size_t at = text.find(mark);
        return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(text.c_str() + at + mark.size()));
    }

    fs::path log;
    pid_t pid = -1;
    std::uint16_t port = 0;
};

// Returns what the command printed to standard output, without trailing line ends, so that it
// compares directly with an expected word. The exit status is dropped and a pipe that cannot open
// gives an empty string, so callers judge success by the text.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// One program with its stand-in under one X server.
class LoginEndToEnd : public ::testing::Test {
protected:
    LoginEndToEnd() : x(1024, 768) {}

    // Must run before prepareSettings, which reads the port from the service created here.
    void startService(std::vector<std::string> extra = {}) {
        service = std::make_unique<StandIn>(work.path(), std::move(extra));
        ASSERT_NE(service->serverPort(), 0) << service->logText();
    }

    // The settings a user would have after a first start, naming the stand-in.
    void prepareSettings(const std::string& updateKey = {}) {
        app::Settings s;
        s.firstUse = false;  // no first-use question about a joystick: a real box would wait
        s.serviceHost = "127.0.0.1:" + std::to_string(service->serverPort());
        // Empty in the plain login tests; the update tests pass the public key that belongs to
        // their own signing key.
        s.updateKey = updateKey;
        std::unique_ptr<registry::FileStore> store = registry::FileStore::open(tree.settingsFolder());
        ASSERT_TRUE(app::saveSettings(s, *store));
    }

    // Starts the program and waits for the login screen to be drawn.
    void startProgram() {
        ASSERT_TRUE(x.ok()) << "Xvfb did not start";
        // The program gets its display through the environment, so it opens on this test's private
        // X server. A second call replaces the former Child, which lets a test start the program
        // again on the same settings folder.
        program = std::make_unique<e2e::Child>(tree.program(), tree.folder(), tree.environment(x.name()), tree.log());
        ASSERT_TRUE(program->started());
        // The window is looked up anew at each start, since clicks, keys and grabs all go to the
        // stored handle and the one from an earlier run is gone.
        const std::optional<Window> found = x.findWindow(e2e::windowTitle(), kStartMs);
        ASSERT_TRUE(found) << readText(tree.log());
        window = *found;
        const std::optional<Grab> shown = e2e::waitForDrawnScreen(x, window, kW, kH);
        ASSERT_TRUE(shown && shown->width == kW) << readText(tree.log());
    }

    void click(const Area& a) {
        // Areas are fractions of the window, so the centre is scaled by the window's size: an area
        // at x 0.25 with width 0.5 is clicked at half of kW.
        x.click(window, static_cast<int>((a.x + a.width / 2) * kW), static_cast<int>((a.y + a.height / 2) * kH));
    }
    // Clicks the area, then leaves the pointer where no button is, so none is drawn hovered.
    void clickAndLeave(const Area& a) {
        // A hovered button could be drawn in other colours, which would upset the comparisons of
        // mean colours in showsMainMenu.
        click(a);
        x.movePointer(window, kW / 2, kH - 10);
    }
    void typeInto(const Area& field, const std::string& text) {
        // The click gives the field the keyboard, so it has to come before the typing.
        click(field);
        x.type(window, text);
    }
    void logIn(const std::string& user, const std::string& password, bool remember) {
        typeInto(kUserName, user);
        typeInto(kPassword, password);
        if (remember) click(kRemember);
        // The login is clicked last, when both fields and the box are set, and this click sends
        // the request.
        clickAndLeave(kLogin);
    }

    Grab grab() {
        std::optional<Grab> g = x.grab(window);
        // A failed capture becomes an empty Grab, which suits screenshots; checks that depend on
        // the picture go through waitUntil instead.
        return g ? *g : Grab{};
    }

    // Waits until the window shows what `shows` looks for; the last grab.
    template <class Shows>
    std::optional<Grab> waitUntil(Shows shows, int timeoutMs = kStartMs) {
        std::optional<Grab> last;
        const bool seen = e2e::waitFor(
            [&] {
                last = x.grab(window);
                // The size is checked before the predicate runs, so predicates may index pixels
                // for a full window and compare two accepted grabs index by index. The caller gets
                // the very grab that passed, not a later one.
                return last && last->width == kW && last->height == kH && shows(*last);
            },
            timeoutMs);
        return seen ? last : std::nullopt;
    }

    // The main menu's picture with its buttons over it: enabled ones darken their places,
    // disabled ones cover them grey.
    bool showsMainMenu(const Grab& g) const {
        for (const MenuPlace& place : kMenu) {
            const Colour picture = meanOf(menuPicture.pixels, menuPicture.width, menuPicture.height, areaOf(place));
            const Colour shown = meanOf(g.pixels, g.width, g.height, areaOf(place));
            if (place.enabled) {
                // An enabled button lets 1 - 119/255, about 0.53, of the picture through. A
                // picture channel of 150 is thus expected near 80, and anything from 60 to 100
                // passes.
                const double k = 1.0 - 0x77 / 255.0;
                if (std::abs(shown.r - picture.r * k) > 20 || std::abs(shown.g - picture.g * k) > 20 ||
                    std::abs(shown.b - picture.b * k) > 20) {
                    return false;
                }
            } else if (std::abs(shown.r - shown.b) > 20 || std::abs(shown.g - shown.b) > 20 || shown.r > 110) {
                return false;
            }
        }
        // The title above the buttons stands as painted.
        const Area title{0.35f, 0.09f, 0.3f, 0.08f};
        // The title must match at full brightness, so a picture dimmed as a whole does not pass on
        // its button places alone.
        const Colour picture = meanOf(menuPicture.pixels, menuPicture.width, menuPicture.height, title);
        const Colour shown = meanOf(g.pixels, g.width, g.height, title);
        return std::abs(shown.r - picture.r) < 20 && std::abs(shown.g - picture.g) < 20 &&
               std::abs(shown.b - picture.b) < 20;
    }

    void SetUp() override {
        // The reference is decoded from the program's own data folder, so the menu check compares
        // the screen with the picture itself and needs no stored screenshot.
        const std::string jpeg = readText((e2e::dataFolder() / "pics" / "mainscreen.jpg").string());
        ASSERT_EQ(d3dx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()),
                                    menuPicture),
                  S_OK);
    }

    // Members are destroyed from the last to the first: the program goes before the service, the
    // service before the folder with its log and database, and the X session last. Keep this order
    // when adding members.
    e2e::XSession x;
    e2e::ProgramTree tree;
    testsupport::TempFolder work;
    std::unique_ptr<StandIn> service;
    std::unique_ptr<e2e::Child> program;
    Window window = 0;
    d3dx::ArgbImage menuPicture;
};

TEST_F(LoginEndToEnd, ANewPilotLogsInRemembersTheLoginAndReachesTheMenuAndItsScreens) {
    // The name that logs in below is not among these two, so reaching the menu shows that an
    // unknown pilot is taken in as a new one. The seeded pilots give the high scores other rows
    // beside the pilot's own.
    const fs::path seed = work.write("seed.txt", "pilot topgun1 password1 games=90 wins=40 points=800\n"
                                                 "pilot wingman2 password2 games=20 wins=2 points=200\n");
    startService({"--seed", seed.string()});
    prepareSettings();
    startProgram();
    // Kept as the reference for empty fields: the check of the remembered login at the end counts
    // bright pixels against this grab.
    const Grab empty = grab();
    saveScreenshot(empty, "e2e_login.png");

    logIn("newpilot", "secret12", true);
    const std::optional<Grab> menu = waitUntil([&](const Grab& g) { return showsMainMenu(g); });
    ASSERT_TRUE(menu) << readText(tree.log()) << service->logText();
    saveScreenshot(*menu, "e2e_main_menu.png");

    clickAndLeave(areaOf(kCredits));
    // The credits' night sky over the upper half, where the menu has its bright day.
    const std::optional<Grab> credits = waitUntil(
        [&](const Grab& g) {
            // Of this top quarter meanOf uses only the middle half each way. A sum below 150 means
            // under 50 per channel on average, and the number of colours keeps a plain dark window
            // from passing as the credits.
            const Colour sky = meanOf(g.pixels, g.width, g.height, {0.0f, 0.0f, 1.0f, 0.25f});
            return sky.r + sky.g + sky.b < 150 && g.distinctColours() >= 32;
        },
        30000);
    ASSERT_TRUE(credits) << readText(tree.log());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // some lines typed out
    saveScreenshot(grab(), "e2e_credits.png");
    // The menu has to be back before the next click, or that click would land on the credits
    // screen.
    x.pressKey(XK_Escape);
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return showsMainMenu(g); }, 30000));

    clickAndLeave(areaOf(kHighScores));
    // The pilot's own row in green once the table has come.
    const Area table{0.3f, 0.27f, 0.45f, 0.45f};
    const std::optional<Grab> scores = waitUntil(
        [&](const Grab& g) {
            // Strong green with little red and blue leaves out the white and grey of other text;
            // more than 20 such pixels are asked for, so a few stray ones do not count.
            return countIn(g, table, [](unsigned r, unsigned gr, unsigned b) { return gr > 180 && r < 90 && b < 90; }) >
                   20;
        },
        30000);
    ASSERT_TRUE(scores) << readText(tree.log()) << service->logText();
    saveScreenshot(*scores, "e2e_high_scores.png");
    x.pressKey(XK_Escape);
    ASSERT_TRUE(waitUntil([&](const Grab& g) { return showsMainMenu(g); }, 30000));

    // The pointer may stay on the button here, as the program ends and no further picture of this
    // run is compared.
    click(areaOf(kQuit));
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());

    // Read after the exit, when the program has finished with its settings. The password may
    // appear neither as text nor in hexadecimal; as a file without any password would pass that
    // too, the sealed value and the loading below must show that it was kept.
    const std::string file = readText((tree.settingsFolder() / registry::kSettingsFileName).string());
    EXPECT_EQ(file.find("secret12"), std::string::npos);
    EXPECT_EQ(file.find("7365637265743132"), std::string::npos) << "nor its bytes in hexadecimal";
    EXPECT_NE(file.find("\"MLP\"=sealed:"), std::string::npos);
    app::Settings saved;
    // Loading through the program's own settings code shows that the sealed value opens again to
    // the same password.
    ASSERT_TRUE(app::loadSettings(saved, *registry::FileStore::open(tree.settingsFolder())));
    EXPECT_TRUE(saved.logins[0].remember);
    EXPECT_EQ(saved.logins[0].userName, "newpilot");
    EXPECT_EQ(saved.logins[0].password, "secret12");
    EXPECT_FALSE(saved.firstUse);

    // The next start shows the remembered login: both fields hold text, the box its tick.
    startProgram();
    const std::optional<Grab> filled = waitUntil([&](const Grab& g) {
        // Comparing with the empty login takes out whatever is bright in the fields themselves; 30
        // more bright pixels in each can then only come from what has been added.
        return brightIn(g, kUserName) > brightIn(empty, kUserName) + 30 &&
               brightIn(g, kPassword) > brightIn(empty, kPassword) + 30;
    });
    ASSERT_TRUE(filled) << readText(tree.log());
    saveScreenshot(*filled, "e2e_login_remembered.png");
    // The limit on blue tells the amber from white, which has high red and green as well.
    EXPECT_GT(countIn(*filled, kRemember, [](unsigned r, unsigned g, unsigned b) { return r > 200 && g > 100 && b < 120; }),
              10)
        << "the amber tick";
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0));
}

TEST_F(LoginEndToEnd, AWrongPasswordShowsTheServicesTextInRed) {
    // The pilot must exist with another password, because an unknown name would be taken in as a
    // new pilot, as the first test shows.
    const fs::path seed = work.write("seed.txt", "pilot knownpilot rightpass1\n");
    startService({"--seed", seed.string()});
    prepareSettings();
    startProgram();
    logIn("knownpilot", "wrongpass1", false);
    const std::optional<Grab> refused = waitUntil([](const Grab& g) { return redIn(g, kStatus) > 40; }, 60000);
    ASSERT_TRUE(refused) << readText(tree.log());
    saveScreenshot(*refused, "e2e_login_wrong_password.png");
    // The menu must not show, and the program must still run, so the user can try again.
    EXPECT_FALSE(showsMainMenu(*refused));
    EXPECT_TRUE(program->running());
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0));
}

class LoginUpdateEndToEnd : public LoginEndToEnd {
protected:
    // A signing key of the test's own, the payload a script that notes its arguments, the
    // stand-in offering version 107 as that signed update (with a byte changed when tampered).
    void offerUpdate(bool tampered) {
        const fs::path key = work.path() / "update.key";
        // The tool writes the private key to the file and prints the public key, 64 characters
        // long. The length check catches a failed run, whose exit status run does not report.
        publicKey = run(std::string(QX_SIGN_UPDATE_PATH) + " --new-key " + key.string());
        ASSERT_EQ(publicKey.size(), 64u);
        const fs::path payload =
            work.write("payload.sh", "#!/bin/sh\nprintf '%s:[%s]' \"$#\" \"$1\" > \"" + marker().string() + "\"\n");
        const fs::path update = work.path() / "setup.bin";
        // Signing prints the public key of the key it used, so an equal text shows both that the
        // tool worked and that the update fits the key given to the program.
        ASSERT_EQ(run(std::string(QX_SIGN_UPDATE_PATH) + " " + payload.string() + " " + key.string() + " " +
                      update.string()),
                  publicKey);
        if (tampered) {
            std::string bytes = readText(update.string());
            // Flipping the lowest bit changes the byte whatever its value and leaves the file's
            // length alone, so only the content can give the change away.
            bytes[70] = static_cast<char>(bytes[70] ^ 0x01);
            // The stream is a temporary that closes at the end of this statement, so the changed
            // file is complete before the service is started with it.
            std::ofstream(update, std::ios::binary | std::ios::trunc) << bytes;
        }
        startService({"--latest-version", "107", "--update-file", update.string()});
        prepareSettings(publicKey);
    }
    // Nothing but the payload creates this file, so its existence means that the update was run.
    fs::path marker() const { return work.path() / "marker"; }
    std::string publicKey;
};

TEST_F(LoginUpdateEndToEnd, AVerifiedUpdateTakesThePlaceOfTheProgramWithASpaceAsItsArgument) {
    offerUpdate(false);
    startProgram();
    logIn("updater1", "secret12", false);
    // The program must end by itself with status 0 after the login, without a close request. The
    // marker is then waited for, since the payload may still be at work when the program has gone.
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0)) << readText(tree.log());
    EXPECT_TRUE(e2e::waitFor([&] { return fs::exists(marker()); }, 20000));
    EXPECT_EQ(readText(marker().string()), "1:[ ]");
}

TEST_F(LoginUpdateEndToEnd, ATamperedUpdateIsRefusedAndTheLoginStays) {
    offerUpdate(true);
    startProgram();
    logIn("updater1", "secret12", false);
    const std::optional<Grab> refused = waitUntil([](const Grab& g) { return redIn(g, kStatus) > 40; }, 60000);
    ASSERT_TRUE(refused) << readText(tree.log());
    // The download's progress is red too: the refusal is the text that stays.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // A fresh grab after the pause, as the one that ended the wait may show the progress of the
    // download.
    const Grab settled = grab();
    saveScreenshot(settled, "e2e_login_update_refused.png");
    EXPECT_GT(redIn(settled, kStatus), 40);
    EXPECT_TRUE(program->running());
    EXPECT_FALSE(fs::exists(marker()));
    // The log names the reason, so a download that failed in another way, which could also leave
    // red text, does not pass for a refused signature.
    EXPECT_NE(readText(tree.log()).find("failed its check"), std::string::npos) << readText(tree.log());
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0));
    // Checked again after the exit, because a good update runs its payload around the time the
    // program ends.
    EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(LoginEndToEnd, ASilentServiceTimesOutAfter15SecondsWhileTheScreenGoesOn) {
    startService({"--test-never-answer"});
    prepareSettings();
    startProgram();
    logIn("patient1", "secret12", false);
    // The clock starts once the login click has been sent, so the measured time is slightly
    // shorter than the program's own wait.
    const auto asked = std::chrono::steady_clock::now();
    // "Authenticating..." while the request waits.
    const std::optional<Grab> waiting = waitUntil([](const Grab& g) { return redIn(g, kStatus) > 40; }, 10000);
    ASSERT_TRUE(waiting) << readText(tree.log());
    saveScreenshot(*waiting, "e2e_login_waiting.png");
    // Then another red text in its place: the time-out.
    const auto differs = [&](const Grab& g) {
        int changed = 0;
        // The waiting text is red as well, so red alone would match at once; more than 200 changed
        // pixels show that another text has replaced it. Both grabs passed the size check in
        // waitUntil, so one index fits both.
        for (std::size_t i = 0; i < g.pixels.size(); ++i) changed += g.pixels[i] != waiting->pixels[i] ? 1 : 0;
        return redIn(g, kStatus) > 40 && changed > 200;
    };
    // The limit is 45 s, counted from the waiting text: the login's own 15 s and 30 s for a slow
    // machine.
    const std::optional<Grab> timedOut = waitUntil(differs, kTimeoutMs + 30000);
    ASSERT_TRUE(timedOut) << readText(tree.log());
    const auto waitedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
    saveScreenshot(*timedOut, "e2e_login_timed_out.png");
    std::printf("the login showed its time-out %lld ms after the click\n", static_cast<long long>(waitedMs));
    // Two seconds of slack cover the late start of the clock, so anything from 13000 ms passes.
    // This bound catches a login that gives up too early; the limit of the wait above catches one
    // that never does.
    EXPECT_GE(waitedMs, kTimeoutMs - 2000);
    EXPECT_TRUE(program->running());
    x.requestClose(window);
    EXPECT_EQ(program->waitExit(kExitMs), std::optional<int>(0));
}

}  // namespace

/*
 * Exercises the pilot statistics screen: the layout of the career values, medals and insignia, the
 * ranking fetched from a service, and the replacement of the pilot's avatar. PilotStatsTest writes
 * the pictures a load needs and drives the screen by frames on a manual clock, while ranking
 * requests run in real time. AvatarChangeTest adds a stored avatar and compares the shown texture
 * and the file on disk after each choice. AvatarFullScreenTest puts a real renderer host over a
 * recording backend to watch the display change to a window and back around the file dialog. Tests
 * that want a ranking call begin() before load().
 */
#include "screens/pilot_stats_screen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/process_flags.h"
#include "app/renderer_host.h"
#include "app/settings.h"
#include "platform/gfx/state_device.h"
#include "engine/image/qxi_format.h"
#include "net/service_requests.h"
#include "platform/d3dx/image_encode.h"
#include "platform/shell/picture_chooser.h"
#include "tests/screens/screens_fixture.h"
#include "tests/screens/service_stub.h"
#include "tests/service/service_fixture.h"

namespace {

using screens::PilotStatsScreen;
using screenstest::ServiceStub;
using screenstest::okReply;
using Outcome = shell::PictureChoice::Outcome;

constexpr const char* kPilot = "Ace";

// Keeps three states apart: no element, an element whose text is null, and an element with an
// empty text, which comes back as "".
std::string text(const gui::ScreenElement* element) {
    if (element == nullptr) return "<no element>";
    const char* t = element->getText();
    return t == nullptr ? "<none>" : t;
}

// The colour the element's quad was last drawn with.
std::uint32_t drawnColour(const gui::ScreenElement* element) { return element->vertices()[0].colour; }

// A file that cannot be opened gives an empty string and no error, so a vanished avatar fails the
// byte comparisons instead of stopping them.
std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the function returns.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

game::PilotStats pilotRecord() {
    game::PilotStats p;
    p.userName = kPilot;
    p.games = 40;
    p.wins = 10;
    p.winPercentage = 25.0f;
    p.lastPlaces = 3;
    p.lastPlacePercentage = 7.5f;
    p.kills = 12;
    // A value without a finite decimal form, to show the rounding to two places: it appears as
    // "33.33%".
    p.accuracy = 100.0f / 3.0f;
    // A whole number of hundredths of a percent, unlike accuracy above: 4567 is shown as "45.67%".
    p.bestAccuracy = 4567;
    p.points = 660;
    p.rank = 3;
    return p;
}

// A screen that counts its resamplings and can make them fail.
class WatchedStats : public PilotStatsScreen {
public:
    using PilotStatsScreen::PilotStatsScreen;
    Status resampleAvatar(image::Texture& source, std::unique_ptr<image::Texture>& out) override {
        // Counted before the forced failure, so resamples holds attempts and not successes. On
        // that failure out is left untouched.
        ++resamples;
        if (failResample) return E_OUTOFMEMORY;
        return PilotStatsScreen::resampleAvatar(source, out);
    }
    int resamples = 0;
    bool failResample = false;
};

// The pictures every load takes: the insignia, the 28 medals and the default avatar, and
// the pilot's settings folder with a scripted chooser.
class PilotStatsTest : public screenstest::ScreensFixture {
protected:
    // A load fails when one of these files is absent, so they have to exist before a test opens
    // its screen.
    PilotStatsTest() {
        writePicture("button.tga");
        writePicture(PilotStatsScreen::kInsigniaPicture);
        for (const std::string& name : PilotStatsScreen::medalPictureNames()) writePicture(name);
        writePicture("avatarDefault.tga");
    }

    screens::PilotStatsOptions options() { return {settings.path(), &chooser}; }

    // Does not call begin(), so the default address is just a placeholder. Tests that need a
    // ranking request build the screen themselves with the port of their stub or service.
    std::unique_ptr<WatchedStats> open(const screens::ServiceAddress& service = {"127.0.0.1", 1}) {
        auto screen = std::make_unique<WatchedStats>(service, pilot, options());
        EXPECT_EQ(screen->load(), S_OK);
        return screen;
    }

    void frame(PilotStatsScreen& screen, std::uint32_t stepMs = 20) {
        // The clock moves first so that the whole frame sees the new time, and render() comes last
        // so that the vertices read by drawnColour() belong to this frame.
        sys::advanceManualClock(stepMs);
        screen.poll();
        screen.keys();
        screen.update();
        screen.render();
    }

    // Frames with the clock standing until the request has been read.
    void settle(PilotStatsScreen& screen) {
        // The limit is measured on the steady clock because the request advances in real time,
        // while the frames below leave the manual clock where it is.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen.requestInFlight() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame(screen, 0);
        }
        // A failure here returns from settle() but not from the test that called it, so the checks
        // after the call still run.
        ASSERT_FALSE(screen.requestInFlight()) << "the request did not end";
    }

    // The screen receives this record when it is constructed, so a test changes rank or medals
    // before it calls open().
    game::PilotStats pilot = pilotRecord();
    testsupport::TempFolder settings;
    shell::ScriptedPictureChooser chooser;
};

TEST_F(PilotStatsTest, LoadLaysOutTheCareerAndReleaseClearsIt) {
    WatchedStats screen({"127.0.0.1", 1}, pilot, options());
    EXPECT_EQ(screen.backgroundFile(), ".\\pilotstatsscreen.jpg");
    EXPECT_EQ(screen.rankingText(), "...");
    ASSERT_EQ(screen.load(), S_OK);
    // The title exists with an empty text, whereas the OK button below has no text at all; text()
    // and getText() tell the two apart.
    EXPECT_EQ(text(screen.titleLabel()), "");
    EXPECT_EQ(screen.backButton(), nullptr);
    ASSERT_NE(screen.okButton(), nullptr);
    EXPECT_EQ(screen.okButton()->getText(), nullptr);
    EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.43f);
    EXPECT_FLOAT_EQ(screen.okButton()->y(), 0.766f);
    EXPECT_FLOAT_EQ(screen.okButton()->width(), 0.14f);
    EXPECT_FLOAT_EQ(screen.okButton()->height(), 0.042f);

    EXPECT_EQ(text(screen.nameLabel()), kPilot);
    EXPECT_EQ(screen.nameLabel()->textColour(), 0xFF00FF00u);
    EXPECT_EQ(screen.nameLabel()->shadowColour(), 0xFF000000u);
    EXPECT_EQ(text(screen.changeLabel()), "Click to change avatar");
    ASSERT_NE(screen.avatarPicture(), nullptr) << "the default avatar, without one of the pilot's own";
    EXPECT_EQ(screen.avatarButton()->texture(), screen.avatarPicture());
    EXPECT_EQ(screen.avatarButton()->getText(), nullptr);
    EXPECT_FLOAT_EQ(screen.avatarButton()->x(), 0.045f);
    EXPECT_FLOAT_EQ(screen.avatarButton()->height(), 0.088f);

    // In row order, with the ranking still at its dots since no request was made. Rank 3 appears
    // as its title, and wins and last places carry their percentage in brackets. The loop indexes
    // this list without a check, so a larger kValueCount needs a further entry here.
    const std::vector<std::string> shown{"...", "Squadron Leader", "660", "40", "10  (25.00%)", "3  (7.50%)",
                                         "12", "33.33%", "45.67%"};
    for (int i = 0; i < PilotStatsScreen::kValueCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(screen.valueLabel(i)), shown[static_cast<std::size_t>(i)]);
        // Rows are 0.025 apart: row 0 stands at 0.506 and row 8 at 0.706.
        EXPECT_FLOAT_EQ(screen.valueLabel(i)->y(), 0.506f + 0.025f * static_cast<float>(i));
        EXPECT_EQ(screen.valueLabel(i)->horizontalAlign(), gui::align::Left);
    }
    EXPECT_EQ(screen.statusLabel()->textColour(), 0xFFFF0000u);
    EXPECT_EQ(screen.statusLabel()->shadowColour(), 0u);

    // The first and last medal of each row, and the insignia row.
    struct Place {
        int medal;
        float x;
        float y;
    };
    // Medals 0 to 19 stand in four rows of five and 20 to 27 in one row of eight. Columns are
    // 0.044 apart, so medal 4 is at 0.54 + 4 * 0.044 = 0.716 and medal 27, the eighth in its row,
    // at 0.54 + 7 * 0.044 = 0.848.
    for (const Place& p : {Place{0, 0.54f, 0.408f}, Place{4, 0.716f, 0.408f}, Place{5, 0.54f, 0.475f},
                           Place{14, 0.716f, 0.542f}, Place{15, 0.54f, 0.608f}, Place{20, 0.54f, 0.676f},
                           Place{27, 0.848f, 0.676f}}) {
        SCOPED_TRACE(p.medal);
        const gui::ScreenElement* m = screen.medalElement(p.medal);
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->x(), p.x);
        EXPECT_FLOAT_EQ(m->y(), p.y);
        EXPECT_FLOAT_EQ(m->width(), 0.042f);
        EXPECT_FLOAT_EQ(m->height(), 0.056f);
        EXPECT_EQ(m->texture(), screen.medalPicture(p.medal));
    }
    // Ties the index order to the file names at both ends and at 19, the last medal of the rows of
    // five. The medals array of the pilot record is indexed the same way.
    EXPECT_EQ(PilotStatsScreen::medalPictureNames()[0], "medalExp1.tga");
    EXPECT_EQ(PilotStatsScreen::medalPictureNames()[19], "medalVal5.tga");
    EXPECT_EQ(PilotStatsScreen::medalPictureNames()[27], "medalAircraft8.tga");
    EXPECT_NE(screen.medalPicture(0), screen.medalPicture(27));
    EXPECT_FLOAT_EQ(screen.insigniaElement(9)->x(), 0.54f + 0.037f * 9);
    EXPECT_FLOAT_EQ(screen.insigniaElement(9)->y(), 0.34f);
    EXPECT_EQ(screen.insigniaElement(9)->texture(), screen.insigniaPicture());
    // The last medal is 27; one past it gives null and not a neighbouring element.
    EXPECT_EQ(screen.medalElement(28), nullptr);

    // After release() the accessors return null instead of pointers to destroyed elements, which
    // is also how other tests see whether the screen is loaded.
    screen.release();
    EXPECT_EQ(screen.avatarPicture(), nullptr);
    EXPECT_EQ(screen.avatarButton(), nullptr);
    EXPECT_EQ(screen.medalPicture(0), nullptr);
    EXPECT_EQ(screen.medalElement(0), nullptr);
    EXPECT_EQ(screen.insigniaElement(0), nullptr);
    EXPECT_EQ(screen.valueLabel(0), nullptr);
    EXPECT_EQ(screen.statusLabel(), nullptr);
}

TEST_F(PilotStatsTest, AMissingPictureFailsTheLoad) {
    std::filesystem::remove(start.path() / "pics" / "medalVal3.tga");
    WatchedStats screen({"127.0.0.1", 1}, pilot, options());
    EXPECT_EQ(screen.load(), STATUS_FILE_NOT_FOUND);
    // The medal picture is put back, so the default avatar is the one picture still absent and the
    // second failure can be laid to it. The same screen object is loaded again after its failed
    // load.
    std::filesystem::remove(start.path() / "pics" / "avatarDefault.tga");
    writePicture("medalVal3.tga");
    EXPECT_EQ(screen.load(), STATUS_FILE_NOT_FOUND) << "no avatar of the pilot's own and no default";
}

struct TintCase {
    const char* name;
    std::int32_t rank;
    std::vector<int> medalsWon;
};
void PrintTo(const TintCase& c, std::ostream* out) { *out << c.name; }

class PilotStatsTintTest : public PilotStatsTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(PilotStatsTintTest, InsigniaUpToTheRankAndTheMedalsWonAreBright) {
    pilot.rank = GetParam().rank;
    pilot.medals = {};
    // Marks the medals before open(), so the screen is built from the finished record.
    for (const int m : GetParam().medalsWon) pilot.medals[static_cast<std::size_t>(m)] = 1;
    auto screen = open();
    screen->render();
    for (int r = 0; r < game::kRankCount; ++r) {
        // Three shades: grey below the pilot's rank, white for the rank itself and dark above it.
        // With rank 4, insignia 0 to 3 are grey, 4 is white and those from 5 on are dark; with
        // rank 0 none is grey.
        const std::uint32_t expected = r < pilot.rank ? 0xFFBBBBBBu : r == pilot.rank ? 0xFFFFFFFFu : 0xFF333333u;
        EXPECT_EQ(drawnColour(screen->insigniaElement(r)), expected) << "insignia " << r;
    }
    for (int k = 0; k < game::kMedalCount; ++k) {
        const bool won = pilot.medals[static_cast<std::size_t>(k)] != 0;
        EXPECT_EQ(drawnColour(screen->medalElement(k)), won ? 0xFFFFFFFFu : 0xFF444444u) << "medal " << k;
    }
    // The mouse is not over the avatar here, so its quad keeps plain white; the hovered case is
    // checked on its own below.
    EXPECT_EQ(drawnColour(screen->avatarButton()), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Ranks, PilotStatsTintTest,
                         ::testing::Values(TintCase{"Rank0NoMedals", 0, {}},
                                           TintCase{"Rank9FirstAndLastMedal", 9, {0, 27}},
                                           TintCase{"Rank4", 4, {13}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PilotStatsTest, TheHoveredAvatarIsDrawnOnceMoreWithTheButtonFaceAndKeepsItsPicture) {
    auto screen = open();
    const gui::Button* avatar = screen->avatarButton();
    // Element positions are fractions of the screen and the mouse works in pixels, so a point 0.01
    // inside the avatar's upper left corner is scaled by the screen size.
    input->setMousePosition(static_cast<int>((avatar->x() + 0.01f) * screenstest::kW),
                            static_cast<int>((avatar->y() + 0.01f) * screenstest::kH));
    frame(*screen);
    // The vertices keep just the colour of the latest draw. Green therefore shows that the button
    // face came after the picture, and the texture check below that this second draw did not
    // replace the avatar.
    EXPECT_EQ(drawnColour(avatar), 0xFF00FF00u) << "drawn last as a hovered button";
    EXPECT_EQ(avatar->texture(), screen->avatarPicture());
}

struct ReplyCase {
    const char* name;
    std::string reply;
    std::string ranking;
};
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }

class PilotStatsReplyTest : public PilotStatsTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PilotStatsReplyTest, TheRankingIsEverythingBehindTheFirstLineFeed) {
    auto screen = open();
    // Hands the reply straight to the parser, so these cases need neither a service nor a request.
    // The value label must follow at once, without a further frame.
    screen->parseStatsReply(GetParam().reply);
    EXPECT_EQ(screen->rankingText(), GetParam().ranking);
    EXPECT_EQ(text(screen->valueLabel(0)), GetParam().ranking);
}

// Without a line feed the dots stay, as "157" shows. One hundred nines are cut to 63 characters.
// The row with a NUL passes its length of 7 explicitly, since a string built from the bare literal
// would end at the NUL and never carry the "xx" that must be dropped.
INSTANTIATE_TEST_SUITE_P(
    Replies, PilotStatsReplyTest,
    ::testing::Values(ReplyCase{"Place", "1\n57", "57"}, ReplyCase{"NoLineFeed", "157", "..."},
                      ReplyCase{"FurtherLinesKept", "1\n57\nof 900", "57\nof 900"},
                      ReplyCase{"CutAt63", "1\n" + std::string(100, '9'), std::string(63, '9')},
                      ReplyCase{"EndsAtNul", std::string("1\n57\0xx", 7), "57"},
                      ReplyCase{"Empty", "", "..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PilotStatsTest, BeginAsksForThePilotsRankingAndItSurvivesAReset) {
    ServiceStub stub([](const std::string&) { return okReply("1\n57"); });
    ASSERT_TRUE(stub.ready());
    WatchedStats screen({"127.0.0.1", stub.serverPort()}, pilot, options());
    // begin() comes before load(), and the request is in flight as soon as the load returns,
    // before the first frame.
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    ASSERT_TRUE(screen.requestInFlight());
    frame(screen);
    settle(screen);
    EXPECT_EQ(stub.paths(), std::vector<std::string>{net::pilotRankingUrl(kPilot).value()});
    EXPECT_EQ(text(screen.valueLabel(0)), "57");
    EXPECT_EQ(text(screen.statusLabel()), "Retrieving data...complete");
    // Calls the screen's own reset(), which must leave the labels filled from the ranking already
    // received. In the cancelling test below the same spelling acts on a unique_ptr and destroys
    // the screen.
    screen.reset();
    EXPECT_EQ(text(screen.valueLabel(0)), "57");
    EXPECT_EQ(text(screen.statusLabel()), "Retrieving data...complete");
    EXPECT_EQ(stub.paths().size(), 1u) << "a reset does not ask again";
}

struct FailedReplyCase {
    const char* name;
    std::string reply;
    std::string status;
};
void PrintTo(const FailedReplyCase& c, std::ostream* out) { *out << c.name; }

class PilotStatsFailedReplyTest : public PilotStatsTest, public ::testing::WithParamInterface<FailedReplyCase> {};

TEST_P(PilotStatsFailedReplyTest, ARankingThatDoesNotComeLeavesTheDotsAndSaysWhyInTheStatus) {
    ServiceStub stub([reply = GetParam().reply](const std::string&) { return reply; });
    ASSERT_TRUE(stub.ready());
    WatchedStats screen({"127.0.0.1", stub.serverPort()}, pilot, options());
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    // One frame runs before settle(), whose loop would draw none if the request had already been
    // read.
    frame(screen);
    settle(screen);
    EXPECT_EQ(text(screen.valueLabel(0)), "...");
    EXPECT_EQ(text(screen.statusLabel()), GetParam().status);
}

// A reply starting with 0 is a refusal, and the text behind the 0 becomes the status. The second
// reply starts with 1 and counts as a success, but its line feed at position 4100 is not read, so
// the status says complete while the ranking keeps its dots.
INSTANTIATE_TEST_SUITE_P(
    Replies, PilotStatsFailedReplyTest,
    ::testing::Values(FailedReplyCase{"ServiceRefuses", okReply("0Unknown pilot."), "Unknown pilot."},
                      // The line feed stands past the 4095 bytes the screen reads.
                      FailedReplyCase{"LineFeedPastWhatIsRead", okReply(std::string(4100, '1') + "\n57"),
                                      "Retrieving data...complete"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PilotStatsTest, ARankingRequestStillWaitingIsCancelledAndJoinedWhenTheScreenGoes) {
    // A separate process that accepts the request and leaves it open, so the screen goes away
    // while its request is still waiting.
    servicetest::ServiceProcess service(settings.path(), {"--test-never-answer"});
    ASSERT_TRUE(service.start());
    auto screen = std::make_unique<WatchedStats>(screens::ServiceAddress{"127.0.0.1", service.port()}, pilot, options());
    screen->begin();
    ASSERT_EQ(screen->load(), S_OK);
    // Twenty frames with 10 ms of real sleep give the request at least 200 ms to get under way.
    // The status below must still lack "complete" after them.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frame(*screen);
    }
    ASSERT_TRUE(screen->requestInFlight());
    EXPECT_EQ(text(screen->statusLabel()), "Retrieving data...");
    const auto before = std::chrono::steady_clock::now();
    // Destroys the screen, which has to end the request and join its thread before it returns. The
    // time around this statement is what the test measures.
    screen.reset();
    // The request is cancelled, not waited out to its 12 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::milliseconds(PilotStatsScreen::kRequestTimeoutMs));
    // The service is still alive, so the request ended through the cancellation and not because
    // the other side went away.
    EXPECT_TRUE(service.running());
}

TEST_F(PilotStatsTest, OkAndEscapeCloseTheScreenWithTheClick) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "OK");
        auto screen = open();
        if (escape) {
            keys->setKey(screenstest::kEscape, true);
        } else {
            clickOn(*screen->okButton());
        }
        frame(*screen);
        EXPECT_TRUE(screen->isDone());
        EXPECT_TRUE(clicked());
        // The click on OK must not reach the avatar as well, which would have opened the chooser.
        EXPECT_TRUE(chooser.asked.empty());
        // The input devices and the click sound are shared by both passes. A button still down or
        // a sound still playing after the OK pass would blur what the Escape pass proves.
        keys->setKey(screenstest::kEscape, false);
        keys->setMouseButton(0, false);
        app::startupData().clickSound->stopSoundBuffer();
    }
}

// ---- The avatar change ----------------------------------------------------------

constexpr std::uint32_t kOldColour = 0xFF112233u;
// Differs from kOldColour, so a single pixel tells which of the two avatars is shown or stored.
constexpr std::uint32_t kNewColour = 0xFF60A040u;

// A PNG that is nothing but its signature and a header chunk claiming the size.
std::vector<std::uint8_t> pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    // The eight bytes of the PNG signature, then the chunk length 13 and the type IHDR. The 13
    // bytes are four each for width and height and the five single bytes appended last.
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t v : {width, height}) {
        // PNG stores numbers with the highest byte first, so 100000 becomes 00 01 86 A0.
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    // Bit depth 8, colour type 6 (RGB with alpha) and zero for compression, filter and interlace.
    // Neither the chunk's checksum nor any picture data follows.
    for (const std::uint8_t rest : {8, 6, 0, 0, 0}) b.push_back(rest);
    return b;
}

// The pilot has an avatar of their own already; the screen shows it.
class AvatarChangeTest : public PilotStatsTest {
protected:
    // The file is written before any screen loads, so open() finds it instead of the default. Its
    // bytes are read back as the reference that refused changes are compared with.
    AvatarChangeTest() {
        writeBytes(avatarFile(), image::encodeQxi(d3dx::ArgbImage(64, 64, kOldColour)));
        oldBytes = readBytes(avatarFile());
    }
    std::filesystem::path avatarFile() const { return settings.path() / "avatar.qxi"; }
    std::filesystem::path picture(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        // Chosen pictures lie in a folder of their own, away from the settings folder whose
        // contents and access rights the tests examine and change.
        const auto file = picked.path() / name;
        writeBytes(file, bytes);
        return file;
    }
    // The avatar as the screen shows it: its first pixel.
    static std::uint32_t shownColour(const PilotStatsScreen& screen) {
        image::Texture* t = screen.avatarPicture();
        // 0 stands for no texture or a failed lock. It equals neither test colour, so such a
        // failure cannot pass for an avatar. The pixel is read between lock and unlock.
        if (t == nullptr || t->lockTexture() != S_OK) return 0;
        const std::uint32_t p = t->getPixel(0, 0);
        (void)t->unlockTexture();
        return p;
    }
    // What "avatar.qxi" holds now.
    d3dx::ArgbImage storedAvatar() const {
        // The span below points into this string, so it has to stay a named local until the
        // decoding is done.
        const std::string bytes = readBytes(avatarFile());
        d3dx::ArgbImage image;
        EXPECT_EQ(image::decodeQxi(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
                  S_OK);
        return image;
    }

    testsupport::TempFolder picked;
    std::string oldBytes;
};

TEST_F(AvatarChangeTest, AClickOnTheAvatarOpensTheChooserWithTheFiltersAndAPictureReplacesIt) {
    auto screen = open();
    EXPECT_EQ(shownColour(*screen), kOldColour) << "the pilot's own avatar, not the default";
    // 1024 is the largest side the screen takes; the refusal cases use 1025 for the first one too
    // large. A single colour survives the scaling unchanged, so the result can be compared
    // exactly.
    chooser.answerPath(picture("me.png", d3dx::encodePng(d3dx::ArgbImage(1024, 1024, kNewColour))).string());
    // Goes through a real click and a frame to cover the way from the mouse to the chooser. Most
    // later tests call pickAvatar() directly.
    clickOn(*screen->avatarButton());
    frame(*screen);
    EXPECT_TRUE(clicked());
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Pick an avatar...");
    std::vector<std::string> labels;
    for (const shell::FileFilter& f : chooser.asked[0].filters) labels.push_back(f.label + " " + f.patterns.at(0));
    EXPECT_EQ(labels, (std::vector<std::string>{"All Files (*.*) *.*", "BMP Files (.bmp) *.bmp",
                                                "TGA Files (.tga) *.tga", "JPG Files (.jpg) *.jpg",
                                                "JPEG Files (.jpeg) *.jpeg"}));

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(screen->resamples, 1) << "1024 x 1024 is taken and scaled";
    ASSERT_NE(screen->avatarPicture(), nullptr);
    EXPECT_EQ(screen->avatarPicture()->textureWidth(), 64);
    EXPECT_EQ(screen->avatarPicture()->textureHeight(), 64);
    EXPECT_EQ(shownColour(*screen), kNewColour);
    // The button must be given the new texture too; the one it showed before has been replaced.
    EXPECT_EQ(screen->avatarButton()->texture(), screen->avatarPicture());
    const d3dx::ArgbImage stored = storedAvatar();
    EXPECT_EQ(stored.width, 64);
    EXPECT_EQ(stored.height, 64);
    EXPECT_EQ(stored.at(32, 32), kNewColour);
    // The temporary name used while saving must not be left behind after a successful change.
    EXPECT_FALSE(std::filesystem::exists(settings.path() / "avatar.qxi.tmp"));

    // After the button is let go another frame must not ask again, as it would if the screen still
    // held the press that opened the dialog.
    keys->setMouseButton(0, false);
    frame(*screen);
    EXPECT_EQ(chooser.asked.size(), 1u) << "the click is not seen again after the dialog";
}

TEST_F(AvatarChangeTest, APictureOf64By64IsKeptPixelForPixelWithoutResampling) {
    d3dx::ArgbImage source(64, 64);
    // Red is four times x, green four times y and blue x ^ y, so any shift or blending would show.
    // For x = 5 and y = 3 the pixel is 0xFF140C06: red 20, green 12, blue 6.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) source.at(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 4 << 16 | y * 4 << 8 | (x ^ y));
    auto screen = open();
    chooser.answerPath(picture("exact.bmp", d3dx::encodeBmp(source, 32)).string());
    screen->pickAvatar();
    EXPECT_EQ(screen->resamples, 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(storedAvatar().pixels, source.pixels);
}

// Chooses which later step is made to fail. With None the picked file itself is the reason for the
// refusal.
enum class Setup { None, FolderUnwritable, ResampleFails };

struct RefusalCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;  // null: the file does not exist
    Setup setup;
    std::string box;
    window::BoxIcon icon;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class AvatarRefusalTest : public AvatarChangeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AvatarRefusalTest, TheOldAvatarStaysByteForByteWithTheReasonInABox) {
    const RefusalCase& c = GetParam();
    auto screen = open();
    // Kept as a pointer: the comparison below requires the very same texture, not a new one loaded
    // from the same file.
    image::Texture* before = screen->avatarPicture();
    // Set after open(), though the stored 64 x 64 avatar needs no scaling in any case.
    screen->failResample = c.setup == Setup::ResampleFails;
    if (c.setup == Setup::FolderUnwritable) {
        // Root writes into a read-only folder all the same; a folder where the temporary
        // file would go stops every user.
        std::filesystem::create_directory(settings.path() / "avatar.qxi.tmp");
        ASSERT_EQ(chmod(settings.path().c_str(), 0500), 0);
    }
    // Without a generator the path names a file that was never written.
    const auto file = c.file ? picture("picked.png", c.file()) : picked.path() / "gone.png";
    chooser.answerPath(file.string());
    screen->pickAvatar();
    (void)chmod(settings.path().c_str(), 0700);
    // The folder's rights were restored just above, before the first check that can leave the
    // test, so the temporary folder can still be removed after a failure.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.box);
    EXPECT_EQ(boxes.shown()[0].caption, "");
    EXPECT_EQ(boxes.shown()[0].buttons, window::BoxButtons::Ok);
    EXPECT_EQ(boxes.shown()[0].icon, c.icon);
    // Compares the whole file, so even writing the same picture out anew with other bytes would be
    // noticed.
    EXPECT_EQ(readBytes(avatarFile()), oldBytes);
    EXPECT_EQ(screen->avatarPicture(), before);
    EXPECT_EQ(screen->avatarButton()->texture(), before);
    EXPECT_EQ(shownColour(*screen), kOldColour);
}

// The cases follow the steps of a change. 1025 x 10 exceeds the limit in one direction alone; 100
// x 80 passes the size check but needs scaling, so it can fail there or, once scaled, at the save.
// A picture that is too large gets an information icon, the real failures a stop icon.
INSTANTIATE_TEST_SUITE_P(
    Refusals, AvatarRefusalTest,
    ::testing::Values(
        RefusalCase{"TooWide", [] { return d3dx::encodePng(d3dx::ArgbImage(1025, 10, kNewColour)); }, Setup::None,
                    PilotStatsScreen::kTooLargeText, window::BoxIcon::Information},
        // Only its header: a decoder would refuse it as cut short, so the box shows the
        // header refused it first.
        RefusalCase{"HeaderClaimsAHugePicture", [] { return pngHeaderOnly(100000, 100000); }, Setup::None,
                    PilotStatsScreen::kTooLargeText, window::BoxIcon::Information},
        RefusalCase{"NotAPicture", [] { return std::vector<std::uint8_t>{'n', 'o', 'p', 'e', 0, 0, 0}; },
                    Setup::None, PilotStatsScreen::kLoadFailedText, window::BoxIcon::Stop},
        RefusalCase{"Missing", nullptr, Setup::None, PilotStatsScreen::kLoadFailedText, window::BoxIcon::Stop},
        RefusalCase{"ResampleFails", [] { return d3dx::encodePng(d3dx::ArgbImage(100, 80, kNewColour)); },
                    Setup::ResampleFails, PilotStatsScreen::kResizeFailedText, window::BoxIcon::Stop},
        RefusalCase{"SaveFails", [] { return d3dx::encodePng(d3dx::ArgbImage(100, 80, kNewColour)); },
                    Setup::FolderUnwritable, PilotStatsScreen::kSaveFailedText, window::BoxIcon::Stop}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AvatarChangeTest, CancellingChangesNothingAndNoChooserSaysSo) {
    auto screen = open();
    image::Texture* before = screen->avatarPicture();
    screen->pickAvatar();  // nothing queued: the dialog is closed
    EXPECT_TRUE(boxes.shown().empty());
    // A missing chooser is a different outcome from a cancelled dialog: its message is shown to
    // the user, while the cancel above stayed silent.
    chooser.answer({Outcome::NoChooser, {}, shell::kNoChooserMessage});
    screen->pickAvatar();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, shell::kNoChooserMessage);
    EXPECT_EQ(boxes.shown()[0].icon, window::BoxIcon::Information);
    EXPECT_EQ(readBytes(avatarFile()), oldBytes);
    EXPECT_EQ(screen->avatarPicture(), before);
}

// ---- Around the chooser in full screen ------------------------------------------

// What the display was while the chooser was open.
struct DisplayDuringDialog {
    // The defaults are all false or empty, so if the chooser never opened, the checks for a
    // windowed display fail.
    bool deviceWindowed = false;
    bool settingsWindowed = false;
    std::uint32_t style = 0;
    window::Rect frame;
    bool screenLoaded = false;
};

// The program's graphics host on the recording backend with an adapter that offers
// 1024 x 768 full screen, the 1920 x 1080 screen of the fixture's window, and the
// display starting full screen.
class AvatarFullScreenTest : public AvatarChangeTest {
protected:
    AvatarFullScreenTest()
        : host(window, [this] { return makeSystem(); }, [](render::Renderer&) {}) {
        // makeSystem() copies adapter each time it runs, so the modes have to be filled in before
        // host.create().
        adapter.desktop = {1024, 768, 60, gfx::Format::X8R8G8B8};
        adapter.modes = {{800, 600, 60, gfx::Format::X8R8G8B8}, {1024, 768, 60, gfx::Format::X8R8G8B8}};
        // The screen reaches the display through these globals, so both must point at the host
        // under test and not at the fixture's own renderer.
        app::services().graphics = &host;
        app::screenEnvironment().renderer = [this] { return host.renderer(); };
        app::RendererHost::Step step = app::RendererHost::Step::None;
        EXPECT_EQ(host.create(step), S_OK);
        app::Settings& s = app::globalSettings();
        // The host exists first and is then turned to full screen, with mode 1 being the 1024 x
        // 768 entry above. Settings and window style are changed before recreate(), so that the
        // new device is made to match them.
        s.windowed = false;
        s.displayModeIndex = 1;
        window.applyStyle(window::kFullScreenStyle);
        host.recreate();
        EXPECT_FALSE(deviceWindowed());
        // Runs while the scripted dialog is open, the one moment at which the windowed state can
        // be seen. The failure is armed here and not earlier, so the change to a window still
        // works and the way back to full screen does not.
        chooser.whileOpen = [this] {
            during = DisplayDuringDialog{deviceWindowed(), app::globalSettings().windowed, window.style,
                                         window.outerRect(), screenUnderTest && screenUnderTest->avatarButton()};
            if (failFullScreenAfterDialog) failFullScreen = true;
        };
    }
    ~AvatarFullScreenTest() override {
        // The globals are turned away from the host before it is destroyed, so nothing can reach
        // it through them afterwards.
        app::services().graphics = nullptr;
        app::screenEnvironment().renderer = [this] { return &renderer; };
        host.destroy();
    }

    std::unique_ptr<gfx::GraphicsSystem> makeSystem() {
        auto system = std::make_unique<gfx::RecordingSystem>(std::vector<gfx::RecordingSystem::Adapter>{adapter});
        // With all three kinds of vertex processing failing, no full-screen device can be made.
        // The windowed setting is read at each call, so a windowed device still succeeds while
        // failFullScreen is on.
        if (failFullScreen && !app::globalSettings().windowed) {
            system->failingBehaviours = {gfx::behaviour::MixedVertexProcessing, gfx::behaviour::SoftwareVertexProcessing,
                                         gfx::behaviour::HardwareVertexProcessing};
        }
        return system;
    }
    bool deviceWindowed() const {
        // A null device, or one that is not a StateDevice, reads as not windowed.
        const auto* device = dynamic_cast<const gfx::StateDevice*>(host.renderer()->device());
        return device != nullptr && device->presentParameters().windowed;
    }

    gfx::RecordingSystem::Adapter adapter;
    app::RendererHost host;
    DisplayDuringDialog during;
    // Not owned. A test sets it when it wants screenLoaded recorded; while it is null,
    // screenLoaded stays false.
    WatchedStats* screenUnderTest = nullptr;
    bool failFullScreen = false;
    bool failFullScreenAfterDialog = false;
};

// 1/12 of the 1920 x 1080 screen in from its corner, 5/6 of its size.
const window::Rect kDialogWindow{160, 90, 1600, 900};

struct DialogCase {
    const char* name;
    bool choose;
};
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class AvatarFullScreenDialogTest : public AvatarFullScreenTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(AvatarFullScreenDialogTest, TheChooserShowsBesideAWindowAndFullScreenComesBack) {
    auto screen = open();
    screenUnderTest = screen.get();
    // With nothing queued the chooser behaves as if the user had closed it.
    if (GetParam().choose) {
        chooser.answerPath(picture("me.png", d3dx::encodePng(d3dx::ArgbImage(70, 70, kNewColour))).string());
    }
    screen->pickAvatar();
    ASSERT_EQ(chooser.asked.size(), 1u);
    // These values were captured by whileOpen and describe the display during the dialog; the
    // checks further down read the state after pickAvatar() has returned.
    EXPECT_TRUE(during.deviceWindowed);
    EXPECT_TRUE(during.settingsWindowed);
    EXPECT_EQ(during.style, app::windowedStyle());
    EXPECT_EQ(during.frame, kDialogWindow);
    EXPECT_TRUE(during.screenLoaded) << "the screen is loaded again on the windowed device";

    EXPECT_FALSE(deviceWindowed());
    EXPECT_FALSE(app::globalSettings().windowed);
    EXPECT_EQ(window.style, window::kFullScreenStyle);
    EXPECT_TRUE(app::loopFlags().appActive);
    ASSERT_NE(screen->avatarButton(), nullptr) << "and loaded again on the full-screen device";
    // The device has been rebuilt since the dialog, so the colour also shows that the right avatar
    // is on the screen after the second load.
    EXPECT_EQ(shownColour(*screen), GetParam().choose ? kNewColour : kOldColour);
    // The file may differ from the old one exactly when a picture was chosen, so both cases fit
    // into one comparison.
    EXPECT_EQ(readBytes(avatarFile()) == oldBytes, !GetParam().choose);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AvatarFullScreenDialogTest,
                         ::testing::Values(DialogCase{"Cancelled", false}, DialogCase{"PictureChosen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AvatarFullScreenTest, AFullScreenThatCannotBeMadeAgainLeavesTheDisplayWindowed) {
    auto screen = open();
    // Armed after open(), and it takes effect when the dialog opens, so the screen itself is
    // loaded in full screen as usual.
    failFullScreenAfterDialog = true;
    screen->pickAvatar();
    EXPECT_TRUE(deviceWindowed());
    EXPECT_TRUE(app::globalSettings().windowed);
    EXPECT_EQ(window.style, app::windowedStyle());
    EXPECT_EQ(window.outerRect(), kDialogWindow);
    EXPECT_TRUE(app::loopFlags().appActive);
    // Losing full screen must not end the program: it stays active in the dialog's window with its
    // screen loaded.
    EXPECT_FALSE(app::loopFlags().quitRequested);
    EXPECT_NE(screen->avatarButton(), nullptr);
}

TEST_F(AvatarChangeTest, AWindowedDisplayIsNotRebuiltForTheChooser) {
    auto screen = open();
    image::Texture* before = screen->avatarPicture();
    // The count is taken after open() and compared with itself, so rebuilds made during the set-up
    // do not matter. The dialog is cancelled, which is why the texture must stay the same one too.
    const int rebuilds = graphics.recreates;
    screen->pickAvatar();
    EXPECT_EQ(graphics.recreates, rebuilds);
    EXPECT_EQ(screen->avatarPicture(), before);
}

}  // namespace

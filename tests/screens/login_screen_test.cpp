#include "screens/login_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "tests/screens/login_fixture.h"

namespace {

using logintest::actionOf;
using logintest::kPassword;
using logintest::kUser;
using logintest::LoginFixture;
using logintest::ServicePlan;
using logintest::StandInMenuLogin;
using screens::LoginScreen;
using screens::LoginStage;

constexpr int kTab = 15;

// Built with the net functions instead of being spelled out, so the expected path follows their
// escaping and field order. The value() call throws if no URL can be made, which fails the test at
// once.
std::string loginPath(const std::string& user = kUser, const std::string& pw = kPassword) {
    return net::loginUrl(user, pw).value();
}
// 106 is the version the screen asks about; the replies below count 107 as newer.
std::string versionPath() { return net::versionCheckUrl(106).value(); }
std::string playerPath() { return net::playerInfoUrl(kUser).value(); }

class LoginScreenTest : public LoginFixture {
protected:
    // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. The screen
    // lives on the heap so that a test can destroy it while a request is still in flight.
    std::unique_ptr<StandInMenuLogin> open() {
        auto screen = std::make_unique<StandInMenuLogin>(services());
        EXPECT_EQ(screen->load(), S_OK);
        return screen;
    }
    // Goes through setText, so the fields' own length limits apply: text that is too long is
    // refused and the field stays as it was, empty on a fresh screen.
    void fill(LoginScreen& screen, const std::string& user = kUser, const std::string& pw = kPassword) {
        screen.userNameField()->setText(user.c_str());
        screen.passwordField()->setText(pw.c_str());
    }
};

TEST_F(LoginScreenTest, LoadsTheFormFocusedOnTheUserNameWithTheTickPicture) {
    StandInMenuLogin screen(services());
    EXPECT_EQ(screen.backgroundFile(), ".\\loginscreen.jpg");
    ASSERT_EQ(screen.load(), S_OK);
    // The login has no use for the common OK and back buttons, so their accessors give null and
    // must not be followed.
    EXPECT_EQ(screen.okButton(), nullptr);
    EXPECT_EQ(screen.backButton(), nullptr);
    EXPECT_EQ(screen.titleLabel()->getText(), nullptr);
    ASSERT_NE(screen.userNameField(), nullptr);
    EXPECT_TRUE(screen.userNameField()->isFocused());
    EXPECT_FALSE(screen.passwordField()->isFocused());
    EXPECT_EQ(screen.userNameField()->maxLength(), 16);
    EXPECT_EQ(screen.passwordField()->maxLength(), 12);
    EXPECT_TRUE(screen.passwordField()->passwordMask);
    EXPECT_FALSE(screen.userNameField()->passwordMask);
    EXPECT_FALSE(screen.userNameField()->allowPunctuation || screen.passwordField()->allowSpace);
    ASSERT_NE(screen.tickTexture(), nullptr);
    EXPECT_FALSE(screen.rememberBox()->isChecked());
    EXPECT_EQ(screen.statusLabel()->getText(), nullptr);
    EXPECT_EQ(screen.statusLabel()->textColour(), 0xFFFF0000u);
    EXPECT_EQ(screen.statusLabel()->shadowColour(), 0u);
    EXPECT_EQ(screen.loginButton()->getText(), nullptr);
    EXPECT_EQ(screen.quitButton()->getText(), nullptr);
    EXPECT_FLOAT_EQ(screen.loginButton()->x(), 0.529f);
    EXPECT_FLOAT_EQ(screen.quitButton()->y(), 0.715f);
    // Releasing gives up the form's elements, and the accessors return null until the next load.
    // Pointers fetched earlier must not be used after this.
    screen.release();
    EXPECT_EQ(screen.userNameField(), nullptr);
    EXPECT_EQ(screen.tickTexture(), nullptr);
}

// The tick is the picture of the remember box. Its absence makes run() return -1 instead of
// entering the loop, so the test needs no input to get out.
TEST_F(LoginScreenTest, WithoutItsTickPictureTheRunEndsAtOnce) {
    std::filesystem::remove(start.path() / "pics" / "tick.tga");
    StandInMenuLogin screen(services());
    EXPECT_EQ(screen.run(), -1);
}

TEST_F(LoginScreenTest, QuitAndEscapeEndTheScreenWithTheClickAndReturnStartsNothing) {
    auto screen = open();
    // Both fields hold a valid login here, so a Return that did log in would show up as a request
    // in flight.
    fill(*screen);
    press(*screen, screenstest::kReturn);
    EXPECT_FALSE(screen->requestInFlight()) << "Return does not log in";
    click(*screen, *screen->quitButton());
    EXPECT_TRUE(screen->isDone());
    EXPECT_TRUE(clicked());

    auto other = open();
    press(*other, screenstest::kEscape);
    EXPECT_TRUE(other->isDone());
    EXPECT_EQ(stub.paths().size(), 0u);
}

// One row on either side of each length limit: 6 to 16 characters for the name, 6 to 12 for the
// password.
struct LengthCase {
    const char* name;
    std::string user;
    std::string password;
    const char* message;  // null: the login starts
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.name; }

class LoginLengthTest : public LoginScreenTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LoginLengthTest, OnlyNamesAndPasswordsOfTheirLengthsAreSent) {
    const LengthCase& c = GetParam();
    ServicePlan plan;
    // Leaves the authentication request unanswered, so the stage is certain to be still running
    // when the accepted rows check it.
    plan.holdAction = 13;
    setPlan(plan);
    auto screen = open();
    fill(*screen, c.user, c.password);
    // Old text in the status line shows that a click replaces it, both with a refusal and with the
    // progress message.
    screen->statusLabel()->setText("left over");
    click(*screen, *screen->loginButton());
    if (c.message != nullptr) {
        EXPECT_EQ(text(screen->statusLabel()), c.message);
        EXPECT_FALSE(screen->requestInFlight());
        EXPECT_TRUE(stub.paths().empty());
    } else {
        EXPECT_TRUE(screen->stageRunning(LoginStage::Authenticate));
        EXPECT_EQ(text(screen->statusLabel()), "Authenticating...");
        // The worker sends the request on its own thread, so paths()[0] may not exist until this
        // wait returns.
        waitUntilAsked(1);
        EXPECT_EQ(stub.paths()[0], loginPath(screen->userNameField()->getText(), c.password));
    }
}

constexpr const char* kNameMessage = "Please enter your username (6-16 characters)";
constexpr const char* kPasswordMessage = "Please enter your password (6-12 characters)";

// A password of 13 characters is refused by its field of 12, so the check sees an empty password
// and asks for one. The last row has both parts too short and expects the name message, which
// fixes the order of the two checks.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LoginLengthTest,
    ::testing::Values(LengthCase{"name_of_5", "abcde", "secret12", kNameMessage},
                      LengthCase{"name_of_6", "abcdef", "secret12", nullptr},
                      LengthCase{"name_of_16", "abcdefghijklmnop", "secret12", nullptr},
                      // The field refuses a 17th character, so the name stays empty.
                      LengthCase{"name_of_17", "abcdefghijklmnopq", "secret12", kNameMessage},
                      LengthCase{"password_of_5", "abcdef", "abcde", kPasswordMessage},
                      LengthCase{"password_of_6", "abcdef", "abcdef", nullptr},
                      LengthCase{"password_of_12", "abcdef", "abcdefghijkl", nullptr},
                      LengthCase{"password_of_13", "abcdef", "abcdefghijklm", kPasswordMessage},
                      LengthCase{"both_invalid", "abc", "abc", kNameMessage}),
    [](const auto& info) { return std::string(info.param.name); });

// Focus of both fields before and after one press of Tab. With neither focused, Tab goes to the
// user name.
struct TabCase {
    const char* name;
    bool userBefore;
    bool passwordBefore;
    bool userAfter;
    bool passwordAfter;
};

void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }

class LoginTabTest : public LoginScreenTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(LoginTabTest, TabMovesTheFocusBetweenTheFields) {
    const TabCase& c = GetParam();
    auto screen = open();
    // Sets both flags by hand, because a loaded screen starts with the user name focused and the
    // other rows need a different start.
    screen->userNameField()->setFocused(c.userBefore);
    screen->passwordField()->setFocused(c.passwordBefore);
    press(*screen, kTab);
    EXPECT_EQ(screen->userNameField()->isFocused(), c.userAfter);
    EXPECT_EQ(screen->passwordField()->isFocused(), c.passwordAfter);
}

INSTANTIATE_TEST_SUITE_P(Focus, LoginTabTest,
                         ::testing::Values(TabCase{"from_user_name", true, false, false, true},
                                           TabCase{"from_password", false, true, true, false},
                                           TabCase{"from_neither", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, TheWholeChainOpensTheMenuWithThePilotsRecordFilled) {
    auto screen = open();
    fill(*screen);
    click(*screen, *screen->loginButton());
    settle(*screen);

    // The order matters as much as the content: each stage may only ask once the one before it has
    // been answered.
    EXPECT_EQ(stub.paths(), (std::vector<std::string>{loginPath(), versionPath(), playerPath()}));
    ASSERT_EQ(screen->menusOpened, 1);
    EXPECT_TRUE(screen->isDone()) << "the login ends when its menu returns";
    EXPECT_EQ(screen->userNameField(), nullptr) << "released while the menu runs";
    const game::PilotStats& pilot = screen->pilotAtMenu;
    EXPECT_EQ(pilot.userName, kUser);
    EXPECT_EQ(pilot.password, kPassword);
    EXPECT_EQ(pilot.games, 40);
    EXPECT_EQ(pilot.wins, 10);
    EXPECT_EQ(pilot.bestAccuracy, 1234);
    EXPECT_EQ(pilot.medals[5], 1);
    // 40 + 10 * 10 + 10 gives 150, worked out from the record's own counts, so a points value sent
    // by the service has no effect.
    EXPECT_EQ(pilot.points, 40 + 10 * 10 + 10) << "recomputed, not the reply's";
    EXPECT_EQ(saves, 1) << "the settings are kept after authentication";
    for (bool running : {screen->stageRunning(LoginStage::Authenticate), screen->stageRunning(LoginStage::VersionCheck),
                         screen->stageRunning(LoginStage::UpdateDownload), screen->stageRunning(LoginStage::PlayerInfo)}) {
        EXPECT_FALSE(running);
    }
}

// A body that starts with 0 is a refusal, and the text after the 0 is shown as it stands: "0Wrong
// password." becomes "Wrong password.". A body that starts with 1 can still fail when its lines do
// not make up a record.
struct FailureCase {
    const char* name;
    int action;
    std::string body;
    const char* status;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LoginFailureTest : public LoginScreenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, AFailedStageShowsWhyAndTheNextClickStartsAtAuthentication) {
    const FailureCase& c = GetParam();
    ServicePlan plan;
    plan.bodies[c.action] = c.body;
    setPlan(plan);
    auto screen = open();
    fill(*screen);
    click(*screen, *screen->loginButton());
    settle(*screen);
    EXPECT_EQ(text(screen->statusLabel()), c.status);
    EXPECT_EQ(screen->menusOpened, 0);
    EXPECT_FALSE(screen->isDone());
    // The count depends on the stage that failed: one request for authentication, two for the
    // version check, three for the player information. It is also the index of the first request
    // of the second try.
    const std::size_t asked = stub.paths().size();

    // Drops the failing body, so the second try can run through to the menu.
    setPlan(ServicePlan{});
    click(*screen, *screen->loginButton());
    waitUntilAsked(asked + 1);
    EXPECT_EQ(stub.paths()[asked], loginPath());
    settle(*screen);
    EXPECT_EQ(screen->menusOpened, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LoginFailureTest,
    ::testing::Values(FailureCase{"authentication", 13, "0Wrong password.", "Wrong password."},
                      FailureCase{"version_check", 1, "0The service is closed tonight.", "The service is closed tonight."},
                      FailureCase{"player_info", 52, "0No such pilot.", "No such pilot."},
                      FailureCase{"player_info_unreadable", 52, "1\n3\n", "The player information could not be read."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginScreenTest, ALongFailureTextIsCutToItsField) {
    ServicePlan plan;
    plan.bodies[13] = "0" + std::string(5000, 'w');
    setPlan(plan);
    auto screen = open();
    fill(*screen);
    click(*screen, *screen->loginButton());
    settle(*screen);
    // The request's own status holds at most 511 characters; the screen never more than 4095.
    EXPECT_FALSE(text(screen->statusLabel()).empty());
    EXPECT_LE(text(screen->statusLabel()).size(), LoginScreen::kMaxTextLength);
    // Finding no other character shows that the leading 0 was taken off and that the cut left no
    // stray bytes at the end.
    EXPECT_EQ(text(screen->statusLabel()).find_first_not_of('w'), std::string::npos);
}

std::string stageName(LoginStage stage) {
    // Indexed by the stage's value, so the names must stay in the order of LoginStage. A stage
    // added without a name would leave a null entry here, which std::string cannot be built from.
    static const std::array<const char*, screens::kLoginStageCount> kNames{"authentication", "version_check",
                                                                          "update_download", "player_info"};
    return kNames[static_cast<std::size_t>(stage)];
}

class LoginCloseTest : public LoginScreenTest, public ::testing::WithParamInterface<LoginStage> {};

TEST_P(LoginCloseTest, DeletingTheScreenCancelsAndJoinsTheStageInFlight) {
    const LoginStage stage = GetParam();
    // 64 hexadecimal digits pass the check of the key's form. Without that the screen refuses a
    // newer version before any download starts.
    app::globalSettings().updateKey = std::string(64, 'a');
    ServicePlan plan;
    // Offers version 107, which leads on to the download. The player information stage is only
    // reached with 106, so its branch below replaces this reply.
    plan.bodies[1] = "1\n107\n" + updateAddress();
    if (stage == LoginStage::Authenticate) plan.holdAction = 13;
    if (stage == LoginStage::VersionCheck) plan.holdAction = 1;
    if (stage == LoginStage::PlayerInfo) {
        plan.bodies[1] = "1\n106\n";
        plan.holdAction = 52;
    }
    plan.holdUpdate = stage == LoginStage::UpdateDownload;
    setPlan(plan);
    const std::set<std::string> threadsBefore = threadIds();
    auto screen = open();
    fill(*screen);
    click(*screen, *screen->loginButton());
    // Frames carry the chain from one answered stage to the next until the wanted one runs. The
    // bound of 20000 rounds with a 1 ms sleep ends the loop if that stage is never reached.
    for (int i = 0; i < 20000 && !screen->stageRunning(stage); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame(*screen, 0);
    }
    ASSERT_TRUE(screen->stageRunning(stage));
    const std::set<std::string> workers = threadsSince(threadsBefore);
    ASSERT_FALSE(workers.empty()) << "the stage's worker runs";
    // The stage's own request reaches the stand-in, which holds it unanswered.
    const auto held = [&](const std::string& path) {
        return stage == LoginStage::UpdateDownload ? path.starts_with("/updates/")
                                                   : actionOf(path) == plan.holdAction;
    };
    ASSERT_TRUE(waitFor([&] {
        const std::vector<std::string> paths = stub.paths();
        return !paths.empty() && held(paths.back());
    }));
    // Read before the screen is destroyed, because the path belongs to it.
    const std::filesystem::path folder = std::filesystem::path(screen->updatePath()).parent_path();
    screen.reset();
    EXPECT_TRUE(threadsGone(workers)) << "no worker outlives the screen";
    // As many connections finished as requests received means the held one was dropped too, not
    // left waiting for its answer.
    EXPECT_TRUE(waitFor([&] { return stub.finished() == static_cast<int>(stub.paths().size()); }))
        << "the held connection was closed";
    if (stage == LoginStage::UpdateDownload) {
        EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing of it stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, LoginCloseTest,
                         ::testing::Values(LoginStage::Authenticate, LoginStage::VersionCheck,
                                           LoginStage::UpdateDownload, LoginStage::PlayerInfo),
                         [](const auto& info) { return stageName(info.param); });

}  // namespace

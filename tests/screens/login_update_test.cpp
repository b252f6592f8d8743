// The login's version check and update, and the remembered login kept in the settings file.

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_storage.h"
#include "platform/registry/store.h"
#include "screens/login_screen.h"
#include "screens/program_login.h"
#include "tests/screens/login_fixture.h"

namespace {

namespace fs = std::filesystem;
using logintest::kPassword;
using logintest::kUser;
using logintest::LoginFixture;
using logintest::ServicePlan;
using logintest::StandInMenuLogin;
using screens::LoginStage;

// Shared by the refused downloads, and by the failed download that must show something else.
constexpr const char* kNotVerified = "The downloaded update could not be verified and was not started.";
constexpr const char* kBadLocation = "Error: The location of the new version was not valid.";

// A fresh signing pair for each object, so no key has to be kept with the tests and a second
// KeyPair serves as a stranger's key.
struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
    KeyPair() {
        // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on
        // failure, so anything from 0 up is good. It has to come before the keys are made.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey.data(), secretKey.data());
    }
    [[nodiscard]] std::string publicHex() const {
        // Two digits a byte plus the terminator that sodium_bin2hex writes: 32 bytes need 65
        // characters. pop_back then drops the terminator and leaves the 64 digits the setting
        // holds.
        std::string hex(publicKey.size() * 2 + 1, '\0');
        sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
        hex.pop_back();
        return hex;
    }
    // The combined form: the signature, then the payload.
    [[nodiscard]] std::string sign(const std::string& payload) const {
        std::string signedBytes(payload.size() + crypto_sign_BYTES, '\0');
        unsigned long long n = 0;
        crypto_sign(reinterpret_cast<unsigned char*>(signedBytes.data()), &n,
                    reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), secretKey.data());
        // crypto_sign reports the length it wrote through n, and the string is cut to exactly
        // that, so no padding is served as part of the update.
        signedBytes.resize(static_cast<std::size_t>(n));
        return signedBytes;
    }
};

const std::string kPayload = "#!/bin/sh\necho \"the new version\"\n";

unsigned modeOf(const fs::path& p) {
    // A file that cannot be examined gives 0, which differs from the expected 0700, so a missing
    // file fails the check.
    struct stat info{};
    return ::stat(p.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LoginUpdateTest : public LoginFixture {
protected:
    // The key pair is a member and is complete before this body runs. Its public half goes into
    // the settings so that updates signed by the same pair are accepted.
    LoginUpdateTest() { app::globalSettings().updateKey = keys.publicHex(); }

    std::unique_ptr<StandInMenuLogin> open() {
        auto screen = std::make_unique<StandInMenuLogin>(services());
        EXPECT_EQ(screen->load(), S_OK);
        return screen;
    }

    // The service offers version 107 at the stand-in's update address, serving `bytes`.
    std::unique_ptr<StandInMenuLogin> fetchUpdate(const std::string& bytes) {
        ServicePlan plan;
        plan.updateBytes = bytes;
        setPlan(plan);
        auto screen = open();
        // Enters at the version check's outcome, so no authentication is needed and the download
        // is the first request.
        screen->checkVersion(107, updateAddress());
        EXPECT_TRUE(screen->stageRunning(LoginStage::UpdateDownload));
        settle(*screen);
        return screen;
    }

    // The private folder would itself count as an entry, so an empty result means that the folder
    // is gone and not just the file in it.
    [[nodiscard]] bool temporaryIsEmpty() const { return fs::is_empty(temporary.path()); }

    KeyPair keys;
};

struct VersionCase {
    const char* name;
    std::string reply;  // "@" stands for the update's address
    // Not read when a status is given; those rows hold Authenticate only to fill the place.
    LoginStage next;    // the stage that runs after the reply
    const char* status; // when no stage runs
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class LoginVersionTest : public LoginUpdateTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(LoginVersionTest, TheVersionReplyLeadsOnToTheRightStage) {
    const VersionCase& c = GetParam();
    ServicePlan plan;
    // Holding both possible next requests keeps whichever stage follows running while the test
    // looks at it.
    plan.holdAction = 52;
    plan.holdUpdate = true;
    setPlan(plan);
    // Authentication is skipped here, so the name that the player information request carries is
    // set by hand.
    game::globalPilotStats().userName = kUser;
    auto screen = open();
    std::string reply = c.reply;
    // The address comes from the running fixture and is not known when the table is built, so the
    // rows mark its place.
    if (const std::size_t at = reply.find('@'); at != std::string::npos) reply.replace(at, 1, updateAddress());
    screen->parseVersionReply(reply);
    if (c.status != nullptr) {
        EXPECT_FALSE(screen->requestInFlight());
        EXPECT_EQ(text(screen->statusLabel()), c.status);
        return;
    }
    EXPECT_TRUE(screen->stageRunning(c.next));
    waitUntilAsked(1);
    EXPECT_EQ(stub.paths()[0],
              c.next == LoginStage::PlayerInfo ? net::playerInfoUrl(kUser).value() : "/updates/setup.bin");
    if (c.next == LoginStage::UpdateDownload) {
        EXPECT_EQ(fs::path(screen->updatePath()).filename(), "setup.bin");
        // Two levels up is the temporary folder: the file lies in a folder of its own there, under
        // the name taken from the address.
        EXPECT_EQ(fs::path(screen->updatePath()).parent_path().parent_path(), temporary.path());
    }
}

// Only a number above 106 leads to the download. A missing or unreadable number counts as no newer
// version, so the login goes on, while a newer one without a usable address stops with a message.
// Carriage returns and a leading space around the number and the address do no harm.
INSTANTIATE_TEST_SUITE_P(
    Replies, LoginVersionTest,
    ::testing::Values(VersionCase{"same_version", "1\n106\n", LoginStage::PlayerInfo, nullptr},
                      VersionCase{"older_version", "1\n105", LoginStage::PlayerInfo, nullptr},
                      VersionCase{"no_line_2", "1", LoginStage::PlayerInfo, nullptr},
                      VersionCase{"no_number_in_line_2", "1\nlatest\n@", LoginStage::PlayerInfo, nullptr},
                      VersionCase{"newer_version", "1\n107\n@", LoginStage::UpdateDownload, nullptr},
                      VersionCase{"newer_in_crlf_lines", "1\r\n 107\r\n@\r\n", LoginStage::UpdateDownload, nullptr},
                      VersionCase{"newer_without_line_3", "1\n107", LoginStage::Authenticate, kBadLocation},
                      VersionCase{"newer_without_host", "1\n107\nsetup.bin", LoginStage::Authenticate, kBadLocation}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginUpdateTest, WithoutAValidUpdateKeyANewerVersionIsNeverFetched) {
    // No key, a key one digit short, and a key of the right length with a letter that is not
    // hexadecimal. The first has its own message, the other two share one.
    for (const std::string& key : {std::string(), std::string(63, 'a'), std::string(64, 'g')}) {
        SCOPED_TRACE(key);
        app::globalSettings().updateKey = key;
        auto screen = open();
        screen->checkVersion(107, updateAddress());
        EXPECT_FALSE(screen->requestInFlight());
        EXPECT_NE(text(screen->statusLabel()).find(key.empty() ? "no update key is set" : "update key is not valid"),
                  std::string::npos)
            << text(screen->statusLabel());
    }
    EXPECT_TRUE(stub.paths().empty());
    EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(LoginUpdateTest, AVerifiedUpdateStartsWithASpaceAsItsOneArgumentFromPrivateFiles) {
    auto screen = fetchUpdate(keys.sign(kPayload));
    ASSERT_EQ(launcher.started.size(), 1u) << text(screen->statusLabel());
    const shell::RecordingUpdateLauncher::Started& started = launcher.started[0];
    EXPECT_EQ(started.path, screen->updatePath());
    // The first entry is the program's own path by convention, so the space is the only real
    // argument.
    EXPECT_EQ(started.argv, (std::vector<std::string>{screen->updatePath(), " "}));
    // What is started is the bare payload; the signature in front has been taken off.
    EXPECT_EQ(std::string(started.bytes.begin(), started.bytes.end()), kPayload);
    EXPECT_EQ(launcher.ends, 1) << "the program ends once the update runs";
    // Read, write and execute for the owner alone, on the file and on the folder around it.
    EXPECT_EQ(modeOf(started.path), 0700u);
    EXPECT_EQ(modeOf(fs::path(started.path).parent_path()), 0700u);
}

struct MutantCase {
    const char* name;
    // A function instead of ready bytes, because the table is built before any fixture has its key
    // pair.
    std::function<std::string(const KeyPair& keys)> make;
};

void PrintTo(const MutantCase& c, std::ostream* out) { *out << c.name; }

// Works on its own copy and changes exactly one bit. The position must lie inside the string.
std::string flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

class LoginUpdateMutantTest : public LoginUpdateTest, public ::testing::WithParamInterface<MutantCase> {};

TEST_P(LoginUpdateMutantTest, IsRefusedLeavesNoFileAndStartsNothing) {
    auto screen = fetchUpdate(GetParam().make(keys));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(launcher.ends, 0);
    EXPECT_EQ(text(screen->statusLabel()), kNotVerified);
    EXPECT_FALSE(fs::exists(screen->updatePath()));
    EXPECT_TRUE(temporaryIsEmpty()) << "the private folder is gone as well";
    // A refused update does not end the login; the screen stays open with its message.
    EXPECT_FALSE(screen->isDone());
}

// The signature takes the first 64 bytes, so 63 bytes cannot hold one, 64 bytes carry no payload,
// offset 10 hits the signature and 64 + 5 the sixth byte of the payload. The last row has a
// genuine signature over nothing and is refused all the same, since there is nothing to start.
INSTANTIATE_TEST_SUITE_P(
    Corpus, LoginUpdateMutantTest,
    ::testing::Values(
        MutantCase{"empty", [](const KeyPair&) { return std::string(); }},
        MutantCase{"63_bytes", [](const KeyPair& k) { return k.sign(kPayload).substr(0, 63); }},
        MutantCase{"signature_alone", [](const KeyPair& k) { return k.sign(kPayload).substr(0, 64); }},
        MutantCase{"bit_flipped_in_signature", [](const KeyPair& k) { return flipped(k.sign(kPayload), 10); }},
        MutantCase{"bit_flipped_in_payload", [](const KeyPair& k) { return flipped(k.sign(kPayload), 64 + 5); }},
        MutantCase{"bytes_appended", [](const KeyPair& k) { return k.sign(kPayload) + "rm -rf ~\n"; }},
        MutantCase{"bytes_cut", [](const KeyPair& k) {
                       const std::string s = k.sign(kPayload);
                       return s.substr(0, s.size() - 3);
                   }},
        MutantCase{"another_key", [](const KeyPair&) { return KeyPair().sign(kPayload); }},
        MutantCase{"payload_unsigned", [](const KeyPair&) { return kPayload; }},
        MutantCase{"empty_payload_signed", [](const KeyPair& k) { return k.sign(""); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginUpdateTest, AnUpdateThatCannotStartSaysSoAndLeavesNoFile) {
    // The launcher still records the attempt, so one start is counted even though it fails, but
    // the program must not end for it.
    launcher.answer = E_FAIL;
    auto screen = fetchUpdate(keys.sign(kPayload));
    EXPECT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.ends, 0);
    EXPECT_EQ(text(screen->statusLabel()), "There was an error executing the downloaded file.");
    EXPECT_TRUE(temporaryIsEmpty());
}

TEST_F(LoginUpdateTest, AFailedDownloadShowsItsErrorAndLeavesNoFolder) {
    ServicePlan plan;
    setPlan(plan);
    auto screen = open();
    // Nothing answers on this port.
    screen->checkVersion(107, "http://127.0.0.1:1/updates/setup.bin");
    settle(*screen);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_FALSE(text(screen->statusLabel()).empty());
    // The message has to be the download's own, since nothing arrived that could be verified.
    EXPECT_NE(text(screen->statusLabel()), kNotVerified);
    EXPECT_TRUE(temporaryIsEmpty());
}

// The remembered login through the real settings file and its sealing key.
class LoginRememberTest : public LoginUpdateTest {
protected:
    LoginRememberTest() : store(registry::FileStore::open(settingsFolder.path())) {}

    screens::LoginServices savingServices() {
        screens::LoginServices s = services();
        // Writes through the fixture's store, so the services made here must not outlive the
        // fixture.
        s.saveSettings = [this] { ASSERT_TRUE(app::saveSettings(app::globalSettings(), *store)); };
        return s;
    }

    // A login through the whole chain, with the remember box as `ticked`.
    void logIn(bool ticked) {
        StandInMenuLogin screen(savingServices());
        ASSERT_EQ(screen.load(), S_OK);
        screen.userNameField()->setText(kUser);
        screen.passwordField()->setText(kPassword);
        // After a remembered login the box comes up ticked, so it is only clicked when its state
        // differs from the one wanted.
        if (screen.rememberBox()->isChecked() != ticked) click(screen, *screen.rememberBox());
        ASSERT_EQ(screen.rememberBox()->isChecked(), ticked);
        click(screen, *screen.loginButton());
        settle(screen);
        ASSERT_EQ(screen.menusOpened, 1);
    }

    // The next start: the settings read from the file, the screen loaded.
    std::unique_ptr<StandInMenuLogin> nextStart() {
        // Goes back to the defaults first, so whatever the screen shows afterwards can only have
        // come from the file.
        app::globalSettings() = app::Settings{};
        EXPECT_TRUE(app::loadSettings(app::globalSettings(), *registry::FileStore::open(settingsFolder.path())));
        auto screen = std::make_unique<StandInMenuLogin>(savingServices());
        EXPECT_EQ(screen->load(), S_OK);
        return screen;
    }

    std::string settingsText() const { return fileText(settingsFolder.path() / registry::kSettingsFileName); }

    // Declared before the store because members are built in this order and the store opens this
    // folder. They are destroyed in reverse, so the store goes first.
    testsupport::TempFolder settingsFolder;
    std::unique_ptr<registry::FileStore> store;
};

TEST_F(LoginRememberTest, TickedTheLoginComesBackAndThePasswordIsOnlyKeptSealed) {
    logIn(true);
    const std::string text = settingsText();
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find("7365637265743132"), std::string::npos) << "nor the password's bytes in hexadecimal";
    EXPECT_NE(text.find("\"MLP\"=sealed:"), std::string::npos);

    auto screen = nextStart();
    EXPECT_TRUE(screen->rememberBox()->isChecked());
    EXPECT_STREQ(screen->userNameField()->getText(), kUser);
    EXPECT_STREQ(screen->passwordField()->getText(), kPassword);
}

TEST_F(LoginRememberTest, UntickedNothingOfTheLoginIsKept) {
    // Remembers a login first, so that the later unticked one has something to remove.
    logIn(true);
    {
        auto screen = nextStart();
        // Makes sure the login really was kept; otherwise the checks at the end would pass without
        // showing anything.
        ASSERT_TRUE(screen->rememberBox()->isChecked());
    }
    logIn(false);
    // Looked at in memory before nextStart() replaces the settings, so both the live copy and the
    // file are checked.
    const app::RememberedLogin& kept = app::globalSettings().logins[0];
    EXPECT_FALSE(kept.remember);
    EXPECT_TRUE(kept.userName.empty());
    EXPECT_TRUE(kept.password.empty());

    auto screen = nextStart();
    EXPECT_FALSE(screen->rememberBox()->isChecked());
    EXPECT_STREQ(screen->userNameField()->getText(), "");
    EXPECT_STREQ(screen->passwordField()->getText(), "");
    EXPECT_TRUE(app::globalSettings().logins[0].password.empty());
}

}  // namespace

namespace {

// A service named in the environment is this run's only: saving the settings keeps the setting.
TEST(ProgramLogin, TheEnvironmentsServiceIsUsedForTheRunAndNeverSaved) {
    testsupport::TempFolder folder;
    std::unique_ptr<registry::FileStore> store = registry::FileStore::open(folder.path());
    app::globalSettings() = app::Settings{};
    app::globalSettings().serviceHost = "service.example:81";
    // The settings name another service, so the address found in the services shows which of the
    // two won.
    ASSERT_EQ(setenv(screens::kServiceEnvironmentVariable, "127.0.0.1:8047", 1), 0);
    const screens::LoginServices services = screens::programLoginServices(store.get(), nullptr);
    // Removed as soon as the services are made, so the call at the end sees the settings alone and
    // no other test inherits it.
    unsetenv(screens::kServiceEnvironmentVariable);
    EXPECT_EQ(services.service, (screens::ServiceAddress{"127.0.0.1", 8047}));
    ASSERT_TRUE(services.saveSettings);
    services.saveSettings();
    app::Settings saved;
    ASSERT_TRUE(app::loadSettings(saved, *registry::FileStore::open(folder.path())));
    EXPECT_EQ(saved.serviceHost, "service.example:81");
    // Without the variable, the saved text is split at the colon into host and port.
    EXPECT_EQ(screens::programLoginServices(nullptr, nullptr).service, (screens::ServiceAddress{"service.example", 81}));
    // The settings are shared by the whole process, so the defaults are put back for the tests
    // that follow.
    app::globalSettings() = app::Settings{};
}

}  // namespace

/*
 * Runs the sign-in as a chain of background requests that the screen's update polls, one request
 * at a time. A login click with acceptable text lengths starts authentication; its success stores
 * the login, then asks for the latest version. That answer leads either to the player information
 * and on to the main menu, or to a signed update that is downloaded, verified and started. The
 * stages share one request pointer and an array of flags: a finished stage must free the request
 * before the next can start. Failures end in a status text with the request gone, so the user can
 * try again.
 */
#include "screens/login_screen.h"

#include <cstdio>
#include <cstring>

#include "app/services.h"
#include "app/settings.h"
#include "engine/image/image_loader.h"
#include "engine/input/input_engine.h"
#include "engine/render/renderer.h"
#include "game/pilot_stats.h"
#include "net/service_requests.h"
#include "platform/base/log.h"
#include "platform/net/sockets.h"
#include "platform/shell/shell.h"
#include "screens/main_screen.h"
#include "screens/update_location.h"

namespace screens {

namespace {

constexpr int kTab = 15;

constexpr const char* kAuthenticating = "Authenticating...";
constexpr const char* kCheckingVersion = "Checking version...";
constexpr const char* kRetrievingPlayer = "Retrieving player information...";
constexpr const char* kBadLocation = "Error: The location of the new version was not valid.";
constexpr const char* kCannotExecute = "There was an error executing the downloaded file.";
constexpr const char* kNotVerified = "The downloaded update could not be verified and was not started.";
constexpr const char* kNoUpdateKey = "A newer version is available, but no update key is set: it was not started.";
constexpr const char* kBadUpdateKey = "A newer version is available, but the update key is not valid: it was not started.";
constexpr const char* kUnreadablePlayer = "The player information could not be read.";
constexpr const char* kNoStorage = "Failed to allocate local storage for downloading data.";
// A request the request line cannot carry; nothing is sent.
constexpr const char* kCannotAsk = "Invalid request.";
constexpr const char* kCannotStart = "Could not start the request.";

constexpr std::string_view kUpdateFolderPrefix = "quarvelind-update-";
// The one argument the update is started with.
constexpr const char* kUpdateArgument = " ";

// Clips to kMaxTextLength; shorter text passes through whole, since substr limits the count to
// what is there. The result owns its characters, so c_str() on it is terminated even when the view
// was not.
std::string cut(std::string_view text) { return std::string(text.substr(0, LoginScreen::kMaxTextLength)); }

// Gives the reason for the log line written by runDownloadedUpdate. There is no default case, so a
// compiler that checks switches can point out a newly added enumerator; Verified leaves the switch
// and shares the final return.
const char* checkText(shell::UpdateCheck check) {
    switch (check) {
        case shell::UpdateCheck::Unreadable: return "it could not be read";
        case shell::UpdateCheck::TooLarge: return "it is larger than an update may be";
        case shell::UpdateCheck::NotSigned: return "it is not signed with the update key";
        case shell::UpdateCheck::CannotWrite: return "its payload could not be written";
        case shell::UpdateCheck::Verified: break;
    }
    return "verified";
}

// A missing field counts as length 0, which is below both minimum lengths, so the checks in keys()
// reject it without a null test of their own.
int lengthOf(const gui::TextField* field) {
    return field != nullptr ? static_cast<int>(std::strlen(field->getText())) : 0;
}

std::string textOf(const gui::TextField* field) { return field != nullptr ? field->getText() : ""; }

}  // namespace

// Once nlInit has succeeded, nlShutdown runs whichever later step fails; after a failed nlInit
// there is nothing to shut down. The results of listening and closing are dropped because the
// attempt itself is the point.
void pokeListenPort() {
    if (!net::nlInit()) return;
    if (net::nlSelectNetwork(net::kIpNetwork)) {
        const net::Socket socket = net::nlOpen(LoginScreen::kListenPort, net::kTcpStream);
        if (socket != net::kInvalidSocket) {
            (void)net::nlListen(socket);
            (void)net::nlClose(socket);
        }
    }
    net::nlShutdown();
}

// Only the base's settings are made here. The widgets come with load(), so until then the widget
// pointers are null and the other methods have to test them.
LoginScreen::LoginScreen(LoginServices loginServices) : services(std::move(loginServices)) {
    backgroundName = ".\\loginscreen.jpg";
    showOk = false;
    showBack = false;
}

// The call names its class because virtual dispatch in a destructor would not go further down
// anyway. The request is dropped as well, since release() leaves it alone and its worker must be
// joined before the object goes away.
LoginScreen::~LoginScreen() {
    LoginScreen::release();
    dropRequest();
}

// Builds the widgets after the base has loaded and fills in a remembered login. A failing base or
// tick texture returns its status early, before any widget of this screen is made.
Status LoginScreen::load() {
    if (const Status s = Screen::load(); s != S_OK) return s;
    titleLabel()->setText(nullptr);
    render::Renderer* r = app::currentRenderer();
    input::InputEngine* in = app::services().input;
    const sys::ContentFolder pics = app::screenEnvironment().startFolder.subfolder("pics");
    // A tick texture that is still held is reused. It has to exist before the check box is built
    // further down, because the box receives the raw pointer.
    if (!tick) {
        if (const Status s = image::loadTexture(tick, r->deviceContext(), pics, ".\\tick.tga"); s != S_OK) {
            qxlog::write(qxlog::Level::Error, "login", "%s not loaded: %s", (pics.path() / "tick.tga").c_str(),
                         statusText(s));
            return s;
        }
    }
    userName = std::make_unique<gui::TextField>(0.49f, 0.344f, 0.144f, 0.028f, r, in);
    userName->setMaxLength(kMaxUserNameLength);
    userName->setFocused(true);
    password = std::make_unique<gui::TextField>(0.49f, 0.387f, 0.144f, 0.028f, r, in);
    password->setMaxLength(kMaxPasswordLength);
    password->passwordMask = true;
    login = std::make_unique<gui::Button>(0.529f, 0.424f, 0.11f, 0.048f, r, buttonTexture(), in);
    remember = std::make_unique<gui::CheckBox>("", 0.392f, 0.476f, 0.024f, 0.032f, r, uncheckedTexture(), tick.get(), in);
    status = std::make_unique<gui::TextLabel>(nullptr, 0.3f, 0.66f, 0.4f, 0.03f, r, in);
    status->setTextColours(kStatusColour, 0);
    quit = std::make_unique<gui::Button>(0.447f, 0.715f, 0.105f, 0.048f, r, buttonTexture(), in);
    // Slot 0 is the same entry handleAuthenticated writes, so what is shown here is the login last
    // kept there.
    const app::RememberedLogin& remembered = app::globalSettings().logins[0];
    if (remembered.remember) {
        remember->setChecked(true);
        // A remembered text too long for its field (an edited settings file) is not shown.
        userName->setText(remembered.userName.c_str());
        password->setText(remembered.password.c_str());
    }
    return S_OK;
}

// Frees the widgets and the tick, the check box before the texture it was given. The request, the
// flags and the update folder are not touched, which lets runMainScreen call this in the middle of
// an update.
void LoginScreen::release() {
    userName.reset();
    password.reset();
    login.reset();
    remember.reset();
    status.reset();
    quit.reset();
    tick.reset();
    Screen::release();
}

// Cancelling comes before joining: a download has no time limit, so a join alone could wait for as
// long as the transfer lasts. All stage flags are cleared with the request, so no poll takes a
// stage for running afterwards.
void LoginScreen::dropRequest() {
    if (!request) return;
    request->cancelRequest();
    request->joinThread();
    request.reset();
    stageFlags = {};
}

// Without a label, before load or after release, the text is simply dropped.
void LoginScreen::setStatus(std::string_view text) {
    if (status) status->setText(cut(text).c_str());
}

// Handles the quit click first, which ends the method, then the login click, then Tab. Login
// checks the lengths and reports one problem at a time: the password is looked at only when the
// user name has passed.
void LoginScreen::keys() {
    Screen::keys();
    // Escape is the base's: it has closed the screen with its click.
    if (done) return;
    if (quit && quit->wasClicked()) {
        app::playClickSound();
        done = true;
        return;
    }
    if (login && login->wasClicked()) {
        setStatus("");
        char message[96];
        // Both limits are allowed lengths: with 6 and 16, a name of 5 or 17 characters gets the
        // message, while 6 and 16 pass.
        if (const int n = lengthOf(userName.get()); n < kMinUserNameLength || n > kMaxUserNameLength) {
            std::snprintf(message, sizeof message, "Please enter your username (%d-%d characters)", kMinUserNameLength,
                          kMaxUserNameLength);
            setStatus(message);
        } else if (const int m = lengthOf(password.get()); m < kMinPasswordLength || m > kMaxPasswordLength) {
            std::snprintf(message, sizeof message, "Please enter your password (%d-%d characters)", kMinPasswordLength,
                          kMaxPasswordLength);
            setStatus(message);
        } else {
            startAuthentication();
        }
    }
    handleTab();
}

// Moves the focus between the two fields, and gives it to the user name when neither has it.
void LoginScreen::handleTab() {
    const input::InputEngine* in = app::services().input;
    if (in == nullptr || !in->isKeyPressed(kTab) || !userName || !password) return;
    if (userName->isFocused()) {
        userName->setFocused(false);
        password->setFocused(true);
    } else if (password->isFocused()) {
        userName->setFocused(true);
        password->setFocused(false);
    } else {
        userName->setFocused(true);
    }
}

// The polls stand in the order of the chain, so a stage that ends here can start the next one and
// have it polled in the same update. The player information must stay last: its success releases
// the widgets and runs the whole main menu before returning, and nothing after it may rely on
// them.
void LoginScreen::update() {
    Screen::update();
    const int stepMs = frameTimeMs();
    if (userName) userName->update(stepMs);
    if (password) password->update(stepMs);
    if (remember) remember->update(stepMs);
    pollAuthentication();
    pollVersionCheck();
    pollUpdateDownload();
    pollPlayerInfo();
}

void LoginScreen::render() {
    Screen::render();
    render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return;
    if (userName) (void)userName->draw(r, kPlainTint);
    if (password) (void)password->draw(r, kPlainTint);
    if (login) app::drawButton(*login);
    if (remember) {
        const std::uint32_t tint = remember->isMouseOver() ? kHoverTint : kPlainTint;
        (void)remember->drawCheckBox(r, tint, tint);
    }
    if (status) (void)status->draw(r, kStatusColour);
    if (quit) app::drawButton(*quit);
}

// Returns null when the path could not be formed or the target is refused. startStage turns that
// null into a status text, so callers can pass the result straight on.
std::unique_ptr<net::WebRequest> LoginScreen::serviceRequest(const std::optional<std::string>& path,
                                                             std::int32_t timeoutMs) {
    auto next = std::make_unique<net::WebRequest>();
    if (!path || !next->setRequestTarget(services.service.host, *path)) return nullptr;
    next->setRequestPort(services.service.port);
    next->setRequestTimeout(timeoutMs);
    return next;
}

// The request becomes the screen's own only after its thread has started. On either failure the
// member and the flag stay as they were, and no stage appears to be running. Moving the pointer
// does not move the object the worker uses.
void LoginScreen::startStage(LoginStage stage, std::unique_ptr<net::WebRequest> next) {
    if (!next) {
        setStatus(kCannotAsk);
        return;
    }
    if (!next->startThread()) {
        setStatus(kCannotStart);
        return;
    }
    request = std::move(next);
    stageFlags[static_cast<std::size_t>(stage)] = true;
}

// Returns false in three cases: the stage is idle, still running, or has just failed. A caller
// that must tell them apart compares the stage flag before and after, as pollUpdateDownload does.
bool LoginScreen::pollStage(LoginStage stage, std::string_view runningText, std::string& reply) {
    if (!stageRunning(stage) || !request) return false;
    if (request->isThreadRunning()) {
        if (stage == LoginStage::UpdateDownload) {
            showDownloadProgress();
        } else {
            setStatus(runningText);
        }
        return false;
    }
    const bool failed = request->requestFailed();
    if (failed) {
        // The service's own text, or the request's failure such as a time-out.
        setStatus(request->requestStatusText());
    } else {
        // The reply is copied out here because the request that holds it is destroyed a few lines
        // below.
        reply = cut(request->requestResponseText());
    }
    // Request and flag are cleared before the caller hears of success, since its handler starts
    // the next stage and checkVersion does nothing while a request exists.
    request->joinThread();
    request.reset();
    stageFlags[static_cast<std::size_t>(stage)] = false;
    return !failed;
}

void LoginScreen::startAuthentication() {
    // A second login click during any stage of the chain starts nothing; the running stage writes
    // its status text again at its next poll.
    if (request) return;
    const std::string user = textOf(userName.get());
    const std::string secret = textOf(password.get());
    startStage(LoginStage::Authenticate, serviceRequest(net::loginUrl(user, secret), kAuthenticateTimeoutMs));
}

void LoginScreen::pollAuthentication() {
    std::string reply;
    if (pollStage(LoginStage::Authenticate, kAuthenticating, reply)) handleAuthenticated(reply);
}

// The reply's content is not used: a request that ended without failure is itself the acceptance.
// The login is stored in the settings, saved, and copied to the pilot's record, whose user name
// checkVersion later needs for the player information.
void LoginScreen::handleAuthenticated(std::string_view) {
    stageFlags[static_cast<std::size_t>(LoginStage::Authenticate)] = false;
    app::RememberedLogin& remembered = app::globalSettings().logins[0];
    remembered.remember = false;
    const std::string user = textOf(userName.get());
    const std::string secret = textOf(password.get());
    if (remember && remember->isChecked()) {
        remembered.remember = true;
        remembered.userName = user;
        remembered.password = secret;
    } else {
        // Not to be kept means not kept: nothing of this login stays in the settings.
        remembered.userName.clear();
        remembered.password.clear();
    }
    // Saving happens before the version check because that check may lead to an update, which ends
    // the program.
    if (services.saveSettings) services.saveSettings();
    game::PilotStats& pilot = game::globalPilotStats();
    pilot.userName = user;
    pilot.password = secret;
    const std::int32_t version = app::globalSettings().programVersion;
    startStage(LoginStage::VersionCheck, serviceRequest(net::versionCheckUrl(version), kVersionCheckTimeoutMs));
}

void LoginScreen::pollVersionCheck() {
    std::string reply;
    if (pollStage(LoginStage::VersionCheck, kCheckingVersion, reply)) parseVersionReply(reply);
}

// Turns the reply into a version and an optional address. Falling back to the program's own
// version makes checkVersion carry on with the player information instead of an update.
void LoginScreen::parseVersionReply(std::string_view reply) {
    stageFlags[static_cast<std::size_t>(LoginStage::VersionCheck)] = false;
    const VersionReply read = readVersionReply(reply);
    // A reply without a number names no newer version.
    checkVersion(read.latest.value_or(app::globalSettings().programVersion), read.address);
}

// Decides between the player information and an update. With a program version of 120, a latest of
// 119 or 120 goes on to the player information, while 121 needs a usable key and a valid address.
void LoginScreen::checkVersion(std::int32_t latest, const std::optional<std::string>& address) {
    if (request) return;
    if (latest <= app::globalSettings().programVersion) {
        const std::string user = game::globalPilotStats().userName;
        startStage(LoginStage::PlayerInfo, serviceRequest(net::playerInfoUrl(user), kPlayerInfoTimeoutMs));
        return;
    }
    const std::string& key = app::globalSettings().updateKey;
    if (key.empty()) {
        setStatus(kNoUpdateKey);
        return;
    }
    // The key is tested before anything is fetched, so no download is made that could not be
    // verified afterwards.
    if (!shell::parseUpdateKey(key)) {
        setStatus(kBadUpdateKey);
        return;
    }
    const std::optional<UpdateLocation> location = address ? parseUpdateLocation(*address) : std::nullopt;
    if (!location) {
        setStatus(kBadLocation);
        return;
    }
    startDownload(location->host, location->port, location->path, location->fileName);
}

// Makes the private folder first, because the request needs the full path of its target file
// inside it. If the folder cannot be made, no request is built.
void LoginScreen::startDownload(const std::string& host, std::uint16_t port, const std::string& path,
                                const std::string& fileName) {
    const std::string parent = services.temporaryFolder.empty() ? shell::tempFolder() : services.temporaryFolder;
    updateFolder = shell::PrivateFolder::make(parent, kUpdateFolderPrefix);
    if (!updateFolder) {
        setStatus(kNoStorage);
        return;
    }
    updateFile = updateFolder->path() + "/" + fileName;
    auto next = std::make_unique<net::WebRequest>();
    // A name the folder cannot hold is no location to fetch from either.
    if (!next->setRequestTarget(host, path) || !next->setRequestFile(updateFile)) {
        updateFolder.reset();
        updateFile.clear();
        setStatus(kBadLocation);
        return;
    }
    next->setRequestPort(port);
    next->setRequestTimeout(0);  // a download may take as long as it takes; leaving cancels it
    startStage(LoginStage::UpdateDownload, std::move(next));
}

// Called from pollStage while the request exists, so it is used without a null test. Both counts
// are whole kilobytes, rounded down: 1,536,000 of 4,096,000 bytes shows as "1500 of 4000 kb".
// Without a positive declared length only the received amount is shown.
void LoginScreen::showDownloadProgress() {
    char text[96];
    const std::int32_t received = request->requestBytesReceived() / 1024;
    const std::int32_t total = request->declaredLength();
    if (total > 0) {
        std::snprintf(text, sizeof text, "Downloading update...%d of %d kb", received, total / 1024);
    } else {
        std::snprintf(text, sizeof text, "Downloading update...%d kb", received);
    }
    setStatus(text);
}

void LoginScreen::pollUpdateDownload() {
    // The flag is read before polling because pollStage also returns false for a download that is
    // idle or still running. A flag that was set and is now clear, without success, means the
    // download failed.
    const bool wasRunning = stageRunning(LoginStage::UpdateDownload);
    std::string reply;
    if (pollStage(LoginStage::UpdateDownload, {}, reply)) {
        runDownloadedUpdate();
    } else if (wasRunning && !stageRunning(LoginStage::UpdateDownload)) {
        // The download failed: nothing of it stays.
        updateFolder.reset();
        updateFile.clear();
    }
}

// Verifies the file and starts it only on a Verified result. The key is parsed again from the
// settings, as checkVersion used its own parse merely as a test. Any refusal after the check gives
// up the folder and the path together, so updatePath() does not name an abandoned file.
void LoginScreen::runDownloadedUpdate() {
    stageFlags[static_cast<std::size_t>(LoginStage::UpdateDownload)] = false;
    const std::optional<shell::UpdateKey> key = shell::parseUpdateKey(app::globalSettings().updateKey);
    if (!updateFolder || !key) {
        setStatus(kNotVerified);
        return;
    }
    // The payload takes the download's place once the download itself is gone.
    const shell::UpdateCheck check = shell::verifyUpdate(updateFile, *key, updateFile, kMaxSignedUpdateBytes);
    if (check != shell::UpdateCheck::Verified) {
        qxlog::write(qxlog::Level::Warning, "login", "the downloaded update failed its check (%s); not started",
                     checkText(check));
        updateFolder.reset();
        updateFile.clear();
        setStatus(kNotVerified);
        return;
    }
    // No launcher is treated like a failed start: the null test comes first, so start() is not
    // called through a null pointer.
    if (services.launcher == nullptr || services.launcher->start(updateFile, {updateFile, kUpdateArgument}) != S_OK) {
        updateFolder.reset();
        updateFile.clear();
        setStatus(kCannotExecute);
        return;
    }
    // The update runs from the folder; the settings were kept after authentication.
    updateFolder->keep();
    // Ending the program comes after keep(), since the folder has to be marked to stay before this
    // screen and its folder object can be destroyed.
    services.launcher->endProgram();
}

void LoginScreen::pollPlayerInfo() {
    std::string reply;
    if (pollStage(LoginStage::PlayerInfo, kRetrievingPlayer, reply)) handlePlayerInfo(reply);
}

// Fills the global pilot record from the reply. If that fails, the screen stays open with a status
// text, and no request is left to block another login.
void LoginScreen::handlePlayerInfo(std::string_view reply) {
    stageFlags[static_cast<std::size_t>(LoginStage::PlayerInfo)] = false;
    if (!game::parsePilotStats(game::globalPilotStats(), reply)) {
        setStatus(kUnreadablePlayer);
        return;
    }
    runMainScreen();
}

// Frees this screen's widgets before the menu starts, and opens the listening port while no menu
// is running yet. openMainScreen returns only when the menu has ended.
void LoginScreen::runMainScreen() {
    release();
    pokeListenPort();
    openMainScreen();
    // The run ends after this update; its render is skipped.
    done = true;
}

// The menu is a local object, so it is destroyed before this returns. It is given the same service
// address the login used.
void LoginScreen::openMainScreen() {
    MainScreen menu(MainScreenServices{services.service});
    (void)menu.run();
}

}  // namespace screens

#pragma once
// The program's first screen: the pilot's user name and password, then a fixed chain of
// service requests, the login stages: authentication, the version check, the download of
// a newer version (only when the service names one) and the player information. The last
// stage fills the pilot's record and runs the main menu inside this screen's update; when
// the main menu returns, this screen ends, and with it the program. Construct, run, delete.
//
// Threads: the screen lives on the main thread; only its one request's worker runs beside
// it. The screen polls the request each update, joins it once it has ended, and cancels and
// joins it when the screen is deleted. The password goes only into the request paths the
// service protocol asks for; it is never logged or shown.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/check_box.h"
#include "engine/gui/text_field.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"
#include "net/web_request.h"
#include "platform/shell/update.h"
#include "screens/service_address.h"

namespace screens {

enum class LoginStage : std::size_t { Authenticate, VersionCheck, UpdateDownload, PlayerInfo };
inline constexpr std::size_t kLoginStageCount = 4;

// What the login needs of the program around it.
struct LoginServices {
    ServiceAddress service;
    // Starts a verified update; none: an update is never started.
    shell::UpdateLauncher* launcher = nullptr;
    // Keeps the settings (called after a successful authentication); none: nothing is kept.
    std::function<void()> saveSettings;
    // Where the update's private folder is made; empty: the system's temporary folder.
    std::string temporaryFolder;
};

class LoginScreen : public app::Screen {
public:
    static constexpr int kMinUserNameLength = 6;
    static constexpr int kMaxUserNameLength = 16;
    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMaxPasswordLength = 12;
    static constexpr std::int32_t kAuthenticateTimeoutMs = 15000;
    static constexpr std::int32_t kVersionCheckTimeoutMs = 10000;
    static constexpr std::int32_t kPlayerInfoTimeoutMs = 12000;
    // Replies and status texts are taken up to this many characters.
    static constexpr std::size_t kMaxTextLength = 4095;
    // The largest signed update accepted: what a download may bring.
    static constexpr std::size_t kMaxSignedUpdateBytes = net::WebRequest::kMaxDownloadBytes;
    static constexpr std::uint32_t kStatusColour = 0xFFFF0000u;
    static constexpr std::uint32_t kHoverTint = 0xFF00FF00u;
    static constexpr std::uint32_t kPlainTint = 0xFFFFFFFFu;
    static constexpr int kListenPort = 4001;

    explicit LoginScreen(LoginServices services);
    ~LoginScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    // The chain, stage by stage. Each stage starts only when no request exists.
    void startAuthentication();
    void pollAuthentication();
    void handleAuthenticated(std::string_view reply);
    void pollVersionCheck();
    void parseVersionReply(std::string_view reply);
    void checkVersion(std::int32_t latest, const std::optional<std::string>& address);
    void pollUpdateDownload();
    void runDownloadedUpdate();
    void pollPlayerInfo();
    void handlePlayerInfo(std::string_view reply);
    void runMainScreen();

    [[nodiscard]] bool stageRunning(LoginStage stage) const { return stageFlags[static_cast<std::size_t>(stage)]; }
    [[nodiscard]] bool requestInFlight() const { return request != nullptr; }
    [[nodiscard]] const std::string& updatePath() const { return updateFile; }
    [[nodiscard]] const LoginServices& loginServices() const { return services; }

    // None before load and after release.
    [[nodiscard]] gui::TextField* userNameField() const { return userName.get(); }
    [[nodiscard]] gui::TextField* passwordField() const { return password.get(); }
    [[nodiscard]] gui::Button* loginButton() const { return login.get(); }
    [[nodiscard]] gui::CheckBox* rememberBox() const { return remember.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }
    [[nodiscard]] gui::Button* quitButton() const { return quit.get(); }
    [[nodiscard]] image::Texture* tickTexture() const { return tick.get(); }

protected:
    // Creates, runs and deletes the main menu; a test puts a stand-in there.
    virtual void openMainScreen();

private:
    // One stage's request: made, aimed, started and its flag set; a text in the status when
    // it cannot be sent.
    void startStage(LoginStage stage, std::unique_ptr<net::WebRequest> next);
    [[nodiscard]] std::unique_ptr<net::WebRequest> serviceRequest(const std::optional<std::string>& path,
                                                                  std::int32_t timeoutMs);
    // The common part of the four polls: true with the reply once the stage's request has
    // ended well; its running text while it runs, its failure text when it failed.
    [[nodiscard]] bool pollStage(LoginStage stage, std::string_view runningText, std::string& reply);
    void showDownloadProgress();
    void dropRequest();
    void setStatus(std::string_view text);
    void handleTab();
    void startDownload(const std::string& host, std::uint16_t port, const std::string& path,
                       const std::string& fileName);

    LoginServices services;
    std::unique_ptr<image::Texture> tick;
    std::unique_ptr<gui::TextField> userName;
    std::unique_ptr<gui::TextField> password;
    std::unique_ptr<gui::Button> login;
    std::unique_ptr<gui::CheckBox> remember;
    std::unique_ptr<gui::TextLabel> status;
    std::unique_ptr<gui::Button> quit;
    std::unique_ptr<net::WebRequest> request;
    std::array<bool, kLoginStageCount> stageFlags{};
    std::unique_ptr<shell::PrivateFolder> updateFolder;
    std::string updateFile;  // the downloaded update, in its private folder
};

// Opens the match port once and closes it at once: the desktop's firewall, where it asks,
// asks now rather than in the middle of a match. Nothing is reported; no socket stays open.
void pokeListenPort();

}  // namespace screens

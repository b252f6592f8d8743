#pragma once
// The logged-in pilot's career: user name and avatar, the rank as a row of ten insignia,
// the 28 medals (won bright, the rest dark) and nine values, the first of them the world
// ranking, which the service is asked for when the screen opens ("..." until it comes).
// A click on the avatar opens the desktop's file chooser; the picture picked there is
// scaled to 64 x 64 and becomes the pilot's avatar file, or, on any failure, a message
// says the old one stays. OK or Escape closes. Construct, run, delete.
//
// Threads: the screen lives on the main thread; only its request's worker runs beside
// it. The screen reads the request only in update, joins it once it has ended, and
// cancels and joins it when the screen is deleted.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"
#include "game/avatar_file.h"
#include "game/pilot_stats.h"
#include "net/web_request.h"
#include "platform/shell/picture_chooser.h"
#include "screens/service_address.h"

namespace screens {

// Where the screen keeps the avatar and who picks pictures for it.
struct PilotStatsOptions {
    // The folder "avatar.qxi" is read from and written into.
    std::filesystem::path avatarFolder = game::avatarFolder();
    // None: the desktop's own chooser.
    shell::PictureChooser* chooser = nullptr;
};

// The most of the ranking reply's text behind its first line feed that is kept.
inline constexpr std::size_t kMaxRankingTextLength = 63;

// What the ranking reply gives as the world ranking: everything behind its first line
// feed (further line feeds included), cut at kMaxRankingTextLength characters; none
// when the reply has no line feed. The reply ends at its first NUL byte.
[[nodiscard]] std::optional<std::string> rankingFromReply(std::string_view reply);

class PilotStatsScreen : public app::Screen {
public:
    static constexpr int kValueCount = 9;
    static constexpr std::int32_t kRequestTimeoutMs = 12000;
    // The most of a reply the screen reads.
    static constexpr std::size_t kMaxReplyBytes = 4095;
    // A picture larger than this either way is refused; this size itself is taken.
    static constexpr int kMaxPictureEdgePx = 1024;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr std::uint32_t kMedalDark = 0xFF444444u;
    static constexpr std::uint32_t kInsigniaPassed = 0xFFBBBBBBu;
    static constexpr std::uint32_t kInsigniaAhead = 0xFF333333u;
    static constexpr std::uint32_t kStatusColour = 0xFFFF0000u;

    static constexpr const char* kChangeText = "Click to change avatar";
    static constexpr const char* kChooserTitle = "Pick an avatar...";
    static constexpr const char* kLoadFailedText =
        "There was an error loading the image.\nYour old image will continue to be used.";
    static constexpr const char* kTooLargeText = "Please select an image with a size of less than 1024.";
    static constexpr const char* kResizeFailedText =
        "There was an error resizing the image.\nYour old image will continue to be used.";
    static constexpr const char* kSaveFailedText =
        "There was an error saving the image.\nYour old image will continue to be used.";

    // The medal pictures in medal order, and the insignia picture.
    [[nodiscard]] static const std::array<std::string, game::kMedalCount>& medalPictureNames();
    static constexpr const char* kInsigniaPicture = "medalRank.tga";
    // The chooser's type list, the first selected.
    [[nodiscard]] static const std::vector<shell::FileFilter>& pictureFilters();

    // `pilot` is the logged-in pilot's record; it outlives the screen.
    PilotStatsScreen(ServiceAddress service, const game::PilotStats& pilot, PilotStatsOptions options = {});
    ~PilotStatsScreen() override;

    [[nodiscard]] Status load() override;
    void release() override;
    void begin() override;
    void keys() override { handleInput(); }
    void update() override;
    void render() override;

    // The ranking request for the pilot, started on its own thread.
    void startStatsRequest();
    void handleInput();
    // The world ranking from a ranking reply; a reply without a line feed changes nothing.
    void parseStatsReply(std::string_view reply);
    // The chooser, around it the switch to a window and back when the display is full
    // screen, and the picked picture made the avatar.
    void pickAvatar();

    [[nodiscard]] const std::string& rankingText() const { return ranking; }
    [[nodiscard]] bool requestInFlight() const { return request != nullptr; }
    [[nodiscard]] const std::filesystem::path& avatarFolder() const { return options.avatarFolder; }

    // None before load and after release.
    [[nodiscard]] image::Texture* avatarPicture() const { return avatar.get(); }
    [[nodiscard]] gui::Button* avatarButton() const { return avatarElement.get(); }
    [[nodiscard]] image::Texture* medalPicture(int medal) const;
    [[nodiscard]] gui::ScreenElement* medalElement(int medal) const;
    [[nodiscard]] image::Texture* insigniaPicture() const { return insignia.get(); }
    [[nodiscard]] gui::ScreenElement* insigniaElement(int rank) const;
    [[nodiscard]] gui::TextLabel* nameLabel() const { return name.get(); }
    [[nodiscard]] gui::TextLabel* changeLabel() const { return change.get(); }
    [[nodiscard]] gui::TextLabel* valueLabel(int index) const;
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }

protected:
    // The picked picture at 64 x 64; a test makes it fail.
    [[nodiscard]] virtual Status resampleAvatar(image::Texture& source, std::unique_ptr<image::Texture>& out);

private:
    enum class Replacement { Replaced, LoadFailed, TooLarge, ResizeFailed, SaveFailed };

    [[nodiscard]] Status loadPictures();
    void makeElements();
    void showValues();
    void pollRequest();
    void setStatus(std::string text);
    void dropRequest();

    // In pilot_stats_avatar.cpp.
    [[nodiscard]] shell::PictureChooser& chooser();
    [[nodiscard]] Replacement replaceAvatar(const std::filesystem::path& picture);
    void tellPlayer(const char* text, bool information) const;
    void leaveFullScreen();
    void returnToFullScreen();

    ServiceAddress address;
    const game::PilotStats& pilot;
    PilotStatsOptions options;
    std::unique_ptr<shell::PictureChooser> desktopChooser;
    std::unique_ptr<image::Texture> avatar;
    std::unique_ptr<gui::Button> avatarElement;
    std::array<std::unique_ptr<image::Texture>, game::kMedalCount> medalPictures;
    std::array<std::unique_ptr<gui::ScreenElement>, game::kMedalCount> medals;
    std::unique_ptr<image::Texture> insignia;
    std::array<std::unique_ptr<gui::ScreenElement>, game::kRankCount> insigniaElements;
    std::unique_ptr<gui::TextLabel> change;
    std::unique_ptr<gui::TextLabel> name;
    std::array<std::unique_ptr<gui::TextLabel>, kValueCount> values;
    std::unique_ptr<gui::TextLabel> status;
    std::unique_ptr<net::WebRequest> request;
    std::string ranking = "...";
    // The status label's text, kept across device resets.
    std::string statusLine;
};

}  // namespace screens

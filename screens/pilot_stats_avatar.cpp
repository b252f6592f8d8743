// The avatar change of the pilot statistics screen: the desktop's chooser, the switch to a
// window around it when the display is full screen (a chooser cannot show over a
// full-screen device), and the picked picture checked, scaled and kept. The avatar file is
// written to a temporary name beside it and renamed, so every failure leaves the old file
// and the old picture as they were.

#include "app/process_flags.h"
#include "app/services.h"
#include "app/settings.h"
#include "engine/image/image_loader.h"
#include "engine/image/own_image_files.h"
#include "engine/image/picture_extent.h"
#include "engine/render/renderer.h"
#include "platform/base/atomic_file.h"
#include "platform/base/log.h"
#include "platform/window/app_window.h"
#include "platform/window/message_box.h"
#include "screens/pilot_stats_screen.h"

namespace screens {

namespace {

constexpr const char* kLog = "stats";
// Larger files are not read: an uncompressed 1024 x 1024 picture is 4 MiB.
constexpr std::size_t kMaxPictureFileBytes = 64u * 1024u * 1024u;

// The window the chooser is shown beside: 5/6 of the screen, 1/12 in from its corner.
void placeWindowed(window::AppWindow* w) {
    if (w == nullptr) return;
    w->moveOuter(w->screenWidth() / 12, w->screenHeight() / 12);
    w->setOuterSize(w->screenWidth() * 5 / 6, w->screenHeight() * 5 / 6);
}

}  // namespace

Status PilotStatsScreen::resampleAvatar(image::Texture& source, std::unique_ptr<image::Texture>& out) {
    const render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return D3DERR_INVALIDCALL;
    return image::resampleTexture(source, out, r->deviceContext(), game::kAvatarSide, game::kAvatarSide);
}

shell::PictureChooser& PilotStatsScreen::chooser() {
    if (options.chooser != nullptr) return *options.chooser;
    if (!desktopChooser) desktopChooser = std::make_unique<shell::DesktopPictureChooser>();
    return *desktopChooser;
}

void PilotStatsScreen::tellPlayer(const char* text, bool information) const {
    window::MessageBoxes* boxes = app::services().boxes;
    if (boxes == nullptr) {
        qxlog::write(qxlog::Level::Warning, kLog, "%s", text);
        return;
    }
    (void)boxes->show("", text, window::BoxButtons::Ok,
                      information ? window::BoxIcon::Information : window::BoxIcon::Stop);
}

void PilotStatsScreen::pickAvatar() {
    const bool wasFullScreen = !app::globalSettings().windowed;
    if (wasFullScreen) leaveFullScreen();
    const shell::PictureChoice choice = chooser().choosePicture(kChooserTitle, pictureFilters());
    switch (choice.outcome) {
        case shell::PictureChoice::Outcome::Chosen:
            switch (replaceAvatar(choice.path)) {
                case Replacement::Replaced: break;
                case Replacement::LoadFailed: tellPlayer(kLoadFailedText, false); break;
                case Replacement::TooLarge: tellPlayer(kTooLargeText, true); break;
                case Replacement::ResizeFailed: tellPlayer(kResizeFailedText, false); break;
                case Replacement::SaveFailed: tellPlayer(kSaveFailedText, false); break;
            }
            break;
        case shell::PictureChoice::Outcome::NoChooser: tellPlayer(choice.message.c_str(), true); break;
        case shell::PictureChoice::Outcome::Cancelled:
        case shell::PictureChoice::Outcome::Failed: break;
    }
    // The click that opened the dialog, and any pressed in it, are not seen again.
    poll();
    poll();
    if (wasFullScreen) returnToFullScreen();
}

PilotStatsScreen::Replacement PilotStatsScreen::replaceAvatar(const std::filesystem::path& chosen) {
    const render::Renderer* r = app::currentRenderer();
    if (r == nullptr) return Replacement::LoadFailed;
    // The file itself, where the chooser named it through a link.
    std::error_code ec;
    const std::filesystem::path picture = std::filesystem::canonical(chosen, ec);
    std::vector<std::uint8_t> bytes;
    if (ec || files::readWholeFile(picture, kMaxPictureFileBytes, bytes) != files::ReadResult::Ok) {
        qxlog::write(qxlog::Level::Warning, kLog, "the picked picture %s cannot be read", chosen.c_str());
        return Replacement::LoadFailed;
    }
    // Refused by what the header claims, before a pixel of it is decoded.
    const std::optional<d3dx::ImageExtent> extent = image::readPictureExtent(bytes, picture.filename().string());
    if (extent && (extent->width > kMaxPictureEdgePx || extent->height > kMaxPictureEdgePx)) {
        return Replacement::TooLarge;
    }
    std::unique_ptr<image::Texture> loaded;
    const Status loadStatus =
        image::loadTexture(loaded, r->deviceContext(), sys::ContentFolder(picture.parent_path()),
                           picture.filename().string());
    if (loadStatus != S_OK) {
        qxlog::write(qxlog::Level::Warning, kLog, "the picked picture %s does not load: %s", picture.c_str(),
                     statusText(loadStatus));
        return Replacement::LoadFailed;
    }
    // A file whose header was not read is held to the same limit once decoded.
    if (loaded->textureWidth() > kMaxPictureEdgePx || loaded->textureHeight() > kMaxPictureEdgePx) {
        return Replacement::TooLarge;
    }
    if (loaded->textureWidth() != game::kAvatarSide || loaded->textureHeight() != game::kAvatarSide) {
        std::unique_ptr<image::Texture> scaled;
        if (const Status s = resampleAvatar(*loaded, scaled); s != S_OK || !scaled) {
            qxlog::write(qxlog::Level::Warning, kLog, "the picked picture cannot be scaled: %s", statusText(s));
            return Replacement::ResizeFailed;
        }
        loaded = std::move(scaled);
    }
    const std::filesystem::path& folder = options.avatarFolder;
    if (folder.empty() || !files::makePrivateFolder(folder) ||
        image::saveQxiImage(*loaded, folder / game::kAvatarFileName) != S_OK) {
        qxlog::write(qxlog::Level::Warning, kLog, "the avatar cannot be written into %s", folder.c_str());
        return Replacement::SaveFailed;
    }
    avatar = std::move(loaded);
    if (avatarElement) avatarElement->setTexture(avatar.get());
    return Replacement::Replaced;
}

void PilotStatsScreen::leaveFullScreen() {
    app::globalSettings().windowed = true;
    app::loopFlags().appActive = false;
    window::AppWindow* w = app::services().window;
    if (w != nullptr) w->applyStyle(app::windowedStyle());
    app::loopFlags().appActive = true;
    reset();
    placeWindowed(w);
}

void PilotStatsScreen::returnToFullScreen() {
    app::Settings& s = app::globalSettings();
    s.windowed = false;
    app::loopFlags().appActive = false;
    window::AppWindow* w = app::services().window;
    if (w != nullptr) w->applyStyle(window::kFullScreenStyle);
    // The rebuild makes the full-screen device from the settings and goes on in a window
    // (the settings then say so) when that device cannot be made.
    reset();
    if (s.windowed) {
        qxlog::write(qxlog::Level::Warning, kLog, "full screen could not be set again; staying windowed");
        if (w != nullptr) w->applyStyle(app::windowedStyle());
        placeWindowed(w);
    }
    app::loopFlags().appActive = true;
}

}  // namespace screens

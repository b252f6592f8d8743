/*
 * Keeps one table that ties a file name to an encoding and a drawing function, and derives
 * everything else from it. Writing asks for the names, then looks each one up again to draw,
 * encode and store it, so one finished canvas at a time is held. An empty byte list is the single
 * sign of failure from the table lookup to the writer. A new picture needs only a new row.
 */
#include "tools/picgen/picture_set.h"

#include <functional>

#include "platform/d3dx/image_encode.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"
#include "tools/picgen/backdrop_pictures.h"
#include "tools/picgen/display_pictures.h"
#include "tools/picgen/lobby_picture.h"
#include "tools/picgen/menu_pictures.h"
#include "tools/picgen/option_pictures.h"
#include "tools/picgen/select_backdrop.h"
#include "tools/picgen/score_table_backdrop.h"
#include "tools/picgen/widget_pictures.h"

namespace picgen {

namespace {

enum class Encoding { Tga32, Bmp24, Jpeg };

// The drawing function is stored, not its result, so building the table paints nothing. The
// encoding is set by hand and nothing compares it with the extension in the name, so keep the two
// in step.
struct PictureSource {
    const char* name;
    Encoding encoding;
    std::function<Canvas()> draw;
};

constexpr int kJpegQuality = 92;

std::vector<std::uint8_t> encode(const Canvas& canvas, Encoding encoding) {
    const d3dx::ArgbImage image = canvas.toArgb();
    switch (encoding) {
        // The TGA writer takes an image type of its own, so the pixels are copied into one of the
        // same size.
        case Encoding::Tga32: {
            assets::ArgbImage tga(image.width, image.height);
            tga.pixels = image.pixels;
            return assets::encodeTga32(tga);
        }
        case Encoding::Bmp24:
            return d3dx::encodeBmp(image, 24);
        case Encoding::Jpeg:
            return d3dx::encodeJpeg(image, kJpegQuality);
    }
    // Reached only by a value outside the enumeration; the empty result then counts as a failed
    // encoding.
    return {};
}

std::vector<PictureSource> sources() {
    return {
        {"button.tga", Encoding::Tga32, drawButtonFace},
        {"buttonBlank.tga", Encoding::Tga32, drawButtonBlank},
        {"checked.tga", Encoding::Tga32, [] { return drawCheckBox(true); }},
        {"unchecked.tga", Encoding::Tga32, [] { return drawCheckBox(false); }},
        {"black.tga", Encoding::Tga32, drawBlack},
        {"sliderMarker.tga", Encoding::Tga32, drawSliderMarker},
        {"sliderRail.tga", Encoding::Tga32, drawSliderRail},
        {"background.bmp", Encoding::Bmp24, drawMenuBackground},
        {"blankscreen_lowres.jpg", Encoding::Jpeg, drawMessageBackdrop},
        {"tick.tga", Encoding::Tga32, drawTickBox},
        {"loginscreen.jpg", Encoding::Jpeg, drawLoginScreen},
        {"mainscreen.jpg", Encoding::Jpeg, drawMainScreen},
        {"blankscreen.jpg", Encoding::Jpeg, drawCreditsBackdrop},
        {"selectscreen.jpg", Encoding::Jpeg, drawSelectBackdrop},
        {"highscorescreen.jpg", Encoding::Jpeg, drawScoreTableBackdrop},
        {"lobbyscreen.jpg", Encoding::Jpeg, drawLobbyScreen},
        {"resolutionScreen.jpg", Encoding::Jpeg, drawResolutionScreen},
        {"performanceScreen.jpg", Encoding::Jpeg, drawPerformanceScreen},
        {"optionsscreen.jpg", Encoding::Jpeg, drawOptionsScreen},
        {"soundscreen.jpg", Encoding::Jpeg, drawSoundScreen},
        {"controllerscreen.jpg", Encoding::Jpeg, drawControllerScreen},
    };
}

}  // namespace

std::vector<std::string> startupPictureNames() {
    std::vector<std::string> names;
    for (const PictureSource& source : sources()) names.emplace_back(source.name);
    return names;
}

// The match is exact, including case: "resolutionScreen.jpg" is found, "resolutionscreen.jpg" is
// not. Only the matching row is drawn.
std::vector<std::uint8_t> encodePicture(std::string_view name) {
    for (const PictureSource& source : sources()) {
        if (name == source.name) return encode(source.draw(), source.encoding);
    }
    return {};
}

bool writeStartupPictures(const std::filesystem::path& folder) {
    bool written = true;
    for (const std::string& name : startupPictureNames()) {
        const std::vector<std::uint8_t> bytes = encodePicture(name);
        // `written` stands last so that an earlier failure does not stop the later pictures: if
        // the first fails, the second is still encoded and stored, and the result stays false.
        // With empty bytes the writer is not called.
        written = !bytes.empty() && assets::writeFileAtomically(folder / name, bytes) && written;
    }
    return written;
}

}  // namespace picgen

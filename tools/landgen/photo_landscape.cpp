/*
 * Writes the whole folder of a photo landscape from one design. writePhotoLandscape makes the
 * folders first, then writes the scene text, its integrity file, the ground mesh, the panels, the
 * bump picture and the sounds, stopping at the first failure with the reason in error. Files
 * written before a failure stay in place. The helpers share no state beyond the design and the
 * folder.
 */
#include "tools/landgen/photo_landscape.h"

#include <cstdio>
#include <system_error>

#include "engine/sound/wave_file.h"
#include "tools/assets/asset_file.h"
#include "tools/landgen/mesh_builder.h"
#include "tools/landgen/periodic_noise.h"
#include "tools/landgen/photo_panels.h"
#include "tools/landgen/picture_files.h"
#include "tools/meshgen/primitives.h"
#include "tools/qxw/effect_synth.h"
#include "world/landscape/landscape_integrity.h"

namespace landgen {
namespace {

// The first panel set's pictures, and the second set's at half their size.
constexpr int kPanelSide = 512;
constexpr int kSmallPanelSide = 256;
constexpr int kBumpSide = 256;
// The ground square's cells: enough faces for the ground grid to find them quickly.
constexpr int kGroundCells = 16;

// Nine significant digits are enough for a float to read back as the same value.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// Padded to eight digits, so a colour with a small alpha keeps its leading zeros.
std::string hex(std::uint32_t v) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", v);
    return buffer;
}

std::string vector(d3dx::Vector3 v) { return number(v.x) + " " + number(v.y) + " " + number(v.z); }

bool writeText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (assets::writeFileAtomically(file, bytes)) return true;
    error = "cannot write " + file.string();
    return false;
}

// The field itself, flat at height 0 over the landscape's size each way; the backdrop
// shows it, so the square only needs its shape and a plain grass colour.
bool writeGround(const PhotoLandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    MeshBuilder ground;
    const int grass = ground.material(makeMaterial({design.grassLight.r, design.grassLight.g, design.grassLight.b, 1.0f}));
    // The size is a half-width, hence the doubling: 800 gives a square of 1600 m, with cells of
    // 100 m.
    ground.add(meshgen::makeGrid(2.0f * design.sizeM, 2.0f * design.sizeM, kGroundCells, kGroundCells), {}, grass);
    return ground.write(folder / "ground.x", error);
}

bool writePanels(const PhotoLandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    const PanoramaShader shader(design);
    for (int panel = 0; panel < kPhotoPanels; ++panel) {
        // Panels count from 0 in the code but from 1 in the file names, so panel 0 becomes
        // "L1.bmp" and "1.bmp". Both sizes are painted from the same shader and cover the same
        // angles.
        const std::string index = std::to_string(panel + 1);
        if (!writePicture(folder / ("L" + index + ".bmp"), paintPanoramaPanel(shader, design, panel, kPanelSide),
                          error) ||
            !writePicture(folder / (index + ".bmp"), paintPanoramaPanel(shader, design, panel, kSmallPanelSide),
                          error)) {
            return false;
        }
    }
    return true;
}

// Tufts of a few centimetres that repeat across the field.
bool writeBumps(const PhotoLandscapeDesign& design, const std::filesystem::path& folder, std::string& error) {
    // Three octaves from 16 cells give lattices of 16, 32 and 64 cells, so the finest cell is 4
    // pixels wide. The seed offset differs from those of the panel noises, which keeps the
    // patterns unrelated.
    const PeriodicNoise bumps(design.seed + 11, 16);
    std::vector<float> values(static_cast<std::size_t>(kBumpSide) * kBumpSide);
    for (int y = 0; y < kBumpSide; ++y) {
        for (int x = 0; x < kBumpSide; ++x) {
            // Adding a half samples at the pixel's centre.
            values[static_cast<std::size_t>(y * kBumpSide + x)] =
                bumps.fractal((static_cast<float>(x) + 0.5f) / kBumpSide, (static_cast<float>(y) + 0.5f) / kBumpSide, 3);
        }
    }
    return writePicture(folder / "bumpmap.bmp", greyImage(kBumpSide, kBumpSide, values), error);
}

// Takes the file names from the synthesiser and expects the folder to exist already.
bool writeEffectSounds(const std::filesystem::path& folder, std::string& error) {
    for (const qxwtool::EffectSound& effect : qxwtool::synthesiseEffectSounds()) {
        if (!assets::writeFileAtomically(folder / effect.fileName, sound::encodeWave(effect.sound))) {
            error = "cannot write " + (folder / effect.fileName).string();
            return false;
        }
    }
    return true;
}

}  // namespace

// The fog and the sky's horizon share the colour C9D6E2, so distant ground fades into the
// backdrop; change them together. Fields not set here, such as the horizon fraction and the eye
// height, keep their defaults.
PhotoLandscapeDesign larkfieldDesign() {
    PhotoLandscapeDesign d;
    d.name = "Larkfield";
    d.seed = 7301;
    d.sizeM = 800.0f;
    d.ambientColour = 0xFF8A8A86u;
    d.lightPosition = {-4000.0f, 9000.0f, 6000.0f};
    d.lightDiffuse = {1.0f, 0.96f, 0.88f};
    d.lightSpecular = {0.5f, 0.5f, 0.45f};
    d.fogColour = 0xFFC9D6E2u;
    d.fogStartM = 1200.0f;
    d.fogEndM = 4800.0f;
    d.backgroundColour = 0xFF9DB4CCu;
    d.sky.zenith = picgen::rgb(0x3F6FB0);
    d.sky.horizon = picgen::rgb(0xC9D6E2);
    d.sky.ground = picgen::rgb(0x5C7A3A);
    d.sky.sunColour = picgen::rgb(0xFFF4D6);
    d.farHills = picgen::rgb(0x7F94A3);
    d.treeLine = picgen::rgb(0x2F4A25);
    d.grassLight = picgen::rgb(0x6E9A45);
    d.grassDark = picgen::rgb(0x557E34);
    d.strip = picgen::rgb(0x8DB260);
    return d;
}

std::vector<PhotoLandscapeDesign> allPhotoDesigns() { return {larkfieldDesign()}; }

std::string photoSceneFileText(const PhotoLandscapeDesign& d) {
    std::string t;
    t += "SIZE " + number(d.sizeM) + "\n";
    t += "AMBIENT " + hex(d.ambientColour) + "\n";
    t += "LIGHT_POSITION " + vector(d.lightPosition) + "\n";
    t += "LIGHT_DIFFUSE " + vector(d.lightDiffuse) + "\n";
    t += "LIGHT_SPECULAR " + vector(d.lightSpecular) + "\n";
    t += "FOG_COLOUR " + hex(d.fogColour) + "\n";
    t += "FOG_START " + number(d.fogStartM) + "\n";
    t += "FOG_END " + number(d.fogEndM) + "\n";
    t += "BACKGROUND " + hex(d.backgroundColour) + "\n";
    // The panels are painted from this fraction and the vertical extent too. With the defaults,
    // 0.66 of 100 degrees puts the top edge at 66 degrees up and the bottom at 34 down, so the
    // pictures must be painted again if either changes.
    t += "HORIZON " + number(d.horizonFraction) + "\n";
    t += "FIELD_OF_VIEW " + number(d.fieldOfViewDeg) + "\n";
    t += "VERTICAL_EXTENT " + number(d.verticalExtentDeg) + "\n";
    return t;
}

bool writePhotoLandscape(const PhotoLandscapeDesign& design, const std::filesystem::path& photoFolder,
                         std::string& error) {
    const std::filesystem::path folder = photoFolder / design.name;
    std::error_code ec;
    // Creating the inner folder makes its parents as well, and folders that already exist are no
    // error.
    std::filesystem::create_directories(folder / "sounds", ec);
    if (ec) {
        error = "cannot make the folders of " + folder.string();
        return false;
    }
    // Kept in one string because the integrity file is made from its length. Text changed after
    // this point would no longer agree with that file.
    const std::string scene = photoSceneFileText(design);
    return writeText(folder / (design.name + ".scn"), scene, error) &&
           writeText(folder / world::kIntegrityFileName, world::integrityFileText(scene.size()), error) &&
           writeGround(design, folder, error) && writePanels(design, folder, error) &&
           writeBumps(design, folder, error) && writeEffectSounds(folder / "sounds", error);
}

}  // namespace landgen

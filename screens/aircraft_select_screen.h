#pragma once
// The choice of the aircraft a pilot flies: the aircraft of category 1 as pages of six
// thumbnails, the selected one's display name, power plant and six rating bars from its
// "info.txt", and a preview of it turning slowly in a small physics scene of its own.
// An aircraft an award unlocks cannot be confirmed until the pilot holds that medal.
// Constructed with the current aircraft index; run returns the chosen index into the
// sorted aircraft names, or -1 when the choice is cancelled. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "engine/gui/button.h"
#include "engine/gui/screen_element.h"
#include "engine/gui/text_label.h"
#include "engine/image/texture.h"
#include "engine/mesh/layer_textures.h"
#include "engine/render/render_state_layer.h"
#include "flight/aircraft/aircraft.h"
#include "flight/scene/physics_scene.h"
#include "platform/d3dx/math.h"
#include "screens/aircraft_info.h"

namespace screens {

inline constexpr const char* kAircraftLoadFailed =
    "The aircraft failed to load.\nRe-installing the program may fix the problem.\n";
inline constexpr const char* kAwardRequired = "This aircraft requires the corresponding award.";
inline constexpr const char* kEnvMapFile = ".\\envmap.bmp";
inline constexpr const char* kStatBarFile = "statBar.tga";
// The preview shows every aircraft with this bounding radius.
inline constexpr float kPreviewRadius = 1.25f;
// Radians per millisecond: one turn in 50 s.
inline constexpr float kTurntableRadPerMs = 0.0001256637f;
// Bar length units per millisecond: 70 per second.
inline constexpr float kBarUnitsPerMs = 0.07f;

// 1.25 over the radius; 1 for a radius of 0, below 0 or not finite.
[[nodiscard]] float previewScale(float boundingRadius);
// The aircraft moved so that its bounding centre stands over the origin with its lowest
// point at height 0, scaled, then turned about the vertical axis.
[[nodiscard]] d3dx::Matrix previewTransform(d3dx::Vector3 boundingCentre, float lowestPoint, float scale,
                                            float turntableRad);
// The "Reflections" setting as the preview's reflection edge: 0, 128, 256, and 512 from 3.
[[nodiscard]] std::int32_t previewReflectionSize(std::int32_t reflectionsSetting);

class AircraftSelectScreen : public app::Screen {
public:
    static constexpr std::int32_t kPerPage = 6;

    explicit AircraftSelectScreen(std::int32_t currentAircraft);
    ~AircraftSelectScreen() override;

    void begin() override;
    [[nodiscard]] Status load() override;
    void release() override;
    void keys() override;
    void update() override;
    void render() override;

    [[nodiscard]] std::int32_t selectedAircraft() const { return selected; }
    [[nodiscard]] std::int32_t shownAircraft() const { return shown; }
    [[nodiscard]] const std::vector<std::string>& offeredList() const { return offered; }
    [[nodiscard]] std::int32_t selection() const { return selectionIndex; }
    [[nodiscard]] std::int32_t pageCount() const { return pages; }
    [[nodiscard]] std::int32_t page() const { return currentPage; }
    [[nodiscard]] std::int32_t shownPage() const { return pageShown; }
    [[nodiscard]] const AircraftInfo& info() const { return aircraftInfo; }
    [[nodiscard]] float shownValue(int rating) const;
    [[nodiscard]] float turntableAngle() const { return turntableRad; }
    [[nodiscard]] float scaleOfPreview() const { return scale; }

    // None before load, after release, past the end of the list or where the thumbnail
    // did not load. k is 0..kPerPage-1 on the shown page.
    [[nodiscard]] gui::Button* thumbnailButton(std::int32_t k) const;
    [[nodiscard]] gui::TextLabel* nameLabel() const { return name.get(); }
    [[nodiscard]] gui::TextLabel* statusLabel() const { return status.get(); }
    [[nodiscard]] gui::TextLabel* powerLabel() const { return power.get(); }
    [[nodiscard]] gui::TextLabel* captionLabel(int i) const;
    [[nodiscard]] gui::ScreenElement* ratingBar(int rating) const;
    [[nodiscard]] gui::Button* previousButton() const { return previous.get(); }
    [[nodiscard]] gui::Button* nextButton() const { return next.get(); }
    [[nodiscard]] gui::Button* pageLeftButton() const { return pageLeft.get(); }
    [[nodiscard]] gui::Button* pageRightButton() const { return pageRight.get(); }
    [[nodiscard]] flight::Aircraft* previewAircraft() const { return preview.get(); }
    [[nodiscard]] flight::PhysicsScene* previewScene() const { return scene.get(); }
    // The preview rectangle in back-buffer fractions.
    [[nodiscard]] static constexpr std::array<float, 4> previewRect() { return {0.25f, 0.22f, 0.55f, 0.4f}; }

protected:
    // Tells the pilot that the preview aircraft did not load: the screen released while the
    // message runs and loaded again afterwards.
    virtual void showLoadFailure();

private:
    void classifyAircraft();
    void setUpAircraftPages();
    void pageOfSelection();
    void loadThumbnailPage();
    void releaseThumbnailPage();
    void createPreviewScene();
    void releasePreviewScene();
    void loadPreviewAircraft();
    void releasePreviewAircraft();
    void readSelectedInfo();
    void aircraftAvailable();
    void createWidgets();
    void releaseWidgets();
    void stepSelection(bool forwards);
    void moveBars(int frameMs);
    void renderPreview();
    void poseForPreview();
    void drawThumbnails();
    void drawRatings();
    [[nodiscard]] bool hasAircraft(std::int32_t index) const;
    [[nodiscard]] render::RenderStateLayer* stateLayer() const;

    std::int32_t selected;
    std::int32_t shown;
    std::vector<std::string> offered;
    std::int32_t selectionIndex = 0;
    std::int32_t pages = 1;
    std::int32_t currentPage = 0;
    std::int32_t pageShown = 0;
    std::array<std::unique_ptr<image::Texture>, kPerPage> thumbnails;
    std::array<std::unique_ptr<gui::Button>, kPerPage> thumbnailButtons;
    std::unique_ptr<gui::TextLabel> name;
    std::unique_ptr<gui::Button> previous;
    std::unique_ptr<gui::Button> next;
    std::unique_ptr<gui::Button> pageLeft;
    std::unique_ptr<gui::Button> pageRight;
    std::unique_ptr<gui::TextLabel> status;
    std::unique_ptr<image::Texture> barImage;
    std::array<std::unique_ptr<gui::TextLabel>, kRatingCount + 1> captions;
    std::array<std::unique_ptr<gui::ScreenElement>, kRatingCount> bars;
    std::unique_ptr<gui::TextLabel> power;
    AircraftInfo aircraftInfo;
    std::array<float, kRatingCount> shownValues{};

    // The preview: its own state layer when the program's graphics have none (tests), the
    // texture source of its meshes, the scene, and the aircraft, deleted in reverse order.
    std::unique_ptr<render::RenderStateLayer> ownLayer;
    std::unique_ptr<mesh::LayerTextures> previewTextures;
    std::unique_ptr<flight::PhysicsScene> scene;
    std::unique_ptr<flight::Aircraft> preview;
    float scale = 1.0f;
    float lowest = 0.0f;
    d3dx::Vector3 centre{};
    float turntableRad = 0.0f;
    bool loadFailureReported = false;
    bool loadFailureToTell = false;
};

}  // namespace screens

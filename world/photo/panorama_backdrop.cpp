/*
 * Turns a heading, a pitch and a field of view into one or two textured quads that show the
 * matching cut of a ring of six pictures. The setters store the angles; panoramaDraw later reads
 * them, works out pixel and texture spans, writes these into the stored screen elements through
 * placePanel and draws them. panoramaSetPanels has to come first, because without a first picture
 * and element nothing is drawn. The free functions at the end derive heading and pitch from an eye
 * and a target.
 */
#include "world/photo/panorama_backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace world {
namespace {

constexpr float kDegPerRad = 57.295776f;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// The photographs' vertical coverage is measured against this many degrees of view.
constexpr float kExtentReferenceDeg = 120.0f;

// A panel of the backdrop: a full-screen element whose quad the backdrop places by hand.
// It draws inside the frame's scene, which is open when the backdrop is drawn as a step of
// the frame, and in a scene of its own otherwise.
class PanelElement final : public gui::ScreenElement {
public:
    PanelElement(render::Renderer& renderer, image::Texture& picture)
        : ScreenElement(0.0f, 0.0f, 1.0f, 1.0f, &renderer, &picture, nullptr) {}

    Status draw(render::Renderer* renderer, std::uint32_t colour) override {
        gfx::Device* device = renderer != nullptr ? renderer->device() : nullptr;
        if (device == nullptr) return S_OK;
        // Device failures only spoil this frame's backdrop.
        bindTexture(*device, texture());
        disableDepthForDraw(*device);
        (void)device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
        (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
        (void)device->setRenderState(gfx::RenderState::SrcBlend, gfx::blend::SrcAlpha);
        (void)device->setRenderState(gfx::RenderState::DestBlend, gfx::blend::InvSrcAlpha);
        (void)device->setTextureStageState(0, gfx::StageState::AddressU, gfx::address::Clamp);
        (void)device->setTextureStageState(0, gfx::StageState::AddressV, gfx::address::Clamp);
        setVertexColours(colour);
        // beginScene fails while a scene is already open, and that failure is the test: the
        // caller's scene then stays open, and endScene closes just a scene begun here.
        const bool ownScene = !failed(device->beginScene());
        drawQuad(*device);
        if (ownScene) (void)device->endScene();
        (void)device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
        (void)device->setRenderState(gfx::RenderState::CullMode, gfx::cull::Ccw);
        (void)device->setTextureStageState(0, gfx::StageState::AddressU, gfx::address::Wrap);
        (void)device->setTextureStageState(0, gfx::StageState::AddressV, gfx::address::Wrap);
        restoreDepthAfterDraw(*device);
        return S_OK;
    }
};

// One panel's quad: from x0 to x1 over the whole height, u0 to u1 across and the view's
// rows of the picture down.
struct PanelSpan {
    float x0, x1, u0, u1;
};

void placePanel(gui::ScreenElement& element, const PanelSpan& span, float heightPx, float vTop, float vBottom) {
    auto& quad = element.vertices();
    quad[0].x = span.x0;
    quad[0].y = 0.0f;
    quad[0].u = span.u0;
    quad[0].v = vTop;
    quad[1].x = span.x1;
    quad[1].y = 0.0f;
    quad[1].u = span.u1;
    quad[1].v = vTop;
    quad[2].x = span.x1;
    quad[2].y = heightPx;
    quad[2].u = span.u1;
    quad[2].v = vBottom;
    quad[3].x = span.x0;
    quad[3].y = heightPx;
    quad[3].u = span.u0;
    quad[3].v = vBottom;
}

}  // namespace

PanoramaBackdrop::~PanoramaBackdrop() {
    for (auto& element : elements_) element.reset();
    for (auto& picture : pictures_) picture.reset();
}

std::unique_ptr<PanoramaBackdrop> panoramaCreate() { return std::make_unique<PanoramaBackdrop>(); }

void PanoramaBackdrop::panoramaSetHeading(float degrees) {
    if (std::isfinite(degrees)) headingDeg = degrees;
}

void PanoramaBackdrop::panoramaSetPitch(float degrees) {
    // Tested before the clamp, which would let a NaN through because comparisons with one are
    // false.
    if (!std::isfinite(degrees)) return;
    pitchDeg = std::min(std::max(degrees, minPitchDeg), maxPitchDeg);
}

void PanoramaBackdrop::panoramaSetRange(float horizonFraction, float verticalExtentDeg) {
    fraction = horizonFraction;
    extentDeg = verticalExtentDeg;
    // With 0.66 and 100 the range is -34 to 66, one extent wide. Pitch 0 then lies at 0.34 of the
    // range, which panoramaDraw turns into v 0.66, the horizon's row counted from the top.
    minPitchDeg = -(1.0f - horizonFraction) * verticalExtentDeg;
    maxPitchDeg = horizonFraction * verticalExtentDeg;
}

void PanoramaBackdrop::panoramaSetFieldOfView(float degrees) {
    if (!std::isfinite(degrees) || degrees <= 0.0f) return;
    fieldOfViewDeg = std::min(degrees, kMaxPanoramaFieldOfViewDeg);
}

void PanoramaBackdrop::panoramaSetPanels(PanoramaPictures pictures, render::Renderer& renderer) {
    // The elements point at the old pictures, so they go before the assignment deletes those.
    // Moving the array moves just the owning pointers, so the textures stay at the addresses the
    // new elements receive.
    for (auto& element : elements_) element.reset();
    pictures_ = std::move(pictures);
    renderer_ = &renderer;
    for (int i = 0; i < kPanoramaPanels; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (pictures_[slot]) elements_[slot] = std::make_unique<PanelElement>(renderer, *pictures_[slot]);
    }
}

image::Texture* PanoramaBackdrop::panelPicture(int panel) const {
    if (panel < 0 || panel >= kPanoramaPanels) return nullptr;
    return pictures_[static_cast<std::size_t>(panel)].get();
}

gui::ScreenElement* PanoramaBackdrop::panelElement(int panel) const {
    if (panel < 0 || panel >= kPanoramaPanels) return nullptr;
    return elements_[static_cast<std::size_t>(panel)].get();
}

Status PanoramaBackdrop::panoramaDraw(render::Renderer& renderer) {
    gfx::Device* device = renderer.device();
    // The first picture is required because its width sets the texel inset used for the other
    // panels too.
    if (device == nullptr || !pictures_[0] || !elements_[0]) return S_OK;
    gfx::Viewport viewport;
    if (failed(device->getViewport(viewport)) || viewport.width == 0 || viewport.height == 0) return S_OK;
    const float range = maxPitchDeg - minPitchDeg;
    // Negated comparisons, so that a NaN also ends here, before the divisions by extentDeg and
    // range.
    if (!(extentDeg > 0.0f) || !(range > 0.0f)) return S_OK;
    const auto w = static_cast<float>(viewport.width);
    const auto h = static_cast<float>(viewport.height);

    // Across: where the view's left edge falls on the ring of panels, in whole turns.
    const float f = fieldOfViewDeg / 360.0f;
    // Half a view left of the heading: heading 0 with 54 degrees gives f 0.15 and left -0.075,
    // which wraps to 0.925.
    float left = headingDeg / 360.0f - f / 2.0f;
    left -= std::floor(left);
    // Down: the view's share of the pictures' height, kept inside them.
    const float span = (h / w) * (kExtentReferenceDeg / extentDeg) * f * 3.0f;
    // The 3 and the 120 reference degrees cancel the 360 in f, so span is field of view x h / w /
    // extent: 54 degrees at 4:3 over 100 gives 0.405.
    const float half = span / 2.0f;
    float t = (pitchDeg - minPitchDeg) / range;
    // At half the view touches the pictures' bottom edge, at 1 - half their top edge.
    t = std::min(std::max(t, half), 1.0f - half);
    const float vTop = 1.0f - t - half;
    const float vBottom = vTop + span;

    // fmod brings a left that rounded up to 1 back to panel 0. For 0.925, s is 5.55: the view
    // starts in panel 5 at u0 0.55.
    const float s = std::fmod(left * static_cast<float>(kPanoramaPanels), static_cast<float>(kPanoramaPanels));
    const int first = std::clamp(static_cast<int>(s), 0, kPanoramaPanels - 1);
    const float u0 = s - static_cast<float>(first);
    // Panels per view, at most one: the view ends on the first panel or on the next.
    const float perView = f * static_cast<float>(kPanoramaPanels);
    // With u0 0.55 and 0.9 panels per view, end is 1.45: the view runs into the next panel, and
    // the seam lies at 0.45 x w / 0.9, half the width.
    const float end = perView + u0;
    const float texel = 0.5f / static_cast<float>(pictures_[0]->textureWidth());
    const int further = static_cast<int>(end);
    const float seam = (1.0f - u0) * w / perView;

    for (int i = 0; i <= further; ++i) {
        const auto panel = static_cast<std::size_t>((first + i) % kPanoramaPanels);
        gui::ScreenElement* element = elements_[panel].get();
        if (element == nullptr) continue;
        PanelSpan quad{};
        if (i == 0) {
            quad = end > 1.0f ? PanelSpan{0.0f, seam, u0, 1.0f - texel} : PanelSpan{0.0f, w, u0, end};
        } else {
            quad = PanelSpan{seam, w, texel, end - 1.0f};
        }
        placePanel(*element, quad, h, vTop, vBottom);
        (void)element->draw(&renderer, kWhite);
    }
    return S_OK;
}

std::optional<float> headingDegrees(d3dx::Vector3 eye, d3dx::Vector3 target) {
    d3dx::Vector3 d = target - eye;
    d.y = 0.0f;
    d = d3dx::vec3Normalize(d);
    if (d3dx::vec3LengthSq(d) == 0.0f) return std::nullopt;
    // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. acos covers
    // 0 to 180, so a negative x is mirrored: d (-1, 0, 0) gives 90, then 270.
    float a = std::acos(std::clamp(d.z, -1.0f, 1.0f)) * kDegPerRad;
    if (d.x < 0.0f) a = 360.0f - a;
    return a;
}

std::optional<float> pitchDegrees(d3dx::Vector3 eye, d3dx::Vector3 target) {
    const d3dx::Vector3 d = d3dx::vec3Normalize(target - eye);
    if (d3dx::vec3LengthSq(d) == 0.0f) return std::nullopt;
    // For a view straight up or down this is the zero vector, so the dot product is 0, acos gives
    // 90 and the sign of d.y decides between 90 and -90.
    const d3dx::Vector3 horizontal = d3dx::vec3Normalize({d.x, 0.0f, d.z});
    float a = std::acos(std::clamp(d3dx::vec3Dot(d, horizontal), -1.0f, 1.0f)) * kDegPerRad;
    if (d.y < 0.0f) a = -a;
    return a;
}

}  // namespace world

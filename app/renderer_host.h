#pragma once
// The renderer and its render-state layer as the program's graphics: made at start-up,
// deleted and made anew on every device rebuild, so nothing of an old device survives.
// Main thread only.

#include <functional>
#include <memory>

#include "app/services.h"
#include "engine/render/render_state_layer.h"
#include "engine/render/renderer.h"
#include "platform/gfx/device.h"

namespace window {
class AppWindow;
}

namespace app {

class RendererHost final : public GraphicsHost {
public:
    using SystemFactory = std::function<std::unique_ptr<gfx::GraphicsSystem>()>;
    // What a new renderer needs before screens use it (the bitmap fonts in their slots).
    using RendererReady = std::function<void(render::Renderer&)>;

    RendererHost(window::AppWindow& window, SystemFactory systemFactory, RendererReady ready,
                 render::DefaultFontFactory defaultFont = {});
    ~RendererHost() override;

    // Which step of making the graphics failed, for the start-up's message.
    enum class Step { None, GraphicsSystem, DisplayFormat, Device };
    // A new renderer with a windowed device on the default adapter and its state layer.
    [[nodiscard]] Status create(Step& failed);
    void destroy();

    [[nodiscard]] bool hasDevice() const override;
    [[nodiscard]] Status present() override;
    [[nodiscard]] Status testCooperativeLevel() override;
    [[nodiscard]] std::uint32_t backBufferWidth() const override;
    [[nodiscard]] std::uint32_t backBufferHeight() const override;
    void recreate() override;
    void showDeviceCursor(bool shown) override;
    void moveDeviceCursor(std::int32_t x, std::int32_t y) override;

    [[nodiscard]] render::Renderer* renderer() const { return rendererPtr.get(); }
    [[nodiscard]] render::RenderStateLayer* stateLayer() const { return layer.get(); }

private:
    [[nodiscard]] Status makeRenderer(bool fullScreen, Step& failed);
    window::AppWindow& window;
    SystemFactory systemFactory;
    RendererReady ready;
    render::DefaultFontFactory defaultFont;
    std::unique_ptr<render::Renderer> rendererPtr;
    std::unique_ptr<render::RenderStateLayer> layer;
};

// The desktop formats the program can draw on.
[[nodiscard]] bool usableDesktopFormat(gfx::Format format);

}  // namespace app

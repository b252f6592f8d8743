#pragma once
// The first screen of the run until the login screen is built on the screen base: the
// window title on black, Escape or a close request ends it. Main thread only.

#include "app/modal_loop.h"

namespace render {
class Renderer;
}

namespace app {

class StartScreen final : public ModalLoop {
public:
    void poll() override;
    void keys() override;
    void render() override;

private:
    std::uint32_t lastMs = 0;
};

}  // namespace app

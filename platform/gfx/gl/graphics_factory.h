#pragma once
// The one place where a graphics backend is chosen.

#include <memory>

#include "platform/gfx/device.h"

namespace gfx {

// Null when the backend cannot start (the reason is logged).
[[nodiscard]] std::unique_ptr<GraphicsSystem> createGraphicsSystem(Backend backend);

}  // namespace gfx

#pragma once
// A mesh as the render-state layer draws it: subset by subset, each with its material
// and texture (the engine's mesh library implements it).

#include "platform/base/status.h"
#include "platform/gfx/device.h"

namespace render {

class DrawableMesh {
public:
    virtual ~DrawableMesh() = default;
    DrawableMesh() = default;
    DrawableMesh(const DrawableMesh&) = delete;
    DrawableMesh& operator=(const DrawableMesh&) = delete;

    // Subsets are numbered 0 .. materialCount() - 1, one per material.
    [[nodiscard]] virtual int materialCount() const = 0;
    [[nodiscard]] virtual const gfx::Material& material(int subset) const = 0;
    // Null when the subset has no texture.
    [[nodiscard]] virtual gfx::BaseTexture* texture(int subset) const = 0;
    [[nodiscard]] virtual Status drawSubset(int subset) = 0;
};

}  // namespace render

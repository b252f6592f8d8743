#pragma once
// The terrain splat renderer of a landscape: its splat layers and the tiles they are
// drawn on. A Scene owns at most one and deletes it with itself, after its objects and
// before its grids; a Scene without one draws no splat layers. Main thread only.

namespace world {

class SplatRenderer {
public:
    SplatRenderer() = default;
    virtual ~SplatRenderer() = default;
    SplatRenderer(const SplatRenderer&) = delete;
    SplatRenderer& operator=(const SplatRenderer&) = delete;
};

}  // namespace world

#pragma once
// Keeps the last presented frame's work, so that a frame which repeats it exactly is not
// drawn again: the back buffer still holds that picture, and present shows it. A still
// screen draws the same frame at every refresh; on a software rasteriser that is the
// whole cost of the screen.
//
// While a frame's clears and draws match the last frame's, one by one, they are held
// back. At the first difference, or when anything is about to read or change what held
// work uses, the held work runs in its order and the rest of the frame runs as it comes.
// A frame whose held work reaches present unchanged and whole needs nothing run.
//
// Leaving a repeated frame undrawn relies on the back buffer's contents after present
// being undefined (the discard swap effect): a frame whose look depends on what the last
// one left there may be shown as the last one left it. Depth and stencil contents are
// kept across presents, so a frame that tests them must clear them whole first, or it is
// drawn every time. Frames that draw into render targets, or write the back buffer by a
// lock, are drawn every time. Main thread only, like the device.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/state_device.h"

namespace gfx::gl {

// What a draw reads besides its state and vertices: the contents of the bound textures
// by stage and of its buffers, as their content versions (0 for none).
struct ContentVersions {
    std::array<std::uint64_t, kMaxTextureStages> textures{};
    std::uint64_t vertexBuffer = 0;
    std::uint64_t indexBuffer = 0;
};

struct ClearWork {
    std::vector<Rect> rects;
    std::uint32_t flags = 0;
    std::uint32_t argb = 0;
    float z = 1.0f;
    std::uint32_t stencil = 0;
};

// One clear or draw as it was asked for, with its own copy of the state and of vertices
// and indices from user memory (buffers' bytes stay in their buffers).
struct HeldWork {
    DeviceState state;
    bool isDraw = false;
    ClearWork clear;
    DrawCall draw;  // its pointers point into `vertices` and `indices` for user memory
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> indices;
    ContentVersions versions;
};

class FrameRepeat {
public:
    // Runs held work now, under the work's own state.
    class Runner {
    public:
        virtual ~Runner() = default;
        virtual void runHeld(const HeldWork& work) = 0;
    };

    // A frame with more work or more bytes of vertices and indices from user memory is
    // not kept, nor the frame after one with more work: the record is for screens, and
    // must stay small beside the drawing.
    static constexpr std::size_t kMaxWork = 512;
    static constexpr std::size_t kMaxUserBytes = 1u << 20;

    // `discardSwap`: the back buffer's contents after present are undefined; without it
    // no frame is left undrawn.
    explicit FrameRepeat(bool discardSwap) : enabled(discardSwap) {}

    // A clear into the back buffer; `whole`: it covers the whole buffer. True when it is
    // held; false when it must run now (held work has run first).
    [[nodiscard]] bool clear(const DeviceState& state, const ClearWork& work, bool whole, Runner& runner);
    // A draw into the back buffer, as `clear`.
    [[nodiscard]] bool draw(const DeviceState& state, const DrawCall& call, const ContentVersions& versions,
                            Runner& runner);
    // Something is about to read the back buffer or change what held work uses: run it.
    void release(Runner& runner);
    // The frame does something that its work cannot stand for (it draws elsewhere, or
    // writes the back buffer directly): run what is held and draw this frame whole.
    void drawWhole(Runner& runner);
    // Ends the frame before present: runs what is held unless the frame repeated the last
    // whole. True when the back buffer already holds the frame and nothing ran.
    bool endFrame(Runner& runner);
    // The back buffer is new (or gone): nothing is kept, nothing held is wanted.
    void forget();
    // Work held back in the current frame.
    [[nodiscard]] std::size_t heldCount() const { return held; }

private:
    // Takes the work into the current frame's record; false when the frame grew too large.
    bool keep(HeldWork&& work);
    // Whether the current frame's newest work matches the last frame's at its place.
    [[nodiscard]] bool matchesLast() const;
    [[nodiscard]] bool hold(Runner& runner);

    bool enabled;
    std::vector<HeldWork> last;     // the last presented frame's work, when `lastValid`
    bool lastValid = false;
    std::vector<HeldWork> current;  // this frame's work so far, when `keeping`
    std::size_t userBytes = 0;
    std::size_t workCount = 0;      // clears and draws of this frame, kept or not
    bool keeping = true;            // this frame may still become the next `last`
    bool holding = true;            // every work so far matched `last` and is held
    std::size_t held = 0;
    bool depthCleared = false;
    bool stencilCleared = false;
};

// Equal state, bit for bit.
[[nodiscard]] bool sameState(const DeviceState& a, const DeviceState& b);

}  // namespace gfx::gl

/*
 * Records each clear and draw of a frame and compares it with the one at the same place in the
 * last frame. A match is only counted, and the caller is told to run nothing; the first mismatch
 * runs the counted work from the front of the record and lets the caller run the new one. The end
 * of the frame either reports a full repeat or makes the new record the one to compare with. While
 * work is being held, the held count equals the length of the current record, which is why running
 * the held work must come before clearing or swapping that record.
 */
#include "platform/gfx/gl/frame_repeat.h"

#include <cstring>

namespace gfx::gl {

namespace {

// The state's structs are compared as bytes: none may hold padding.
static_assert(sizeof(Viewport) == 6 * 4);
// Padding bytes have no defined value, so equal structs could compare as different and a still
// screen would be drawn again.
static_assert(sizeof(Material) == 17 * 4);
static_assert(sizeof(Light) == 26 * 4);
static_assert(sizeof(d3dx::Matrix) == 16 * 4);
static_assert(sizeof(d3dx::Plane) == 4 * 4);
static_assert(sizeof(Rect) == 4 * 4);

template <typename T>
bool sameBytes(const T& a, const T& b) {
    // Stricter than comparing floats: 0.0 and -0.0 differ, while a NaN equals one with the same
    // bits. A needless difference costs only a redraw.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameLights(const std::map<std::uint32_t, LightSlot>& a, const std::map<std::uint32_t, LightSlot>& b) {
    if (a.size() != b.size()) return false;
    // Maps iterate in key order, so equal maps pair up entry by entry; the size check above keeps
    // j from running past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.enabled != j->second.enabled || !sameBytes(i->second.light, j->second.light)) {
            return false;
        }
    }
    return true;
}

bool sameClear(const ClearWork& a, const ClearWork& b) {
    if (a.flags != b.flags || a.argb != b.argb || !sameBytes(a.z, b.z) || a.stencil != b.stencil ||
        a.rects.size() != b.rects.size()) {
        return false;
    }
    // An empty vector may have a null data pointer, which must not reach memcmp.
    return a.rects.empty() || std::memcmp(a.rects.data(), b.rects.data(), a.rects.size() * sizeof(Rect)) == 0;
}

// The vertex and index pointers name each record's own copies and would differ in every frame, so
// the copied bytes are compared instead. For buffers and textures the content versions show a
// rewrite that leaves the object the same.
bool sameDraw(const HeldWork& a, const HeldWork& b) {
    const DrawCall& x = a.draw;
    const DrawCall& y = b.draw;
    return x.type == y.type && x.primitiveCount == y.primitiveCount && x.fvf == y.fvf && x.stride == y.stride &&
           x.vertexCount == y.vertexCount && (x.indices == nullptr) == (y.indices == nullptr) &&
           x.indexFormat == y.indexFormat && x.indexCount == y.indexCount && x.vertexBuffer == y.vertexBuffer &&
           x.vertexOffsetBytes == y.vertexOffsetBytes && x.indexBuffer == y.indexBuffer &&
           x.indexOffsetBytes == y.indexOffsetBytes && a.vertices == b.vertices && a.indices == b.indices &&
           a.versions.textures == b.versions.textures && a.versions.vertexBuffer == b.versions.vertexBuffer &&
           a.versions.indexBuffer == b.versions.indexBuffer;
}

bool sameWork(const HeldWork& a, const HeldWork& b) {
    if (a.isDraw != b.isDraw) return false;
    if (a.isDraw) return sameDraw(a, b) && sameState(a.state, b.state);
    // Of the state a clear uses only its viewport and targets.
    return sameClear(a.clear, b.clear) && sameBytes(a.state.viewport, b.state.viewport) &&
           a.state.renderTarget.object == b.state.renderTarget.object &&
           a.state.depthTarget.object == b.state.depthTarget.object && a.state.depthIsAuto == b.state.depthIsAuto;
}

}  // namespace

// Bound objects are compared by identity alone; sameDraw checks the versions of their contents.
bool sameState(const DeviceState& a, const DeviceState& b) {
    if (a.renderStates != b.renderStates || a.stageStates != b.stageStates || a.vertexShader != b.vertexShader ||
        a.streamStride != b.streamStride || a.baseVertexIndex != b.baseVertexIndex || a.depthIsAuto != b.depthIsAuto ||
        a.stream.object != b.stream.object || a.indices.object != b.indices.object ||
        a.renderTarget.object != b.renderTarget.object || a.depthTarget.object != b.depthTarget.object) {
        return false;
    }
    for (std::size_t i = 0; i < a.textures.size(); ++i) {
        if (a.textures[i].object != b.textures[i].object) return false;
    }
    for (std::size_t i = 0; i < a.transforms.size(); ++i) {
        if (!sameBytes(a.transforms[i], b.transforms[i])) return false;
    }
    for (std::size_t i = 0; i < a.clipPlanes.size(); ++i) {
        if (!sameBytes(a.clipPlanes[i], b.clipPlanes[i])) return false;
    }
    return sameBytes(a.viewport, b.viewport) && sameBytes(a.material, b.material) && sameLights(a.lights, b.lights);
}

bool FrameRepeat::clear(const DeviceState& state, const ClearWork& work, bool whole, Runner& runner) {
    // Counted before the early return, since endFrame needs the number even for a frame that is
    // not kept.
    ++workCount;
    if (!enabled || !keeping) return false;
    // A partial clear does not count: depth outside its rectangles would still come from an
    // earlier frame.
    if (whole && (work.flags & clearflag::ZBuffer) != 0) depthCleared = true;
    if (whole && (work.flags & clearflag::Stencil) != 0) stencilCleared = true;
    HeldWork w;
    w.state = state;
    w.clear = work;
    if (!keep(std::move(w))) {
        drawWhole(runner);
        return false;
    }
    return hold(runner);
}

bool FrameRepeat::draw(const DeviceState& state, const DrawCall& call, const ContentVersions& versions,
                       Runner& runner) {
    ++workCount;
    if (!enabled || !keeping) return false;
    // Depth or stencil left from an earlier frame would decide what this one shows.
    if ((state.rs(RenderState::ZEnable) != 0 && !depthCleared) ||
        (state.rs(RenderState::StencilEnable) != 0 && !stencilCleared)) {
        drawWhole(runner);
        return false;
    }
    HeldWork w;
    w.isDraw = true;
    w.draw = call;
    w.versions = versions;
    // User memory may change once this call returns, while the bytes are still needed for a later
    // run and for comparing with the next frame.
    if (call.vertexBuffer == nullptr && call.vertices != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(call.vertexCount) * call.stride;
        userBytes += bytes;
        if (userBytes > kMaxUserBytes) {
            drawWhole(runner);
            return false;
        }
        w.vertices.assign(call.vertices, call.vertices + bytes);
        // Set after the copy, because assign may allocate the block that this pointer must name.
        w.draw.vertices = w.vertices.data();
    }
    if (call.indexBuffer == nullptr && call.indices != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(call.indexCount) * (call.indexFormat == IndexFormat::Index16 ? 2 : 4);
        userBytes += bytes;
        if (userBytes > kMaxUserBytes) {
            drawWhole(runner);
            return false;
        }
        const auto* first = static_cast<const std::uint8_t*>(call.indices);
        w.indices.assign(first, first + bytes);
        w.draw.indices = w.indices.data();
    }
    // Copied last, so a draw refused for its size does not pay for a copy of the state.
    w.state = state;
    if (!keep(std::move(w))) {
        drawWhole(runner);
        return false;
    }
    return hold(runner);
}

bool FrameRepeat::keep(HeldWork&& work) {
    // Refusing leaves the work unmoved. The 512th piece of work is still taken; the 513th is not.
    if (current.size() >= kMaxWork) return false;
    current.push_back(std::move(work));
    return true;
}

bool FrameRepeat::matchesLast() const {
    // The record must not be empty, or the subtraction wraps; hold is called right after a
    // successful keep.
    const std::size_t at = current.size() - 1;
    return lastValid && at < last.size() && sameWork(current[at], last[at]);
}

bool FrameRepeat::hold(Runner& runner) {
    if (holding && matchesLast()) {
        ++held;
        return true;
    }
    // The newest work is in the record but not in the held count. If three matched and the fourth
    // differs, entries 0 to 2 run here and the caller runs the fourth.
    release(runner);
    holding = false;
    return false;
}

void FrameRepeat::release(Runner& runner) {
    if (held == 0) return;
    // Later work may not be held: the back buffer no longer holds the last frame alone.
    holding = false;
    const std::size_t count = held;
    // Zeroed before the loop, so a release reached from within runHeld returns at once instead of
    // running the work twice.
    held = 0;
    for (std::size_t i = 0; i < count; ++i) runner.runHeld(current[i]);
}

void FrameRepeat::drawWhole(Runner& runner) {
    // Must come before the record is cleared, as the held work lives there.
    release(runner);
    holding = false;
    keeping = false;
    current.clear();
    userBytes = 0;
}

bool FrameRepeat::endFrame(Runner& runner) {
    // Comparing with the last frame's size catches a frame that stops early: 7 matches against a
    // last frame of 10 are no repeat, and the 7 then run. An empty frame after an empty one is a
    // repeat.
    const bool repeated = enabled && keeping && holding && lastValid && held == last.size() && held == current.size();
    if (!repeated) {
        release(runner);
        lastValid = enabled && keeping;
        if (lastValid) {
            // The older record lands in the current one and is cleared below.
            last.swap(current);
        } else {
            last.clear();
        }
    }
    current.clear();
    userBytes = 0;
    // After a frame too large to keep the next is only counted: a screen that draws that
    // much draws it again, and the record would cost at every frame for nothing.
    keeping = workCount <= kMaxWork;
    // Reset only after the line above has read it. After a frame of 600 works the next is only
    // counted; if that one has 300, the frame after it is recorded again.
    workCount = 0;
    holding = true;
    held = 0;
    depthCleared = false;
    stencilCleared = false;
    return repeated;
}

// Held work is dropped without being run, unlike in drawWhole, and recording starts afresh with
// nothing to compare against.
void FrameRepeat::forget() {
    last.clear();
    lastValid = false;
    current.clear();
    userBytes = 0;
    workCount = 0;
    keeping = true;
    holding = true;
    held = 0;
    depthCleared = false;
    stencilCleared = false;
}

}  // namespace gfx::gl

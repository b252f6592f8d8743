#pragma once
// Collects, for one shadow caster at a time, the receiver triangles its shadow can fall
// on, as bare positions in one dynamic vertex buffer, and draws them in one call with
// whatever texture stages the caller has set. A member of the scene; main thread only.
// The buffer lives in the device's default pool: release the batch before the device.

#include "platform/base/status.h"
#include "world/shadows/shadow_column.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gfx {
class Device;
class VertexBuffer;
}  // namespace gfx

namespace world {

// Vertices the batch holds between flushes: 8192 triangles of 12-byte positions.
inline constexpr std::uint32_t kShadowBatchVertices = 24576;
// A receiver must have fewer triangles than this to take shadows.
inline constexpr std::uint32_t kShadowBatchMaxTriangles = kShadowBatchVertices / 3;

class ShadowBatch {
public:
    ShadowBatch();
    ~ShadowBatch();
    ShadowBatch(const ShadowBatch&) = delete;
    ShadowBatch& operator=(const ShadowBatch&) = delete;

    // Back to the empty state of a new scene: no buffer, no arrays.
    void shadowBatchInit();
    // Makes the buffer and the arrays. A buffer the device refuses is not an error: the
    // batch then adds and draws nothing.
    Status shadowBatchCreate(gfx::Device& device);
    // Appends the receiver's passing triangles that are not in the batch yet, as long as
    // they fit. Receivers of kShadowBatchMaxTriangles or more triangles add nothing.
    // Triangles with an index past the vertices never pass. S_OK, or the buffer's lock
    // failure, after which nothing of this add is in the batch.
    Status shadowBatchAdd(const ShadowReceiverMesh& receiver, const ShadowColumn& column);
    // Binds the buffer as stream 0 of XYZ positions; draws and empties a non-empty batch.
    Status shadowBatchFlush(gfx::Device& device);
    void shadowBatchRelease();

    // Whether the last add met a passing triangle, new or already in the batch.
    [[nodiscard]] bool anyAdded() const { return anyAdded_; }
    [[nodiscard]] std::uint32_t batchVertexCount() const { return batchVertexCount_; }
    [[nodiscard]] bool hasBuffer() const { return batchVertexBuffer_ != nullptr; }
    [[nodiscard]] bool isAdded(std::uint32_t triangle) const {
        return triangle < addedFlags_.size() && addedFlags_[triangle] != 0;
    }

private:
    [[nodiscard]] std::uint32_t collectTriangles(const ShadowReceiverMesh& receiver, const ShadowColumn& column);
    Status appendToBuffer(std::uint32_t vertexCount);

    std::vector<d3dx::Vector3> scratchVertices_;
    std::unique_ptr<gfx::VertexBuffer> batchVertexBuffer_;
    std::uint32_t batchVertexCount_ = 0;
    std::uint32_t batchStartVertex_ = 0;
    std::vector<std::uint8_t> addedFlags_;
    // Triangles found by the add in progress, so a failed lock can take their flags back.
    std::vector<std::uint32_t> pendingTriangles_;
    std::uint32_t flagCount_ = 0;
    bool anyAdded_ = false;
};

}  // namespace world

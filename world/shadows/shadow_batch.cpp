/*
 * Collects the triangles of a receiver mesh that pass a shadow column's test into one dynamic
 * vertex buffer and draws them in a single call. shadowBatchCreate comes first, then any number of
 * shadowBatchAdd calls, then shadowBatchFlush, which draws and empties the batch. One flag per
 * triangle index keeps a triangle from going in twice. The flags do not record which mesh they
 * belong to, so the batch must be flushed before another receiver is added.
 */
#include "world/shadows/shadow_batch.h"

#include "platform/base/log.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

namespace world {
namespace {

constexpr std::uint32_t kPositionBytes = sizeof(d3dx::Vector3);

}  // namespace

ShadowBatch::ShadowBatch() = default;
ShadowBatch::~ShadowBatch() = default;

// Also frees the buffer and the arrays, so nothing can be added until shadowBatchCreate has run
// again.
void ShadowBatch::shadowBatchInit() {
    shadowBatchRelease();
    batchVertexCount_ = 0;
    batchStartVertex_ = 0;
    flagCount_ = 0;
    anyAdded_ = false;
}

Status ShadowBatch::shadowBatchCreate(gfx::Device& device) {
    shadowBatchInit();
    const Status made = device.createVertexBuffer(kShadowBatchVertices * kPositionBytes,
                                                  gfx::usage::Dynamic | gfx::usage::WriteOnly, gfx::fvf::Xyz,
                                                  gfx::Pool::Default, batchVertexBuffer_);
    // The failure is logged but not returned: the null buffer turns each later shadowBatchAdd into
    // a call that does nothing.
    if (failed(made)) {
        batchVertexBuffer_.reset();
        qxlog::write(qxlog::Level::Warning, "shadows", "no shadow batch buffer (%s); shadows are not drawn",
                     statusText(made));
    }
    // collectTriangles writes into both arrays by index, so they need their full size now.
    scratchVertices_.assign(kShadowBatchVertices, d3dx::Vector3{});
    addedFlags_.assign(kShadowBatchMaxTriangles, 0);
    pendingTriangles_.reserve(kShadowBatchMaxTriangles);
    return S_OK;
}

std::uint32_t ShadowBatch::collectTriangles(const ShadowReceiverMesh& receiver, const ShadowColumn& column) {
    pendingTriangles_.clear();
    std::uint32_t found = 0;  // vertices
    // A full buffer ends the search without an error. With room for 6 more vertices, two triangles
    // go in and the next candidate stops the loop.
    for (std::uint32_t t = 0; t < receiver.triangleCount; ++t) {
        if (addedFlags_[t] != 0) {
            // A triangle already in the batch counts as added, although nothing is copied for it.
            anyAdded_ = true;
            continue;
        }
        // The triangles already in the buffer and those found so far both count.
        if (batchVertexCount_ + found + 3 > kShadowBatchVertices) break;
        d3dx::Vector3 p[3];
        if (!shadowTriangleAt(receiver, t, p) || !shadowTrianglePasses(p[0], p[1], p[2], column)) continue;
        std::copy(std::begin(p), std::end(p), scratchVertices_.begin() + found);
        found += 3;
        // Flagged before the copy to the buffer; pendingTriangles_ remembers which flags
        // appendToBuffer must take back if that copy fails.
        addedFlags_[t] = 1;
        pendingTriangles_.push_back(t);
    }
    return found;
}

Status ShadowBatch::shadowBatchAdd(const ShadowReceiverMesh& receiver, const ShadowColumn& column) {
    anyAdded_ = false;
    flagCount_ = receiver.triangleCount;
    // The flags are indexed by triangle, so a mesh at or above the limit is left out, with S_OK
    // and anyAdded_ false.
    if (!batchVertexBuffer_ || receiver.triangleCount >= kShadowBatchMaxTriangles) return S_OK;
    const std::uint32_t foundVertices = collectTriangles(receiver, column);
    if (foundVertices == 0) return S_OK;
    return appendToBuffer(foundVertices);
}

Status ShadowBatch::appendToBuffer(std::uint32_t vertexCount) {
    // The first lock of a batch discards the old contents, which the device may still be drawing
    // from. Later locks promise not to touch vertices already written, and starting at
    // batchVertexCount_ keeps that promise: with 6 vertices held, 3 more go to byte 72 and take 36
    // bytes.
    const bool fresh = batchVertexCount_ == 0;
    void* locked = nullptr;
    const Status status = batchVertexBuffer_->lock(batchVertexCount_ * kPositionBytes, vertexCount * kPositionBytes,
                                                   &locked, fresh ? gfx::lock::Discard : gfx::lock::NoOverwrite);
    if (failed(status) || locked == nullptr) {
        // Nothing reached the buffer: these triangles are not in the batch.
        for (std::uint32_t t : pendingTriangles_) addedFlags_[t] = 0;
        return failed(status) ? status : E_FAIL;
    }
    std::memcpy(locked, scratchVertices_.data(), vertexCount * kPositionBytes);
    const Status unlocked = batchVertexBuffer_->unlock();
    if (failed(unlocked)) {
        for (std::uint32_t t : pendingTriangles_) addedFlags_[t] = 0;
        return unlocked;
    }
    // Moved only after a good unlock, so after a failure the next add writes over the same range.
    batchVertexCount_ += vertexCount;
    anyAdded_ = true;
    return S_OK;
}

Status ShadowBatch::shadowBatchFlush(gfx::Device& device) {
    Status status = device.setVertexShader(gfx::fvf::Xyz);
    if (succeeded(status)) status = device.setStreamSource(0, batchVertexBuffer_.get(), kPositionBytes);
    if (failed(status) || batchVertexCount_ == 0) return status;
    status = device.drawPrimitive(gfx::PrimitiveType::TriangleList, batchStartVertex_, batchVertexCount_ / 3);
    // Emptied even if the draw failed, whereas a failure to set the format or stream returns
    // earlier and keeps the triangles for the next flush.
    batchVertexCount_ = 0;
    batchStartVertex_ = 0;
    // Clears only the flags the last receiver could have set; the cap matters when that receiver
    // was refused for having more triangles than there are flags.
    std::fill_n(addedFlags_.begin(), std::min<std::size_t>(flagCount_, addedFlags_.size()), 0);
    return status;
}

void ShadowBatch::shadowBatchRelease() {
    batchVertexBuffer_.reset();
    scratchVertices_.clear();
    scratchVertices_.shrink_to_fit();
    addedFlags_.clear();
    addedFlags_.shrink_to_fit();
    pendingTriangles_.clear();
    pendingTriangles_.shrink_to_fit();
    batchVertexCount_ = 0;
}

}  // namespace world

/*
 * Drives a shadow batch against a device that lives in memory and checks what the batch writes,
 * draws and remembers. A Receiver builds the mesh and columnOver the column; shadowBatchAdd copies
 * the passing triangles into a SpyVertexBuffer, which logs each written range, and
 * shadowBatchFlush ends in submitDraw, which logs the positions drawn. One SpyLog is shared by
 * reference between the device and its buffers, so it has to outlive both. The fixture creates the
 * batch, opens a scene, and afterwards closes the scene before releasing the batch.
 */
#include "world/shadows/shadow_batch.h"

#include "platform/base/log.h"
#include "platform/gfx/memory_resources.h"
#include "platform/gfx/state_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using d3dx::Plane;
using d3dx::Vector3;
using world::ShadowBatch;
using world::ShadowColumn;

// A device that keeps its buffers in memory and records what reaches them: every write
// into a vertex buffer (range and lock flags) and every draw with its positions.
struct Write {
    // Defaulted equality lets a test compare offset, size and lock flags in one expectation. Sizes
    // are in bytes: a position takes 12, so a triangle takes 36.
    std::uint32_t offsetBytes, sizeBytes, flags;
    bool operator==(const Write&) const = default;
};

struct SpyLog {
    std::vector<Write> writes;
    std::vector<std::vector<Vector3>> draws;
    // Read at every lock, so a test can switch failure on and off while the same buffer stays in
    // use.
    bool failLocks = false;
    std::vector<std::uint32_t> bufferUsage;
    std::vector<gfx::Pool> bufferPool;
};

class SpyVertexBuffer final : public gfx::MemoryVertexBuffer {
public:
    SpyVertexBuffer(gfx::ResourceTracker* tracker, std::uint32_t length, std::uint32_t fvf, SpyLog& log)
        : MemoryVertexBuffer(tracker, length, fvf), log(log) {}
    [[nodiscard]] Status lock(std::uint32_t offset, std::uint32_t size, void** out, std::uint32_t flags) override {
        // Returns before the base class is reached, so a refused lock leaves the storage and *out
        // untouched.
        if (log.failLocks) return D3DERR_INVALIDCALL;
        return MemoryVertexBuffer::lock(offset, size, out, flags);
    }

protected:
    void written(std::uint32_t offset, std::uint32_t size, std::uint32_t flags) override {
        // Keeps the range and flags but not the bytes; the contents are checked later, through the
        // positions that a draw reads back.
        log.writes.push_back({offset, size, flags});
    }

private:
    SpyLog& log;
};

gfx::PresentParameters smallBackBuffer() {
    gfx::PresentParameters p;
    p.backBufferWidth = 8;
    p.backBufferHeight = 8;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    return p;
}

// Only vertex buffers can be created here; the other resource calls answer E_NOTIMPL. Bindings are
// kept by the StateDevice base, which is where the tests read the stream, stride and vertex
// format.
class SpyDevice final : public gfx::StateDevice {
public:
    explicit SpyDevice(SpyLog& log) : StateDevice(smallBackBuffer(), gfx::standardCaps()), log(log) {}
    // Runs while the derived part, including the log reference, still exists; once the base
    // destructor starts, calls no longer reach the overrides in this class.
    ~SpyDevice() override { detachAll(); }
    bool refuseBuffers = false;

    Status createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, gfx::Pool pool,
                              std::unique_ptr<gfx::VertexBuffer>& out) override {
        // Refuses before logging, so a refused request leaves no usage or pool entry and out keeps
        // its value.
        if (refuseBuffers) return D3DERR_OUTOFVIDEOMEMORY;
        log.bufferUsage.push_back(usage);
        log.bufferPool.push_back(pool);
        out = std::make_unique<SpyVertexBuffer>(this, length, fvf, log);
        return S_OK;
    }
    Status createTexture(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, gfx::Format, gfx::Pool,
                         std::unique_ptr<gfx::Texture>&) override { return E_NOTIMPL; }
    Status createCubeTexture(std::uint32_t, std::uint32_t, std::uint32_t, gfx::Format, gfx::Pool,
                             std::unique_ptr<gfx::CubeTexture>&) override { return E_NOTIMPL; }
    Status createIndexBuffer(std::uint32_t, std::uint32_t, gfx::IndexFormat, gfx::Pool,
                             std::unique_ptr<gfx::IndexBuffer>&) override { return E_NOTIMPL; }
    Status createImageSurface(std::uint32_t, std::uint32_t, gfx::Format, std::unique_ptr<gfx::Surface>&) override {
        return E_NOTIMPL;
    }
    Status createRenderTarget(std::uint32_t, std::uint32_t, gfx::Format, bool,
                              std::unique_ptr<gfx::Surface>&) override { return E_NOTIMPL; }
    Status createDepthStencilSurface(std::uint32_t, std::uint32_t, gfx::Format,
                                     std::unique_ptr<gfx::Surface>&) override { return E_NOTIMPL; }
    Status backBuffer(std::unique_ptr<gfx::Surface>&) override { return E_NOTIMPL; }
    Status depthStencilSurface(std::unique_ptr<gfx::Surface>&) override { return E_NOTIMPL; }

protected:
    Status submitClear(std::uint32_t, const gfx::Rect*, std::uint32_t, std::uint32_t, float, std::uint32_t) override {
        return S_OK;
    }
    // Copies the positions out during the call, so the log stays valid when a later batch
    // overwrites the same buffer. Each position is read from the start of its vertex, at i *
    // stride.
    Status submitDraw(const gfx::DrawCall& draw) override {
        std::vector<Vector3> positions(draw.vertexCount);
        for (std::uint32_t i = 0; i < draw.vertexCount; ++i) {
            std::memcpy(&positions[i], draw.vertices + static_cast<std::size_t>(i) * draw.stride, sizeof(Vector3));
        }
        // EXPECT rather than ASSERT, because a fatal googletest assertion needs a function
        // returning void. A mismatch still fails the test that issued the draw.
        EXPECT_EQ(draw.type, gfx::PrimitiveType::TriangleList);
        EXPECT_EQ(draw.fvf, gfx::fvf::Xyz);
        EXPECT_EQ(draw.stride, 12u);
        log.draws.push_back(std::move(positions));
        return S_OK;
    }
    Status submitPresent() override { return S_OK; }
    Status submitRenderTarget(gfx::Surface*, gfx::Surface*) override { return S_OK; }

private:
    SpyLog& log;
};

// A receiver of unit ground squares side by side along x at y = 0, each two triangles
// facing up, followed by `downward` triangles facing away from the light.
struct Receiver {
    // 12 bytes of position and 20 of filler make a 32-byte source vertex, while the batch buffer
    // holds 12-byte ones. A batch that copied whole vertices or stepped wrongly through the source
    // would therefore show up in the drawn positions.
    struct Vertex32 {
        Vector3 position;
        float rest[5] = {};
    };
    std::vector<Vertex32> vertices;
    std::vector<std::uint16_t> indices;

    void addSquare(float x0, bool facingUp) {
        // New indices are offset by the vertices already present, so squares share no corners.
        // 16-bit indices limit this to 65536 vertices; the largest receiver here, 4096 squares,
        // uses 16384.
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (Vector3 p : {Vector3{x0, 0, 0}, Vector3{x0, 0, 1}, Vector3{x0 + 1, 0, 1}, Vector3{x0 + 1, 0, 0}}) {
            vertices.push_back({p});
        }
        // For 0, 1, 2 the edges from corner 0 are (0,0,1) and (1,0,1), whose cross product is
        // (0,1,0), so the face points up. The other table swaps the last two corners of each
        // triangle, which reverses it.
        const std::uint16_t up[6] = {0, 1, 2, 0, 2, 3};
        const std::uint16_t down[6] = {0, 2, 1, 0, 3, 2};
        for (std::uint16_t i : facingUp ? up : down) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    // The vertex bytes are a view into the vector, so take a new mesh after addSquare, which may
    // reallocate. The triangle count rounds down if the indices are not a multiple of three.
    world::ShadowReceiverMesh mesh() const {
        return {std::as_bytes(std::span(vertices)), indices, static_cast<std::uint32_t>(indices.size() / 3)};
    }
    // Positions of triangle t as the batch should copy them.
    std::vector<Vector3> triangle(std::uint32_t t) const {
        return {vertices[indices[t * 3]].position, vertices[indices[t * 3 + 1]].position,
                vertices[indices[t * 3 + 2]].position};
    }
};

// Light straight above, the shadow centre high above x = 0..width, and a column that
// keeps x inside 0..width (with outward normals).
ShadowColumn columnOver(float fromX, float toX, bool clip = true) {
    ShadowColumn c;
    c.direction = {0, 100, 0};
    c.point = {(fromX + toX) / 2, 50, 0.5f};
    // A plane is positive on its outer side. For columnOver(0, 3) the second plane gives x - 3 and
    // the third -x, so a square starting at x = 5 scores at least 2 on the second at every corner
    // and lies outside.
    c.planes = {Plane{0, 1, 0, -60}, Plane{1, 0, 0, -toX}, Plane{-1, 0, 0, fromX}, Plane{0, 0, 1, -10},
                Plane{0, 0, -1, -10}};
    c.clipToPlanes = clip;
    return c;
}

class ShadowBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(batch.shadowBatchCreate(device), S_OK);
        ASSERT_EQ(device.beginScene(), S_OK);
    }
    void TearDown() override {
        (void)device.endScene();
        batch.shadowBatchRelease();
    }
    Status flush() { return batch.shadowBatchFlush(device); }

    // Members are destroyed in reverse order: the batch first, then the device, then the log they
    // report to.
    SpyLog log;
    SpyDevice device{log};
    ShadowBatch batch;
};

// The Discard and NoOverwrite locks expected by later tests are meant for dynamic buffers, and
// Direct3D 9 does not allow dynamic resources in the managed pool, hence Default.
TEST_F(ShadowBatchTest, BufferIsOneDynamicWriteOnlyArrayOfPositions) {
    ASSERT_TRUE(batch.hasBuffer());
    ASSERT_EQ(log.bufferUsage.size(), 1u);
    EXPECT_EQ(log.bufferUsage[0], gfx::usage::Dynamic | gfx::usage::WriteOnly);
    EXPECT_EQ(log.bufferPool[0], gfx::Pool::Default);
    EXPECT_EQ(device.state().stream.object, nullptr);  // bound by the flush, not before
}

// Six triangles go in: 0 and 1 pass, 2 and 3 face away, 4 and 5 lie beyond x = 3. Two triangles
// give 6 vertices, or 72 bytes, written at the front with Discard.
TEST_F(ShadowBatchTest, AddCopiesPassingTrianglesAndFlushDrawsThemOnce) {
    Receiver r;
    r.addSquare(0, true);
    r.addSquare(1, false);
    r.addSquare(5, true);  // outside the column
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_TRUE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 6u);
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0], (Write{0, 72, gfx::lock::Discard}));
    for (std::uint32_t t = 0; t < 6; ++t) EXPECT_EQ(batch.isAdded(t), t < 2) << "triangle " << t;

    ASSERT_EQ(flush(), S_OK);
    ASSERT_EQ(log.draws.size(), 1u);
    // The draw must keep the receiver's triangle order and the corner order within each triangle.
    // The flush then clears the vertex count and the per-triangle marks.
    std::vector<Vector3> expected = r.triangle(0);
    for (const Vector3& p : r.triangle(1)) expected.push_back(p);
    EXPECT_EQ(log.draws[0], expected);
    EXPECT_EQ(batch.batchVertexCount(), 0u);
    EXPECT_FALSE(batch.isAdded(0));
    EXPECT_FALSE(batch.isAdded(1));
    EXPECT_EQ(device.state().streamStride, 12u);
    EXPECT_EQ(device.state().vertexShader, gfx::fvf::Xyz);
}

TEST_F(ShadowBatchTest, SameReceiverTwiceAddsEachTriangleOnceAndAppends) {
    Receiver r;
    r.addSquare(0, true);
    r.addSquare(1, true);
    // With the limit at 0.9 the first square still passes, since both its triangles have a corner
    // at x = 0, while the second starts at x = 1 and is wholly outside.
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 0.9f)), S_OK);
    EXPECT_EQ(batch.batchVertexCount(), 6u);  // the first square only
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_TRUE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 12u);
    ASSERT_EQ(log.writes.size(), 2u);
    // Only the two new triangles are written, behind the first 72 bytes. NoOverwrite promises the
    // driver that data already in the buffer is left alone.
    EXPECT_EQ(log.writes[1], (Write{72, 72, gfx::lock::NoOverwrite}));
    // A third add finds nothing new, yet reports that the receiver is in the batch.
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_TRUE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 12u);
    EXPECT_EQ(log.writes.size(), 2u);
    ASSERT_EQ(flush(), S_OK);
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_EQ(log.draws[0].size(), 12u);
    // After the flush the next batch starts fresh at the front.
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    // The marks were cleared by the flush, so all four triangles are copied again: 4 * 36 = 144
    // bytes.
    EXPECT_EQ(log.writes.back(), (Write{0, 144, gfx::lock::Discard}));
}

// The first square fails on facing and the second, at x = 8, on the column, so each reason for
// rejection is covered. Turning clipping off lets through only the second, giving 6 vertices.
TEST_F(ShadowBatchTest, ReceiverWithNoPassingTriangleReportsNothing) {
    Receiver r;
    r.addSquare(0, false);
    r.addSquare(8, true);
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_FALSE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 0u);
    EXPECT_TRUE(log.writes.empty());
    // Without clipping the square outside the column passes.
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3, false)), S_OK);
    EXPECT_TRUE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 6u);
}

TEST_F(ShadowBatchTest, FlushOfAnEmptyBatchBindsTheBufferAndDrawsNothing) {
    ASSERT_EQ(flush(), S_OK);
    EXPECT_TRUE(log.draws.empty());
    EXPECT_EQ(device.state().vertexShader, gfx::fvf::Xyz);
    EXPECT_EQ(device.state().streamStride, 12u);
    EXPECT_NE(device.state().stream.object, nullptr);
}

// Every triangle here would pass by itself, so the count alone causes the refusal. The receiver is
// dropped whole rather than cut to fit, and the call still returns S_OK.
TEST_F(ShadowBatchTest, ReceiversOfTooManyTrianglesAddNothing) {
    Receiver r;
    for (int i = 0; i < 4096; ++i) r.addSquare(0, true);  // 8192 triangles
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_FALSE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 0u);
    EXPECT_TRUE(log.writes.empty());
    ASSERT_EQ(flush(), S_OK);
    EXPECT_TRUE(log.draws.empty());
}

TEST_F(ShadowBatchTest, LargestReceiverFillsTheBufferInOneWrite) {
    Receiver r;
    for (int i = 0; i < 4095; ++i) r.addSquare(0, true);
    // 4095 squares give 8190 triangles; one more, reusing the first square's corners, reaches
    // 8191, one below the refused count. That makes 24573 vertices and 294876 bytes.
    r.indices.insert(r.indices.end(), {0, 1, 2});  // 8191 triangles
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_EQ(batch.batchVertexCount(), 8191u * 3);
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0], (Write{0, 8191u * 36, gfx::lock::Discard}));
    EXPECT_TRUE(batch.isAdded(8190));
    ASSERT_EQ(flush(), S_OK);
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_EQ(log.draws[0].size(), 8191u * 3);
    // The extra triangle ends at (1,0,1) but a square's last one ends at (1,0,0), so losing the
    // final triangle would be noticed.
    EXPECT_EQ(log.draws[0].back(), r.triangle(8190)[2]);
    EXPECT_FALSE(batch.isAdded(8190));
}

// A failed lock must also leave the triangles unmarked. If the marks stayed, the retry would take
// them as already added and the count would remain 0 instead of reaching 6.
TEST_F(ShadowBatchTest, FailedLockLeavesTheTrianglesOutOfTheBatch) {
    Receiver r;
    r.addSquare(0, true);
    log.failLocks = true;
    EXPECT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), D3DERR_INVALIDCALL);
    EXPECT_FALSE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 0u);
    EXPECT_FALSE(batch.isAdded(0));
    log.failLocks = false;
    ASSERT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_EQ(batch.batchVertexCount(), 6u);
}

TEST(ShadowBatchNoBufferTest, RefusedBufferMeansNothingIsAddedOrDrawn) {
    SpyLog log;
    SpyDevice device{log};
    device.refuseBuffers = true;
    ShadowBatch batch;
    std::vector<std::string> warnings;
    // The sink captures the local warnings vector by reference, so the previous sink has to be
    // back before this test ends. Only a non-fatal EXPECT stands in between, so a failed check
    // cannot skip the restore.
    const auto previous = qxlog::setSink([&](qxlog::Level level, std::string_view tag, std::string_view text) {
        if (level == qxlog::Level::Warning && tag == "shadows") warnings.emplace_back(text);
    });
    EXPECT_EQ(batch.shadowBatchCreate(device), S_OK);
    qxlog::setSink(previous);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(batch.hasBuffer());
    Receiver r;
    r.addSquare(0, true);
    EXPECT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_FALSE(batch.anyAdded());
    ASSERT_EQ(device.beginScene(), S_OK);
    // Without a buffer the flush still succeeds and issues no draw, so callers need no special
    // case.
    EXPECT_EQ(batch.shadowBatchFlush(device), S_OK);
    EXPECT_TRUE(log.draws.empty());
    (void)device.endScene();
}

// No device is involved at all: an add before creation returns S_OK and leaves the batch empty.
TEST(ShadowBatchNoBufferTest, BatchNeverCreatedIgnoresAdds) {
    ShadowBatch batch;
    Receiver r;
    r.addSquare(0, true);
    EXPECT_EQ(batch.shadowBatchAdd(r.mesh(), columnOver(0, 3)), S_OK);
    EXPECT_FALSE(batch.anyAdded());
    EXPECT_EQ(batch.batchVertexCount(), 0u);
}

}  // namespace

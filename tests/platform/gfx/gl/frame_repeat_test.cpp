/*
 * Checks the holding back of work that repeats the previous frame. Clears and draws are handed
 * over one at a time, and each call tells whether the work was held; while the frame matches the
 * last one everything is held, and at the first difference the held work goes to a runner in its
 * original order. endFrame closes the frame and returns true when the whole of it was a repeat, so
 * nothing needed drawing. The fixture sends a described frame and lists what was held, and a
 * recording runner lists what was run, so comparing the two lists shows work lost, doubled or out
 * of order. Each sent frame must be closed with endFrame before the next one is sent.
 */
#include "platform/gfx/gl/frame_repeat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gfx::gl {
namespace {

// The field order must follow kFvf: position with reciprocal w, then diffuse colour.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t colour;
};
constexpr std::uint32_t kFvf = fvf::XyzRhw | fvf::Diffuse;

// Counts what held work is run, by the colour of the first vertex of each draw (clears
// count as their colour).
class RecordingRunner final : public FrameRepeat::Runner {
public:
    void runHeld(const HeldWork& work) override {
        if (!work.isDraw) {
            ran.push_back(work.clear.argb);
            return;
        }
        Vertex v;
        // Copied out because the vertices come as plain bytes, which need not be aligned for a
        // Vertex.
        std::memcpy(&v, work.draw.vertices, sizeof v);
        ran.push_back(v.colour);
    }
    std::vector<std::uint32_t> ran;
};

// One frame of work as a screen asks for it: a clear, then quads in colours of their own.
struct Frame {
    std::uint32_t clearColour = 0xFF000000u;
    std::vector<std::uint32_t> quads = {0xFFFF0000u, 0xFF00FF00u};
    DeviceState state = defaultDeviceState();
    ContentVersions versions;
    // Called just before each draw with that quad's own copies of state, versions and vertices, so
    // an edit made for one quad does not carry over to the next.
    std::function<void(std::size_t quad, DeviceState&, ContentVersions&, std::vector<Vertex>&)> change;
};

class FrameRepeatTest : public ::testing::Test {
protected:
    // Sends the frame's work; the draws that were held, by colour.
    std::vector<std::uint32_t> send(const Frame& f) {
        // Lists the colours of the work that was held; work missing from it is the caller's to run
        // at once. The frame is left open, so tests can still release it or mark it before
        // endFrame.
        std::vector<std::uint32_t> heldNow;
        ClearWork clear;
        clear.flags = clearflag::Target | clearflag::ZBuffer;
        clear.argb = f.clearColour;
        if (repeat.clear(f.state, clear, true, runner)) heldNow.push_back(f.clearColour);
        for (std::size_t i = 0; i < f.quads.size(); ++i) {
            DeviceState state = f.state;
            ContentVersions versions = f.versions;
            // This vector dies at the end of the iteration, yet a draw held here may be run during
            // a later one, so held work cannot rely on the caller's vertices staying alive.
            std::vector<Vertex> quad(4, Vertex{0, 0, 0.5f, 1, f.quads[i]});
            if (f.change) f.change(i, state, versions, quad);
            if (repeat.draw(state, userDraw(quad), versions, runner)) heldNow.push_back(f.quads[i]);
        }
        return heldNow;
    }

    static DrawCall userDraw(const std::vector<Vertex>& quad) {
        DrawCall d;
        d.type = PrimitiveType::TriangleStrip;
        d.primitiveCount = 2;
        d.fvf = kFvf;
        d.stride = sizeof(Vertex);
        d.vertices = reinterpret_cast<const std::uint8_t*>(quad.data());
        d.vertexCount = static_cast<std::uint32_t>(quad.size());
        return d;
    }

    // True stands for a swap that discards; with false nothing is held, as the last test shows.
    FrameRepeat repeat{true};
    RecordingRunner runner;
};

TEST_F(FrameRepeatTest, AFrameThatRepeatsTheLastIsHeldWholeAndNothingRuns) {
    const Frame frame;
    EXPECT_TRUE(send(frame).empty());  // nothing to compare with yet
    EXPECT_FALSE(repeat.endFrame(runner));
    for (int i = 0; i < 3; ++i) {
        // Repeated three times to show that a held frame stays the one to compare with, although
        // none of its work ran.
        EXPECT_EQ(send(frame), (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u, 0xFF00FF00u}));
        EXPECT_TRUE(repeat.endFrame(runner));
    }
    EXPECT_TRUE(runner.ran.empty());
}

TEST_F(FrameRepeatTest, AtTheFirstDifferenceTheHeldWorkRunsInItsOrderAndTheRestRunsAsItComes) {
    Frame frame;
    frame.quads = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    (void)send(frame);
    (void)repeat.endFrame(runner);
    Frame changed = frame;
    // The clear and the red quad match and are held. The second quad differs by one bit, which
    // makes those two run; it and the unchanged blue quad after it are not held.
    changed.quads[1] = 0xFF00FF01u;
    EXPECT_EQ(send(changed), (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u}));
    EXPECT_EQ(runner.ran, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u}));
    EXPECT_FALSE(repeat.endFrame(runner));
    // The changed frame is the one to repeat now.
    runner.ran.clear();
    // Four pieces are the clear and three quads.
    EXPECT_EQ(send(changed).size(), 4u);
    EXPECT_TRUE(repeat.endFrame(runner));
    EXPECT_TRUE(runner.ran.empty());
}

struct DifferenceCase {
    const char* name;
    std::function<void(Frame&)> apply;
};

class FrameDifferenceTest : public FrameRepeatTest, public ::testing::WithParamInterface<DifferenceCase> {};

// Whatever the second frame does otherwise, its work runs whole, in order, by present.
TEST_P(FrameDifferenceTest, IsSeenAndTheFrameIsDrawn) {
    const Frame first;
    (void)send(first);
    (void)repeat.endFrame(runner);
    // Starts out equal to the first frame, so the applied change is the sole difference.
    Frame second;
    GetParam().apply(second);
    const auto heldNow = send(second);
    EXPECT_FALSE(repeat.endFrame(runner));
    // Equal lists mean that each held piece ran exactly once and in order. For a changed clear
    // colour both are empty, as nothing matched before the difference.
    EXPECT_EQ(runner.ran, heldNow) << "held work ran at the difference or at present";
}

// Most cases differ at a clear or a draw, but one_draw_fewer matches to its end: the clear and the
// red quad are still held when endFrame finds the frame too short and must run them.
INSTANTIATE_TEST_SUITE_P(
    Differences, FrameDifferenceTest,
    ::testing::Values(
        DifferenceCase{"clear_colour", [](Frame& f) { f.clearColour = 0xFF000001u; }},
        DifferenceCase{"vertex_bytes",
                       [](Frame& f) {
                           f.change = [](std::size_t i, DeviceState&, ContentVersions&, std::vector<Vertex>& q) {
                               // Changing just the second quad leaves the clear and the first quad
                               // held, so there is work that the difference must release.
                               if (i == 1) q[3].x = 1.0f;
                           };
                       }},
        DifferenceCase{"render_state", [](Frame& f) { f.state.renderStates[static_cast<int>(RenderState::AlphaRef)] = 9; }},
        DifferenceCase{"stage_state",
                       [](Frame& f) {
                           f.change = [](std::size_t i, DeviceState& s, ContentVersions&, std::vector<Vertex>&) {
                               if (i == 1) s.stageStates[0][static_cast<int>(StageState::ColorOp)] = top::SelectArg1;
                           };
                       }},
        DifferenceCase{"transform", [](Frame& f) { f.state.transforms[0].m[3][0] = 0.5f; }},
        DifferenceCase{"viewport", [](Frame& f) { f.state.viewport.width = 7; }},
        DifferenceCase{"light", [](Frame& f) { f.state.lights[0].enabled = true; }},
        DifferenceCase{"texture_contents",
                       [](Frame& f) {
                           f.change = [](std::size_t i, DeviceState&, ContentVersions& v, std::vector<Vertex>&) {
                               if (i == 1) v.textures[0] = 42;
                           };
                       }},
        DifferenceCase{"buffer_contents", [](Frame& f) { f.versions.vertexBuffer = 7; }},
        DifferenceCase{"one_draw_fewer", [](Frame& f) { f.quads.pop_back(); }},
        DifferenceCase{"one_draw_more", [](Frame& f) { f.quads.push_back(0xFFFFFFFFu); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A depth-tested draw depends on what the depth buffer already holds. Without a whole clear
// earlier in the frame, identical work need not give an identical picture, so it must not be held.
TEST_F(FrameRepeatTest, DepthTestedWithoutAWholeClearInTheFrameDrawsEveryFrame) {
    Frame frame;
    frame.state.renderStates[static_cast<int>(RenderState::ZEnable)] = 1;
    // Sends its one draw directly, since send would put a clear in front of it.
    const auto withoutClear = [&] {
        std::vector<std::uint32_t> heldNow;
        std::vector<Vertex> quad(4, Vertex{0, 0, 0.5f, 1, 0xFFFF0000u});
        if (repeat.draw(frame.state, userDraw(quad), {}, runner)) heldNow.push_back(0xFFFF0000u);
        return heldNow;
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(withoutClear().empty());
        EXPECT_FALSE(repeat.endFrame(runner));
    }
    // With the depth buffer cleared whole first, the same draws repeat.
    (void)send(frame);
    (void)repeat.endFrame(runner);
    EXPECT_EQ(send(frame).size(), 3u);
    EXPECT_TRUE(repeat.endFrame(runner));
}

TEST_F(FrameRepeatTest, ReleasedWorkRunsAndLaterWorkOfTheFrameIsNotHeld) {
    Frame frame;
    frame.quads = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    (void)send(frame);
    (void)repeat.endFrame(runner);
    frame.change = [&](std::size_t i, DeviceState&, ContentVersions&, std::vector<Vertex>&) {
        // The hook runs before the second quad is handed over, so the clear and the first quad are
        // held at this point and run now. The two quads left are not held, though they match.
        if (i == 1) repeat.release(runner);  // say a texture is locked before the second quad
    };
    EXPECT_EQ(send(frame), (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u}));
    EXPECT_EQ(runner.ran, (std::vector<std::uint32_t>{0xFF000000u, 0xFFFF0000u}));
    EXPECT_FALSE(repeat.endFrame(runner));
    // A release before anything was held keeps the frame repeatable.
    frame.change = nullptr;
    runner.ran.clear();
    repeat.release(runner);
    // The frame that was released part way still became the one to compare with, so all four
    // pieces are held at once.
    EXPECT_EQ(send(frame).size(), 4u);
    EXPECT_TRUE(repeat.endFrame(runner));
    EXPECT_TRUE(runner.ran.empty());
}

TEST_F(FrameRepeatTest, AFrameDrawnWholeIsNotKeptToRepeat) {
    const Frame frame;
    (void)send(frame);
    // Called before endFrame, so that this frame is not kept for comparison. An identical second
    // frame therefore finds nothing to match and is itself kept, and the third is held.
    repeat.drawWhole(runner);  // say it drew into a render target
    (void)repeat.endFrame(runner);
    EXPECT_TRUE(send(frame).empty());
    EXPECT_FALSE(repeat.endFrame(runner));
    EXPECT_EQ(send(frame).size(), 3u);
    EXPECT_TRUE(repeat.endFrame(runner));
}

TEST_F(FrameRepeatTest, NothingIsHeldWithoutTheDiscardSwapNorPastOrJustAfterATooLargeFrame) {
    FrameRepeat kept(false);
    std::vector<Vertex> quad(4, Vertex{0, 0, 0.5f, 1, 0xFFFF0000u});
    // The second round is the telling one, as a first frame has nothing to repeat in any case.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(kept.draw(defaultDeviceState(), userDraw(quad), {}, runner));
        EXPECT_FALSE(kept.endFrame(runner));
    }
    Frame large;
    // With the clear that send adds, the frame has kMaxWork + 1 pieces, one past the limit.
    large.quads.assign(FrameRepeat::kMaxWork, 0xFFFF0000u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(send(large).empty());
        EXPECT_FALSE(repeat.endFrame(runner));
    }
    // The first small frame after a large one is only counted, the next kept, the third
    // repeats.
    const Frame small;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(send(small).empty());
        EXPECT_FALSE(repeat.endFrame(runner));
    }
    EXPECT_EQ(send(small).size(), 3u);
    EXPECT_TRUE(repeat.endFrame(runner));
}

}  // namespace
}  // namespace gfx::gl

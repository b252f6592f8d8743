#pragma once
// Writing a text's quads into a vertex and an index buffer, as both fonts do: both
// buffers locked from the start with their old contents discarded, four vertices and
// six 16-bit indices per quad, never more quads than the buffers or the indices hold.

#include <cstdint>

#include "engine/gui/screen_vertex.h"
#include "platform/gfx/resources.h"

namespace gui {

// 16-bit indices address at most 65536 vertices: 16384 quads.
inline constexpr std::uint32_t kMaxTextQuads = 65536 / 4;

// The indices of quad k: 4k, 4k+1, 4k+2, 4k+3, 4k+2, 4k+1.
void writeQuadIndices(std::uint16_t* out, std::uint32_t quad);

class TextQuadWriter {
public:
    TextQuadWriter(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices);
    ~TextQuadWriter();
    TextQuadWriter(const TextQuadWriter&) = delete;
    TextQuadWriter& operator=(const TextQuadWriter&) = delete;

    // S_OK when both buffers are locked; otherwise the failing lock's status.
    [[nodiscard]] Status status() const { return lockStatus; }
    [[nodiscard]] bool full() const { return quads >= capacity; }
    // The four vertices of the next quad, to be filled before commitQuad.
    [[nodiscard]] ScreenVertex* nextQuad() { return vertexBits + 4 * quads; }
    void commitQuad();
    [[nodiscard]] std::uint32_t quadCount() const { return quads; }

private:
    gfx::VertexBuffer& vertexBuffer;
    gfx::IndexBuffer& indexBuffer;
    Status lockStatus = E_FAIL;
    ScreenVertex* vertexBits = nullptr;
    std::uint16_t* indexBits = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t quads = 0;
};

}  // namespace gui

/*
 * Locks a vertex and an index buffer together for the writer's lifetime, so that quads can be
 * filled in place, then committed one by one.
 */
#include "engine/gui/text_quads.h"

#include <algorithm>

namespace gui {

// Quad 2 gets 8, 9, 10, 11, 10, 9: two triangles sharing the edge between its second and third
// vertices.
void writeQuadIndices(std::uint16_t* out, std::uint32_t quad) {
    const auto base = static_cast<std::uint16_t>(4 * quad);
    constexpr std::uint16_t kPattern[6] = {0, 1, 2, 3, 2, 1};
    for (int i = 0; i < 6; ++i) out[6 * quad + i] = static_cast<std::uint16_t>(base + kPattern[i]);
}

TextQuadWriter::TextQuadWriter(gfx::VertexBuffer& vertices, gfx::IndexBuffer& indices)
    : vertexBuffer(vertices), indexBuffer(indices) {
    void* vbits = nullptr;
    void* ibits = nullptr;
    lockStatus = vertexBuffer.lock(0, 0, &vbits, gfx::lock::Discard);
    if (failed(lockStatus)) return;
    lockStatus = indexBuffer.lock(0, 0, &ibits, gfx::lock::Discard);
    if (failed(lockStatus)) {
        // Failure must leave neither buffer locked, since the destructor then unlocks nothing.
        vertexBuffer.unlock();
        return;
    }
    vertexBits = static_cast<ScreenVertex*>(vbits);
    indexBits = static_cast<std::uint16_t*>(ibits);
    // The scarcest of vertices, indices and 16-bit range sets the limit.
    capacity = std::min({vertexBuffer.length() / (4 * static_cast<std::uint32_t>(sizeof(ScreenVertex))),
                         indexBuffer.length() / (6 * static_cast<std::uint32_t>(sizeof(std::uint16_t))),
                         kMaxTextQuads});
}

TextQuadWriter::~TextQuadWriter() {
    if (failed(lockStatus)) return;
    vertexBuffer.unlock();
    indexBuffer.unlock();
}

void TextQuadWriter::commitQuad() {
    if (full()) return;
    writeQuadIndices(indexBits, quads);
    ++quads;
}

}  // namespace gui

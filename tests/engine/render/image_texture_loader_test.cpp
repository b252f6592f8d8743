/*
 * Loads a TGA file from a temporary folder through a RenderStateLayer that is given no loader, so
 * the layer's default one does the work. The test then locks the texture to read its first pixel
 * back. Two failed lookups follow, which must leave the cache as it was.
 */
#include "engine/render/image_texture_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/render/render_state_layer.h"
#include "platform/gfx/recording_device.h"
#include "platform/window/window.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace render {
namespace {

// An uncompressed 32-bit TGA of 2 x 2 pixels, rows from the top.
std::string tga2x2() {
    std::string bytes(18, '\0');
    bytes[2] = 2;                // true colour
    bytes[12] = 2;               // width
    bytes[14] = 2;               // height
    bytes[16] = 32;              // bits per pixel
    bytes[17] = 0x28;            // 8 alpha bits, top row first
    const unsigned char pixels[16] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF,
                                      0x70, 0x80, 0x90, 0xFF, 0xA0, 0xB0, 0xC0, 0xFF};
    bytes.append(reinterpret_cast<const char*>(pixels), sizeof pixels);
    return bytes;
}

TEST(ImageTextureLoader, TheCacheLoadsFilesFromTheFolderThroughTheImageLibrary) {
    testsupport::TempFolder temp;
    temp.write("textures/Wing.tga", tga2x2());
    window::NullWindow window(64, 64);
    Renderer renderer(&window);
    ASSERT_NO_FATAL_FAILURE(testsupport::startRecordingRenderer(renderer));
    RenderStateLayer layer(renderer);
    const sys::ContentFolder folder(temp.path() / "textures");

    gfx::Texture* texture = layer.getCachedTexture(folder, "wing.TGA");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->format(), gfx::Format::A8R8G8B8);
    // A full chain for a 2 x 2 image is two levels, 2 x 2 and 1 x 1.
    EXPECT_EQ(texture->levelCount(), 2u);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, locked), S_OK);
    // TGA stores blue, green, red, alpha, so the bytes 10 20 30 FF read as 0xFF302010 on a
    // little-endian machine.
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.bits), 0xFF302010u);
    ASSERT_EQ(texture->unlockRect(0), S_OK);

    EXPECT_EQ(layer.getCachedTexture(folder, "absent.tga"), nullptr);
    EXPECT_EQ(layer.getCachedTexture(folder, "../textures/Wing.tga"), nullptr);  // outside the folder
    EXPECT_EQ(layer.textureCache().count(), 1);
}

}  // namespace
}  // namespace render

/*
 * Builds the callable through which the texture cache loads a new name: it reads the image with
 * the renderer's device context and hands back a holder that owns the result and lends out its
 * device texture.
 */
#include "engine/render/image_texture_loader.h"

#include "engine/image/image_loader.h"

namespace render {

namespace {

class ImageTextureHolder final : public TextureHolder {
public:
    explicit ImageTextureHolder(std::unique_ptr<image::Texture> t) : texture(std::move(t)) {}
    [[nodiscard]] gfx::Texture* deviceTexture() const override { return &texture->textureInterface(); }

private:
    std::unique_ptr<image::Texture> texture;
};

}  // namespace

TextureLoader imageTextureLoader(const Renderer& renderer) {
    const Renderer* r = &renderer;
    return [r](const sys::ContentFolder& folder, const std::string& name, gfx::Format format,
               std::unique_ptr<TextureHolder>& out) -> Status {
        // Tested at each call, since the lambda keeps only a pointer to the renderer.
        if (r->device() == nullptr) return D3DERR_INVALIDCALL;
        std::unique_ptr<image::Texture> texture;
        const Status s = image::loadTextureFormat(texture, r->deviceContext(), folder, name, format);
        if (failed(s)) return s;
        out = std::make_unique<ImageTextureHolder>(std::move(texture));
        return S_OK;
    };
}

}  // namespace render

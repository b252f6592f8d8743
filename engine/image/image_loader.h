#pragma once
// The image loader: a Texture from an image file, the reader chosen by the file's
// extension (".qxi" and ".qxj" by the own readers, every other file by the standard
// decoders), optionally with the alpha taken from a second file named with "_a"; the
// bilinear resampler; and bitmap surfaces. Names are looked up in the folder passed
// in (the file layer's rules: '\' separators, any letter case, nothing outside the
// folder). Results are S_OK or the failing call's status, and nothing is handed out
// on failure. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/image/device_context.h"
#include "engine/image/surface.h"
#include "engine/image/texture.h"
#include "engine/sys/content_path.h"

namespace image {

// loadTextureAlpha without an alpha image.
[[nodiscard]] Status loadTexture(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                 const sys::ContentFolder& folder, std::string_view name);
// loadTextureEx in the preferred format with a full mip chain.
[[nodiscard]] Status loadTextureAlpha(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                      const sys::ContentFolder& folder, std::string_view name, bool useAlphaImage,
                                      std::uint32_t alphaColour);
// loadTextureEx in that format with a full mip chain and no alpha image.
[[nodiscard]] Status loadTextureFormat(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                       const sys::ContentFolder& folder, std::string_view name, pixel::Format format);
// mipLevels 0 is a full chain. With useAlphaImage the alpha image (alphaFileName) must
// load too: with alphaColour 0 its red channel becomes the colour image's alpha (an
// alpha image of another size is ignored); with a non-zero alphaColour only the
// alpha image is read and the texture is that colour with the image's red as alpha.
[[nodiscard]] Status loadTextureEx(std::unique_ptr<Texture>& out, const DeviceContext& context,
                                   const sys::ContentFolder& folder, std::string_view name, pixel::Format format,
                                   int mipLevels, bool useAlphaImage, std::uint32_t alphaColour);

// A8R8G8B8 when the device takes it as a texture on the back buffer's format, else A4R4G4B4.
[[nodiscard]] pixel::Format preferredTextureFormat(const DeviceContext& context);

// "_a" put before the last "." of the name's last path component ("detailmap.jpg" ->
// "detailmap_a.jpg", "sky.v2/ground" -> "sky.v2/ground_a").
[[nodiscard]] std::string alphaFileName(std::string_view name);

// True when the extension (from the last ".") is exactly ".qxi" / ".qxj" in any case.
[[nodiscard]] bool hasQxiExtension(std::string_view name);
[[nodiscard]] bool hasQxjExtension(std::string_view name);

// The target's alpha becomes the alpha image's red channel, then the mip chain is
// rebuilt. Images of different sizes leave the target unchanged (S_OK).
[[nodiscard]] Status combineAlphaImage(Texture& target, Texture& alphaImage);
// Every pixel becomes the colour's red, green and blue with its own red as alpha;
// then the mip chain is rebuilt.
[[nodiscard]] Status colourWithImageAlpha(Texture& texture, std::uint32_t colour);

// A bilinear copy of the source at width x height in the source's format, with its
// whole mip chain rebuilt from the new level 0.
[[nodiscard]] Status resampleTexture(Texture& source, std::unique_ptr<Texture>& out, const DeviceContext& context,
                                     int width, int height);

// An image surface of the picture's size in the back buffer's format / in `format`.
// A file that is missing or cannot be decoded gives E_FAIL.
[[nodiscard]] Status loadBitmapSurface(std::unique_ptr<Surface>& out, const DeviceContext& context,
                                       const sys::ContentFolder& folder, std::string_view name);
[[nodiscard]] Status loadBitmapSurfaceFormat(std::unique_ptr<Surface>& out, const DeviceContext& context,
                                             const sys::ContentFolder& folder, std::string_view name,
                                             pixel::Format format);

}  // namespace image

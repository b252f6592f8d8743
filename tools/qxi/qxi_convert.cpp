/*
 * Checks the picture's type, decodes it to ARGB pixels and encodes those, returning at the first
 * step that fails.
 */
#include "tools/qxi/qxi_convert.h"

#include "engine/image/qxi_format.h"
#include "platform/d3dx/image.h"

namespace qxitool {

Status convertToQxi(std::span<const std::uint8_t> picture, std::vector<std::uint8_t>& qxi) {
    const d3dx::ImageFileType type = d3dx::detectImageFileType(picture);
    if (type != d3dx::ImageFileType::Png && type != d3dx::ImageFileType::Tga) return D3DXERR_INVALIDDATA;
    d3dx::ArgbImage image;
    const Status s = d3dx::decodeImage(picture, image);
    if (failed(s)) return s;
    std::vector<std::uint8_t> encoded = image::encodeQxi(image);
    // An empty result is how the encoder's failure shows, so it becomes an error status here.
    if (encoded.empty()) return D3DXERR_INVALIDDATA;
    qxi = std::move(encoded);
    return S_OK;
}

}  // namespace qxitool

/*
 * Packs image files into one container in a fixed order: check which inputs the request names,
 * test-decode each given file, copy them into the contents, then encode.
 */
#include "tools/qxj/qxj_pack.h"

#include "engine/image/qxj_format.h"
#include "platform/d3dx/image.h"

namespace qxjtool {
namespace {

bool readable(std::span<const std::uint8_t> file) {
    d3dx::ArgbImage image;
    return succeeded(d3dx::decodeImage(file, image));
}

}  // namespace

Status packQxj(const PackRequest& request, std::vector<std::uint8_t>& qxj) {
    const bool colourOnlyFromAlpha = request.alphaColour != 0;
    // The two sides must differ: a colour file with a nonzero alphaColour gives true == true, and
    // neither gives false == false, so both are refused.
    if (colourOnlyFromAlpha == !request.colourFile.empty()) return E_INVALIDARG;
    if (colourOnlyFromAlpha && request.alphaFile.empty()) return E_INVALIDARG;
    if (!request.colourFile.empty() && !readable(request.colourFile)) return D3DXERR_INVALIDDATA;
    if (!request.alphaFile.empty() && !readable(request.alphaFile)) return D3DXERR_INVALIDDATA;
    image::QxjContents contents;
    contents.hasAlpha = !request.alphaFile.empty();
    contents.alphaColour = request.alphaColour;
    contents.colourFile.assign(request.colourFile.begin(), request.colourFile.end());
    contents.alphaFile.assign(request.alphaFile.begin(), request.alphaFile.end());
    std::vector<std::uint8_t> packed = image::encodeQxj(contents);
    if (packed.empty()) return E_INVALIDARG;
    // Moved only once encoding gave bytes, so earlier returns leave the caller's vector as it was.
    qxj = std::move(packed);
    return S_OK;
}

}  // namespace qxjtool

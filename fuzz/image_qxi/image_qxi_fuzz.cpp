// The own block-compressed image reader.
#include <cstdlib>

#include "engine/image/qxi_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3dx::ArgbImage image;
    if (image::decodeQxi({data, size}, image) == S_OK) {
        const bool consistent = d3dx::imageSizeAllowed(image.width, image.height) &&
                                image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
        if (!consistent) std::abort();
    }
    return 0;
}

// Every standard image decoder, chosen by signature as the loader chooses it.
#include <cstdlib>

#include "platform/d3dx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3dx::ArgbImage image;
    if (d3dx::decodeImage({data, size}, image) == S_OK) {
        const bool consistent = d3dx::imageSizeAllowed(image.width, image.height) &&
                                image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
        if (!consistent) std::abort();
    }
    return 0;
}

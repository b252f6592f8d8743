// The TGA decoder alone: TGA has no signature, so every input reaches it.
#include "platform/d3dx/image.h"
#include "fuzz/image_decoders/decoded_image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3dx::ArgbImage image;
    if (d3dx::decodeTga({data, size}, image) == S_OK) fuzzcheck::requireWellFormed(image);
    return 0;
}

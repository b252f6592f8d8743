// The own block-compressed image reader.
#include "engine/image/qxi_format.h"
#include "fuzz/image_decoders/decoded_image_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    d3dx::ArgbImage image;
    // Refusing the bytes is a normal result, so the picture is checked only after the decoder
    // accepts it.
    if (image::decodeQxi({data, size}, image) == S_OK) fuzzcheck::requireWellFormed(image);
    return 0;
}

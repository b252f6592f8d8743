// The own image container, and the standard decoders behind it as the loader uses them.
#include <cstdlib>

#include "engine/image/qxj_format.h"
#include "fuzz/image_decoders/decoded_image_check.h"
#include "platform/d3dx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    image::QxjContents contents;
    if (image::decodeQxj({data, size}, contents) != S_OK) return 0;
    if (contents.colourFile.size() + contents.alphaFile.size() + 16 > size) std::abort();
    for (const auto* file : {&contents.colourFile, &contents.alphaFile}) {
        d3dx::ArgbImage picture;
        if (d3dx::decodeImage(*file, picture) == S_OK) fuzzcheck::requireWellFormed(picture);
    }
    return 0;
}

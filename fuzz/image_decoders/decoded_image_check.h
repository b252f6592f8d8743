#pragma once
// What every image fuzz target asserts of a picture a decoder accepted: a size within
// the caps and exactly one pixel per position. Anything else aborts, so libFuzzer
// keeps the input.

#include <cstdlib>

#include "platform/d3dx/image.h"

namespace fuzzcheck {

inline void requireWellFormed(const d3dx::ArgbImage& image) {
    const bool consistent = d3dx::imageSizeAllowed(image.width, image.height) &&
                            image.pixels.size() == static_cast<std::size_t>(image.width) * image.height;
    if (!consistent) std::abort();
}

}  // namespace fuzzcheck

#pragma once
// Writing the generator's pictures, encoded as each file name's extension says: ".jpg"
// (baseline JPEG), ".bmp" (24-bit), ".tga" (32-bit, alpha kept) and ".qxi" (the own
// format, alpha kept). Every side must be a power of two: textures are made with mip
// chains on devices that may need them so.

#include <filesystem>
#include <string>

#include "platform/d3dx/image.h"
#include "tools/picgen/canvas.h"

namespace landgen {

[[nodiscard]] bool isPowerOfTwo(int n);

// False, with the reason, for a side that is no power of two, an unknown extension, an
// encoder failure or a file that cannot be written.
[[nodiscard]] bool writePicture(const std::filesystem::path& file, const d3dx::ArgbImage& image, std::string& error);
[[nodiscard]] bool writePicture(const std::filesystem::path& file, const picgen::Canvas& canvas, std::string& error);

// A grey picture of the values (0..1) as the red, green and blue of opaque pixels:
// what the loader reads as an alpha image.
[[nodiscard]] d3dx::ArgbImage greyImage(int width, int height, const std::vector<float>& values);

}  // namespace landgen

#pragma once
// Reading a match frame of 1280 x 720 read back as 0xAARRGGBB, top row first: areas given
// as shares of the frame, their pixel counts and brightness, the dashboard's colours, and
// saving a frame as a PNG beside the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/d3dx/image_encode.h"
#include "tests/support/headless_gl.h"

namespace matchframe {

using Pixels = std::vector<std::uint32_t>;
using testsupport::channel;

inline constexpr int kFrameWidth = 1280;
inline constexpr int kFrameHeight = 720;

// An area of the frame, as shares of its width and height.
struct Box {
    float x0, y0, x1, y1;
};

// How many pixels of the box pass the test, which is given each pixel's index.
template <typename Test>
int countIn(const Box& box, Test test) {
    int n = 0;
    for (int y = static_cast<int>(box.y0 * kFrameHeight); y < static_cast<int>(box.y1 * kFrameHeight); ++y) {
        for (int x = static_cast<int>(box.x0 * kFrameWidth); x < static_cast<int>(box.x1 * kFrameWidth); ++x) {
            if (test(static_cast<std::size_t>(y) * kFrameWidth + static_cast<std::size_t>(x))) ++n;
        }
    }
    return n;
}

inline int areaOf(const Box& box) {
    return countIn(box, [](std::size_t) { return true; });
}

inline double meanLuminance(const Pixels& p, const Box& box) {
    double sum = 0.0;
    const int n = countIn(box, [&](std::size_t i) {
        sum += 0.3 * channel(p[i], 16) + 0.59 * channel(p[i], 8) + 0.11 * channel(p[i], 0);
        return true;
    });
    return n > 0 ? sum / n : 0.0;
}

// The dashboard's slate: dark and nearly grey.
inline bool slate(std::uint32_t pixel) {
    const int r = channel(pixel, 16);
    const int g = channel(pixel, 8);
    const int b = channel(pixel, 0);
    return r < 110 && g < 110 && b < 120 && std::abs(r - b) < 40 && std::abs(g - b) < 40;
}

inline bool white(std::uint32_t pixel) {
    return channel(pixel, 16) > 200 && channel(pixel, 8) > 200 && channel(pixel, 0) > 200;
}

inline void savePng(const Pixels& pixels, const std::string& name) {
    d3dx::ArgbImage image(kFrameWidth, kFrameHeight);
    image.pixels = pixels;
    for (auto& p : image.pixels) p |= 0xFF000000u;
    const std::vector<std::uint8_t> png = d3dx::encodePng(image);
    ASSERT_FALSE(png.empty());
    const std::filesystem::path file = std::filesystem::current_path() / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
    std::printf("frame: %s\n", file.string().c_str());
}

}  // namespace matchframe

#pragma once
// A player's 64 x 64 avatar as the match shows and exchanges it: a texture with a full
// mip chain and a CPU copy of its ARGB pixels. Lines travel from the copy and arrive in
// it, so the picture crosses the network byte for byte whatever format the device keeps
// the texture in. Main thread only; made in the head-up display's load.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/image/device_context.h"
#include "engine/image/texture.h"
#include "net/net_messages.h"

namespace game {

inline constexpr int kAvatarSide = 64;

class AvatarPicture {
public:
    // Takes over a loaded picture. A picture of another size is resampled to 64 x 64 first;
    // a failure there passes its status on and leaves the avatar without a texture.
    [[nodiscard]] Status adopt(std::unique_ptr<image::Texture> texture, const image::DeviceContext& context);

    // Line n (0..127): row n / 2, columns 0-31 for an even n and 32-63 for an odd one.
    void copyLine(int line, std::array<std::uint32_t, net::AvatarLineMsg::kPixels>& out) const;
    // Writes the line into the copy and the texture and rebuilds the smaller mip levels.
    // A line outside 0..127 changes nothing.
    Status storeLine(int line, const std::array<std::uint32_t, net::AvatarLineMsg::kPixels>& pixels);

    [[nodiscard]] image::Texture* texture() const { return picture.get(); }
    [[nodiscard]] std::uint32_t pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * kAvatarSide + x)];
    }

private:
    std::unique_ptr<image::Texture> picture;
    std::array<std::uint32_t, kAvatarSide * kAvatarSide> pixels{};
};

}  // namespace game

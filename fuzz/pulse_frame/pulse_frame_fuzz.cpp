// The pulse device's stamps are whatever the driver (or a broken one) delivers: successive
// rings of them must decode without undefined behaviour, to at most 30 channels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/input/transmitter_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input::PulseFrameDecoder decoder;
    constexpr std::size_t ringBytes = sizeof(ppm::Stamps);
    for (std::size_t at = 0; at + ringBytes <= size; at += ringBytes) {
        ppm::Stamps stamps{};
        std::memcpy(stamps.data(), data + at, ringBytes);
        decoder.decode(stamps);
        if (decoder.channelCount() < 0 || decoder.channelCount() > input::kPulseSlots - 2) {
            std::abort();
        }
    }
    return 0;
}

#pragma once
// The transmitter port: a driver device timestamps the edges of a transmitter's trainer
// (PPM) signal, and the channel widths are decoded here from the last 32 stamps. Controller
// 5; its widths go through that controller's calibration and smoothing. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/input/controller_record.h"
#include "platform/ppm/pulse_device.h"

namespace input {

inline constexpr int kPulseSlots = ppm::kStampCount;

// Decodes one ring of stamps. Intervals are in the program's unit, driver units / 10
// rounded; the frame is the run of intervals between the two newest synchronisation gaps
// (intervals above 0.9 x the longest). The interval at the oldest stamp has nothing before
// it in this read, so it is 0 and never taken for a gap.
class PulseFrameDecoder {
public:
    // A ring without two gaps gives a count of 0 and leaves the channels as they were.
    void decode(const ppm::Stamps& stamps);
    void clearChannels();

    [[nodiscard]] const std::array<std::uint64_t, kPulseSlots>& intervals() const { return interval; }
    [[nodiscard]] const std::array<std::uint64_t, kPulseSlots>& channels() const { return channel; }
    [[nodiscard]] int channelCount() const { return count; }

private:
    std::array<std::uint64_t, kPulseSlots> interval{};
    std::array<std::uint64_t, kPulseSlots> channel{};
    int count = 0;
};

class TransmitterPort {
public:
    explicit TransmitterPort(ppm::PulseDeviceOpener& opener = ppm::deviceFileOpener()) : opener(opener) {}
    ~TransmitterPort();
    TransmitterPort(const TransmitterPort&) = delete;
    TransmitterPort& operator=(const TransmitterPort&) = delete;

    // 0, or 1 the device cannot be opened (absent or no path set), 2 the first enabling
    // request failed, 3 access denied, 4 the second enabling request failed, 5 out of memory.
    // An open port is closed first.
    [[nodiscard]] int openTransmitterPort(const std::string& devicePath);
    // Switches the driver off again with the requests that undo the ones that succeeded.
    void closeTransmitterPort();
    // True when a new ring of stamps was read and decoded; false when closed or the read
    // failed, and then every channel width is 0.
    [[nodiscard]] bool readTransmitterPort();
    // The low 32 bits of a channel's width; 0 outside 0..31.
    [[nodiscard]] std::uint32_t transmitterPortChannel(int channel) const;
    [[nodiscard]] int channelCount() const { return decoder.channelCount(); }
    [[nodiscard]] bool isOpen() const { return device != nullptr; }
    [[nodiscard]] const std::array<std::uint64_t, kPulseSlots>& previousChannels() const { return previous; }
    [[nodiscard]] const ppm::Stamps& stamps() const { return lastStamps; }

    // Axis i of the record takes channel i through its calibration after a successful read.
    // Without one (no device, a failed read) the axes read centred, 0, rather than the
    // calibrated minimum a width of 0 would give.
    void feedControllerRecord(ControllerRecord& record) const;

private:
    ppm::PulseDeviceOpener& opener;
    std::unique_ptr<ppm::PulseDevice> device;
    bool firstEnabled = false;
    bool secondEnabled = false;
    bool lastReadOk = false;
    ppm::Stamps lastStamps{};
    PulseFrameDecoder decoder;
    std::array<std::uint64_t, kPulseSlots> previous{};
};

}  // namespace input

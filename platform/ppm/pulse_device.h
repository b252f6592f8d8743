#pragma once
// The transmitter driver's pulse-edge device: it timestamps the edges of a transmitter's
// trainer signal, is switched on and off by control requests, and each read gives the last
// 32 edge stamps (a ring the driver writes, so the oldest is not necessarily first). The
// device path is a setting and absent unless set. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ppm {

inline constexpr int kStampCount = 32;
using Stamps = std::array<std::uint64_t, kStampCount>;

// The requests that switch the driver on (in this order) and off again.
inline constexpr std::uint32_t kEnableFirst = 0x16200C;
inline constexpr std::uint32_t kEnableSecond = 0x162004;
inline constexpr std::uint32_t kDisableSecond = 0x162008;
inline constexpr std::uint32_t kDisableFirst = 0x162010;

enum class DeviceError { None, Absent, AccessDenied, OutOfMemory, Failed };

class PulseDevice {
public:
    virtual ~PulseDevice() = default;
    [[nodiscard]] virtual DeviceError request(std::uint32_t code) = 0;
    // False when the read failed; `stamps` is then unchanged.
    [[nodiscard]] virtual bool read(Stamps& stamps) = 0;
};

class PulseDeviceOpener {
public:
    virtual ~PulseDeviceOpener() = default;
    // None and Absent for an empty path; AccessDenied, Absent (no such device) or Failed.
    [[nodiscard]] virtual std::unique_ptr<PulseDevice> open(const std::string& devicePath, DeviceError& error) = 0;
};

// Opens device files: requests are the device's ioctls, a read is 256 bytes of
// little-endian stamps.
[[nodiscard]] PulseDeviceOpener& deviceFileOpener();

// A test double: records every request made to the devices it opens, in order, answers
// them as told, and hands out the stamp sets it is given, one per read.
class RecordingPulseOpener : public PulseDeviceOpener {
public:
    std::unique_ptr<PulseDevice> open(const std::string& devicePath, DeviceError& error) override;

    void failOpen(DeviceError error) { openFailure = error; }
    void answer(std::uint32_t code, DeviceError error) { answers.push_back({code, error}); }
    void queueStamps(const Stamps& stamps) { queued.push_back(stamps); }

    [[nodiscard]] const std::vector<std::uint32_t>& requests() const { return log; }
    [[nodiscard]] const std::vector<std::string>& openedPaths() const { return paths; }

private:
    friend class RecordingPulseDevice;
    struct Answer {
        std::uint32_t code;
        DeviceError error;
    };
    DeviceError openFailure = DeviceError::None;
    std::vector<Answer> answers;
    std::vector<Stamps> queued;
    std::vector<std::uint32_t> log;
    std::vector<std::string> paths;
};

}  // namespace ppm

#pragma once
// One input device's calibration and channel map: raw axis readings become values in
// -1000..1000, and the aircraft's eight control channels read those values through the
// channel-to-axis map. Main thread only; copied freely (the settings hold two arrays).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace input {

inline constexpr int kAxisCount = 8;
inline constexpr int kChannelCount = 8;
// The stored form of a record, as the "Controller %d" settings values hold it.
inline constexpr std::size_t kControllerRecordBytes = 244;
inline constexpr float kAxisLimit = 1000.0f;

class ControllerRecord {
public:
    ControllerRecord();

    // Scales are 1000 per unit of range on each side of the centre. A maximum not above the
    // minimum zeroes both scales (maximum and centre keep their old values); a side whose range
    // is empty or reversed gets scale 0, so that side reads 0 instead of dividing by zero.
    void setAxisCalibration(int axis, int minimum, int maximum, int centre);
    // Stores the calibrated, soft-centred, possibly inverted value of a raw device reading.
    void setRawAxis(int axis, int raw);
    // Both clamp to -1000..1000; an axis or channel outside 0..7, or a channel mapped to no
    // axis, is ignored.
    void setAxisValue(int axis, float value);
    void setChannelValue(int channel, float value);
    // 0 for an index outside 0..7 and for an unmapped channel.
    [[nodiscard]] float axisValue(int axis) const;
    [[nodiscard]] float channelValue(int channel) const;
    // The axis a channel reads, or -1 when unmapped or the channel is out of range.
    [[nodiscard]] int channelAxis(int channel) const;
    // An axis outside 0..7 leaves the channel unmapped.
    void setChannelAxis(int channel, int axis);

    // Little-endian, field by field, padding and reserved bytes written as 0.
    [[nodiscard]] std::array<std::uint8_t, kControllerRecordBytes> toBytes() const;
    // Refuses (false, record unchanged) anything but exactly kControllerRecordBytes bytes.
    // Scales that are not finite are recomputed from the stored calibration; values are
    // clamped; an axis entry outside 0..7 reads as unmapped.
    [[nodiscard]] bool fromBytes(std::span<const std::uint8_t> bytes);

    bool operator==(const ControllerRecord&) const = default;

    std::array<std::uint8_t, kAxisCount> inverted{};
    std::array<std::int32_t, kChannelCount> axisOfChannel{};
    std::array<std::int32_t, kAxisCount> minimum{};
    std::array<std::int32_t, kAxisCount> maximum{};
    std::array<std::int32_t, kAxisCount> centre{};
    std::array<float, kAxisCount> scaleAbove{};
    std::array<float, kAxisCount> scaleBelow{};
    std::uint8_t reservedFlag = 0;  // carried with the record; nothing reads it
    std::array<float, kAxisCount> value{};
    std::uint8_t smoothing = 0;  // the transmitter port's readings are smoothed when set

private:
    void computeScales(int axis);
};

// The calibrated value of `raw` for one axis, before inversion: exposed for the
// calibration screen's live view and for tests.
[[nodiscard]] int calibratedReading(int raw, int centre, float scaleAbove, float scaleBelow);

}  // namespace input

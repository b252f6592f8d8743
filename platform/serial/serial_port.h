#pragma once
// A serial port opened from a device path (a setting; COM1 is /dev/ttyS0 unless set):
// read only, raw 9600 baud 8N1, exclusive, with reads that never wait. Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace serial {

enum class OpenError { None, NotFound, Failed };

class SerialPort {
    struct OpenToken {
        explicit OpenToken() = default;
    };

public:
    SerialPort(OpenToken, int fd) : fd(fd) {}
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // A path that is empty, relative or absent gives NotFound; a path that is busy, refused
    // or not a serial device gives Failed.
    [[nodiscard]] static std::unique_ptr<SerialPort> open(const std::string& devicePath, OpenError& error);

    // What has arrived, up to out.size() bytes; 0 when nothing has. -1 when the port failed
    // (the device went away).
    [[nodiscard]] long read(std::span<std::uint8_t> out);

private:
    int fd;
};

// A pseudo-terminal pair standing in for a serial cable: what is written to the controller
// side arrives at the device path of the other end. For tests of the serial readers.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    [[nodiscard]] bool ok() const { return controller >= 0; }
    [[nodiscard]] const std::string& devicePath() const { return path; }
    // The bytes reach the other end shortly after, not necessarily by the time this returns.
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);

private:
    int controller = -1;
    std::string path;
};

}  // namespace serial

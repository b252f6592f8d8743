/*
 * Offers two interchangeable kinds of pulse device: one backed by a device file, one that records
 * requests and replays prepared results. An opener turns a path into a device, or into null plus
 * an error, and the device then takes requests and fills stamp sets. System error numbers are
 * reduced to DeviceError before they leave. The recording devices keep no state of their own: log,
 * answers and queued stamps sit in their opener.
 */
#include "platform/ppm/pulse_device.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace ppm {

namespace {

DeviceError errorOf(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return DeviceError::AccessDenied;
    case ENOMEM: return DeviceError::OutOfMemory;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV: return DeviceError::Absent;
    default: return DeviceError::Failed;
    }
}

// Owns the descriptor and closes it on destruction; copying is deleted because two owners would
// close the same number twice.
class DeviceFile final : public PulseDevice {
public:
    explicit DeviceFile(int fd) : fd(fd) {}
    ~DeviceFile() override { ::close(fd); }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;

    DeviceError request(std::uint32_t code) override {
        return ::ioctl(fd, static_cast<unsigned long>(code)) == 0 ? DeviceError::None : errorOf(errno);
    }

    bool read(Stamps& stamps) override {
        std::array<std::uint8_t, kStampCount * 8> bytes{};
        ssize_t n = 0;
        // Reading at offset 0 makes each call independent of the file position. A call interrupted
        // by a signal is retried, not reported.
        do {
            n = ::pread(fd, bytes.data(), bytes.size(), 0);
        } while (n < 0 && errno == EINTR);
        // A short read fails as well. The caller's stamps are written only after this check, so a
        // failure leaves them unchanged.
        if (n != static_cast<ssize_t>(bytes.size())) {
            return false;
        }
        for (int i = 0; i < kStampCount; ++i) {
            std::uint64_t v = 0;
            // Goes from the highest byte down, so host byte order does not matter: bytes 34 12 and
            // six zeros give 0x1234.
            for (int b = 7; b >= 0; --b) {
                v = (v << 8) | bytes[static_cast<std::size_t>(i * 8 + b)];
            }
            stamps[static_cast<std::size_t>(i)] = v;
        }
        return true;
    }

private:
    int fd;
};

class DeviceFileOpener final : public PulseDeviceOpener {
public:
    std::unique_ptr<PulseDevice> open(const std::string& devicePath, DeviceError& error) override {
        if (devicePath.empty() || devicePath[0] != '/') {
            error = DeviceError::Absent;
            return nullptr;
        }
        const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = errorOf(errno);
            // Out of memory is an answer to a request, not one that open reports, so it becomes
            // Failed here.
            if (error == DeviceError::OutOfMemory) {
                error = DeviceError::Failed;
            }
            return nullptr;
        }
        error = DeviceError::None;
        return std::make_unique<DeviceFile>(fd);
    }
};

}  // namespace

class RecordingPulseDevice final : public PulseDevice {
public:
    // Only a reference is kept, so the opener must outlive the devices it hands out.
    explicit RecordingPulseDevice(RecordingPulseOpener& owner) : owner(owner) {}

    DeviceError request(std::uint32_t code) override {
        owner.log.push_back(code);
        // The first answer registered for a code wins; a code without one succeeds.
        const auto it = std::find_if(owner.answers.begin(), owner.answers.end(),
                                     [code](const RecordingPulseOpener::Answer& a) { return a.code == code; });
        return it == owner.answers.end() ? DeviceError::None : it->error;
    }

    bool read(Stamps& stamps) override {
        if (owner.queued.empty()) {
            return false;
        }
        stamps = owner.queued.front();
        owner.queued.erase(owner.queued.begin());
        return true;
    }

private:
    RecordingPulseOpener& owner;
};

PulseDeviceOpener& deviceFileOpener() {
    static DeviceFileOpener opener;
    return opener;
}

std::unique_ptr<PulseDevice> RecordingPulseOpener::open(const std::string& devicePath, DeviceError& error) {
    paths.push_back(devicePath);
    if (devicePath.empty()) {
        error = DeviceError::Absent;
        return nullptr;
    }
    error = openFailure;
    if (openFailure != DeviceError::None) {
        return nullptr;
    }
    return std::make_unique<RecordingPulseDevice>(*this);
}

}  // namespace ppm

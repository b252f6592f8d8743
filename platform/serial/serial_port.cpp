/*
 * Opens a serial device for reads that do not wait, and offers a pseudo-terminal pair to feed such
 * a reader. SerialPort::open hands out an object only once the descriptor is exclusive and
 * configured, and that object closes it when destroyed. A PseudoTerminal is either fully set up or
 * keeps controller at -1, so ok() comes before any use of its path.
 */
#include "platform/serial/serial_port.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace serial {

namespace {

bool configureRaw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        return false;
    }
    ::cfmakeraw(&tio);
    // cfmakeraw leaves stop bits and hardware flow control as they were, so both are cleared here.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With both at zero a read returns at once with what is there, or with 0 bytes.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ::cfsetispeed(&tio, B9600) == 0 && ::cfsetospeed(&tio, B9600) == 0 && ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

SerialPort::~SerialPort() { ::close(fd); }

std::unique_ptr<SerialPort> SerialPort::open(const std::string& devicePath, OpenError& error) {
    if (devicePath.empty() || devicePath[0] != '/') {
        error = OpenError::NotFound;
        return nullptr;
    }
    // O_NONBLOCK also keeps the open itself from waiting for a carrier signal; O_NOCTTY keeps the
    // port from becoming the controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = (errno == ENOENT || errno == ENOTDIR || errno == ENXIO || errno == ENODEV) ? OpenError::NotFound
                                                                                         : OpenError::Failed;
        return nullptr;
    }
    // Exclusive: a second opener (another program on the same port) is refused.
    if (::ioctl(fd, TIOCEXCL) != 0 || !configureRaw(fd)) {
        ::close(fd);
        error = OpenError::Failed;
        return nullptr;
    }
    error = OpenError::None;
    return std::make_unique<SerialPort>(OpenToken{}, fd);
}

long SerialPort::read(std::span<std::uint8_t> out) {
    for (;;) {
        const ssize_t n = ::read(fd, out.data(), out.size());
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

PseudoTerminal::PseudoTerminal() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char name[128];
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return;
    }
    controller = fd;
    path = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (controller >= 0) {
        ::close(controller);
    }
}

bool PseudoTerminal::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // One call may take fewer bytes than asked; the next turn sends the rest. A false result
        // can therefore follow a partial send.
        const ssize_t n = ::write(controller, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace serial

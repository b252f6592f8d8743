#pragma once
// The driver's waiting room: the program's room in host or join mode, which on a host also
// writes the ready file once it listens, ends the run at its deadline, and turns a notice
// (which would wait for a key) into a failed run. Main thread only.

#include "screens/waiting_screen.h"
#include "tools/matchdriver/driver_run.h"

namespace matchdriver {

class DriverRoom final : public screens::WaitingScreen {
public:
    DriverRoom(screens::WaitingRoomServices services, screens::WaitingRoomSetup setup, DriverRun& run);

    void update() override;

protected:
    void showMessage(const std::string& text) override;
    void presentConsole(std::uint32_t) override {}

private:
    void reportReady();
    DriverRun& driverRun;
    bool readyWritten = false;
};

// The room of the driver's options on the driver's match factory.
[[nodiscard]] std::unique_ptr<DriverRoom> makeDriverRoom(DriverRun& run);

}  // namespace matchdriver

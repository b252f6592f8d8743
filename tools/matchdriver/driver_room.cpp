/*
 * Wraps the waiting room's update so that a run without a user comes to an end: a passed deadline,
 * a failed join or a notice is recorded as a failure in the shared run and sets `done`. The run is
 * held by reference and must outlive the room.
 */
#include "tools/matchdriver/driver_room.h"

#include <fstream>

#include "tools/matchdriver/driver_match.h"

namespace matchdriver {

DriverRoom::DriverRoom(screens::WaitingRoomServices services, screens::WaitingRoomSetup setup, DriverRun& run)
    : WaitingScreen(std::move(services), std::move(setup)), driverRun(run) {}

void DriverRoom::update() {
    forgetRecordedCalls();
    if (driverRun.pastDeadline()) {
        driverRun.fail("the room did not start its match within the time limit");
        done = true;
        return;
    }
    // The match runs nested inside this update when the room starts it.
    WaitingScreen::update();
    reportReady();
    // A join that failed stays until Escape: the run ends on it instead.
    const std::string& status = statusText();
    // `rfind` with position 0 tests for a prefix, so text after the could-not-connect message does
    // not matter, while the closed-host status must match exactly. Once the match has started, the
    // status no longer decides.
    if (!hasStarted() && (status.rfind(kCouldNotConnect, 0) == 0 || status == kHostClosed)) {
        driverRun.fail(status);
        done = true;
    }
}

void DriverRoom::reportReady() {
    if (readyWritten || driverRun.options.readyFile.empty() || !isSetUp() || peer().listeningSocket == net::kInvalidSocket) {
        return;
    }
    // Set before the write, so the file is written at most once even though this is called after
    // each room update.
    readyWritten = true;
    std::ofstream ready(driverRun.options.readyFile);
    ready << "listening\n";
}

void DriverRoom::showMessage(const std::string& text) {
    driverRun.fail(text);
    done = true;
}

std::unique_ptr<DriverRoom> makeDriverRoom(DriverRun& run) {
    const DriverOptions& o = run.options;
    screens::WaitingRoomServices services;
    services.matchFactory = driverMatchFactory(run);
    services.gamePort = o.port;
    screens::WaitingRoomSetup setup;
    setup.mode = o.host ? screens::WaitingMode::Host : screens::WaitingMode::Join;
    setup.userName = o.userName;
    setup.aircraftName = o.aircraft;
    setup.playerCount = o.players;
    setup.hostAddress = o.hostAddress;
    return std::make_unique<DriverRoom>(std::move(services), std::move(setup), run);
}

}  // namespace matchdriver

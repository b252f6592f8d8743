#pragma once
// The flight screen on the screens' fixture (a 640 x 480 recording renderer, a start
// folder, numbered language entries "eN", a manual clock, scripted keys, SDL's virtual
// joysticks, a pseudo-terminal on COM1 and a recorded pulse port), with a stub world that
// writes every step, camera update and animation into a shared log, and a flight screen
// whose hooks write into the same log.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup_data.h"
#include "engine/sys/clock.h"
#include "game/flight_screen.h"
#include "platform/base/log.h"
#include "tests/screens/input_devices.h"

namespace flighttest {

inline std::string stepText(const char* what, float seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.3f", what, static_cast<double>(seconds));
    return text;
}

class StubWorld final : public game::FlightWorld {
public:
    explicit StubWorld(std::vector<std::string>& log) : log(log) {}

    void physicsStep(float dtSeconds) override { log.push_back(stepText("step", dtSeconds)); }
    void updateCameras() override { log.emplace_back("cameras"); }
    void animateAll(float dtSeconds) override { log.push_back(stepText("animate", dtSeconds)); }
    [[nodiscard]] int cameraMode(int slot) const override { return slot == 0 ? mode : -1; }
    [[nodiscard]] float nearClipM() const override { return 0.5f; }
    [[nodiscard]] float farClipM() const override { return 8000.0f; }
    void setFieldOfView(float verticalRad, float horizontalRad) override {
        fieldRad = verticalRad;
        horizontalFieldRad = horizontalRad;
    }
    void setCameraDistances(float standDistanceM, float chaseDistanceSq) override {
        standM = standDistanceM;
        chaseSq = chaseDistanceSq;
    }
    [[nodiscard]] world::WindModel& windModel() override { return wind; }
    void applySoundVolumes(std::int32_t effectsVolume, std::int32_t engineVolume) override {
        effects = effectsVolume;
        engine = engineVolume;
    }
    bool loadBulletMesh(const sys::ContentFolder& folder, std::string_view fileName) override {
        bulletMeshPath = folder.pathForNotice(fileName);
        return true;
    }

    std::vector<std::string>& log;
    int mode = 2;
    float fieldRad = 0.0f;
    float horizontalFieldRad = 0.0f;
    float standM = 0.0f;
    float chaseSq = 0.0f;
    world::WindModel wind;
    std::int32_t effects = -1;
    std::int32_t engine = -1;
    std::string bulletMeshPath;
};

class RecordingFlight : public game::FlightScreen {
public:
    using FlightScreen::FlightScreen;

    StubWorld& giveStubWorld() {
        auto stub = std::make_unique<StubWorld>(log);
        StubWorld& s = *stub;
        world = std::move(stub);
        return s;
    }
    void giveWorld(std::unique_ptr<game::FlightWorld> given) { world = std::move(given); }
    void setWorldRunning(bool running) { worldRunning = running; }

    std::vector<std::string> log;

protected:
    void beforeStep() override { log.emplace_back("before"); }
    void preStep(float dtSeconds) override { log.push_back(stepText("pre", dtSeconds)); }
    void recordStep() override { log.emplace_back("record"); }
    void afterStep() override { log.emplace_back("after"); }
};

// Every message the flight screen logs, as "tag: text".
class LogCapture {
public:
    LogCapture() {
        previous = qxlog::setSink([this](qxlog::Level, std::string_view tag, std::string_view text) {
            lines.push_back(std::string(tag) + ": " + std::string(text));
        });
    }
    ~LogCapture() { qxlog::setSink(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] bool has(std::string_view a, std::string_view b) const {
        for (const std::string& l : lines) {
            if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
        }
        return false;
    }
    std::vector<std::string> lines;

private:
    qxlog::Sink previous;
};

class FlightRig : public screenstest::InputDevicesFixture {
protected:
    FlightRig() {
        for (const char* name : {"needleRPM.tga", "needlePitch.tga", "needleRoll.tga", "black.tga"}) writePicture(name);
    }
    ~FlightRig() override { app::startupData().landscapeNames.clear(); }

    // One frame as the modal loop runs it, `ms` after the one before: poll, the zoom keys,
    // update.
    void frame(game::FlightScreen& flight, std::uint32_t ms) {
        sys::advanceManualClock(ms);
        flight.readInputs();
        flight.zoomIn();
        flight.zoomOut();
        flight.fixedStepUpdate();
    }
};

}  // namespace flighttest

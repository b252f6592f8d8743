#pragma once
// The weather of a flight: wind strength and direction, gusts, turbulence, pressure and
// thermal strength. The flight screen resets and fills it before a flight; the physics step
// advances it every fixed step and takes the air-density factor at each aircraft (the factor
// times the sea-level density). Main thread only.

#include "platform/d3dx/math.h"

namespace world {

class GroundGrid;

class WindModel {
public:
    // Heights where the density factor starts to fall and where it reaches 0 (world heights).
    static constexpr float kThinAirFromM = 500.0f;
    static constexpr float kNoAirFromM = 800.0f;

    WindModel() = default;

    // The ground the density factor measures from; none means flat ground at height 0. The
    // grid is not owned and must outlive its use here.
    void setGroundGrid(const GroundGrid* ground) { ground_ = ground; }

    // Back to calm air; the ground grid stays.
    void windReset();
    void setWindStrength(float mph);
    // 0 degrees blows along +z, 90 degrees along +x.
    void setWindDirection(float degrees);
    void setWindVariability(float percent);
    void setWindTurbulence(float percent);
    void setWindGradient(float percent);
    // Pressure setting in thousandths of the sea-level density.
    void setWindPressure(float value);

    // Advances the gust and turbulence state by `dtS` seconds, drawing from the process-wide
    // 15-bit generator.
    void windStep(float dtS);

    // Air density as a fraction of sea-level density at a world point: above the pressure
    // factor just under the ground, the pressure factor up to 500 m, falling to 0 at 800 m.
    [[nodiscard]] float airDensityFactorAt(float x, float y, float z) const;

    float speed = 0.0f;  // m/s
    d3dx::Vector3 direction{0.0f, 0.0f, 1.0f};
    float variability = 0.0f;
    float turbulence = 0.0f;
    float gradient = 20.0f;
    float falloff = 100.0f;
    // Air density factor below 500 m.
    float pressure = 1.0f;
    float thermalStrength = 1.0f;
    d3dx::Vector3 gustOffset{};
    d3dx::Vector3 turbulenceOffset{};
    // Seconds.
    float gustPeriod = 0.0f;
    float turbulencePeriod = 0.0f;
    // Seconds left in the current gust and turbulence period.
    float gustTimer = 0.0f;
    float turbulenceTimer = 0.0f;
    // Offset change per half period.
    d3dx::Vector3 gustRate{};
    d3dx::Vector3 turbulenceRate{};

private:
    void stepGust(float dtS);
    void stepTurbulence(float dtS);

    const GroundGrid* ground_ = nullptr;
};

}  // namespace world

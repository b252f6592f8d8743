/*
 * Holds the wind settings and moves two random offsets, gusts and turbulence, through periods of
 * rise and fall. Each step counts a timer down; once it has run out, a new period and rate are
 * drawn, and the following steps ramp the offset by that rate. The air density factor is separate
 * from this and depends on pressure, height and the ground grid alone.
 */
#include "world/wind/wind_model.h"

#include <algorithm>
#include <cmath>

#include "engine/sys/rand15.h"
#include "world/grids/ground_grid.h"

namespace world {
namespace {

constexpr float kMetresPerSecondPerMph = 0.44642857f;
constexpr float kRadiansPerDegree = 0.017453292f;
// The design's draw of rand() / 32767.
float drawUnit() { return static_cast<float>(sys::rand15()) / 32767.0f; }

// Rises linearly by `rate` over the first half of the period, falls back over the second.
float ramp(float timerS, float periodS, float dtS) {
    // The timer counts down, so the first half is where more than half the period is left. With a
    // period of 4 s and steps of 0.1 s, each step adds 0.05 of the rate for 2 s, then takes 0.05
    // away, peaking near the full rate.
    const float k = dtS / (periodS / 2.0f);
    return timerS > periodS / 2.0f ? k : -k;
}

}  // namespace

void WindModel::windReset() {
    speed = 0.0f;
    direction = {0.0f, 0.0f, 1.0f};
    variability = 0.0f;
    turbulence = 0.0f;
    gradient = 20.0f;
    falloff = 100.0f;
    pressure = 1.0f;
    thermalStrength = 1.0f;
    gustOffset = {};
    turbulenceOffset = {};
    gustPeriod = turbulencePeriod = 0.0f;
    gustTimer = turbulenceTimer = 0.0f;
    gustRate = {};
    turbulenceRate = {};
}

void WindModel::setWindStrength(float mph) { speed = mph * kMetresPerSecondPerMph; }

void WindModel::setWindDirection(float degrees) {
    const float a = degrees * kRadiansPerDegree;
    direction = {std::sin(a), 0.0f, std::cos(a)};
}

void WindModel::setWindVariability(float percent) { variability = percent * 0.01f; }
void WindModel::setWindTurbulence(float percent) { turbulence = percent * 0.01f; }
void WindModel::setWindGradient(float percent) { gradient = percent * 0.01f; }
void WindModel::setWindPressure(float value) { pressure = value * 0.001f; }

void WindModel::windStep(float dtS) {
    // At zero variability nothing is drawn from the generator, and the gust offset and timer stay
    // as they are.
    if (variability > 0.0f) {
        stepGust(dtS);
    }
    if (turbulence > 0.0f) {
        stepTurbulence(dtS);
    }
}

void WindModel::stepGust(float dtS) {
    // The step that draws a new gust, lasting 1 to 5 s, neither moves the offset nor counts time.
    // A reset leaves the timer at 0, so the first step always lands here.
    if (gustTimer <= 0.0f) {
        gustPeriod = 1.0f + 4.0f * drawUnit();
        gustTimer = gustPeriod;
        const float u1 = 2.0f * drawUnit() - 1.0f;
        const float u2 = 2.0f * drawUnit() - 1.0f;
        // Scaled by the wind direction per axis, so wind straight along +z gets no gust in x.
        gustRate = {u1 * direction.x * variability, 0.0f, u2 * direction.z * variability};
        // Removes what the ramp leaves over when the steps do not divide the period evenly.
        gustOffset.x = 0.0f;
        gustOffset.z = 0.0f;
        return;
    }
    gustOffset += gustRate * ramp(gustTimer, gustPeriod, dtS);
    gustTimer -= dtS;
}

void WindModel::stepTurbulence(float dtS) {
    if (turbulenceTimer <= 0.0f) {
        turbulencePeriod = 0.25f + 0.5f * drawUnit();
        turbulenceTimer = turbulencePeriod;
        // Three separate draws, independent of the wind direction: a turbulence of 0.4 gives rates
        // within -0.1..0.1 on each axis.
        turbulenceRate.x = (drawUnit() - 0.5f) * turbulence * 0.5f;
        turbulenceRate.y = (drawUnit() - 0.5f) * turbulence * 0.5f;
        turbulenceRate.z = (drawUnit() - 0.5f) * turbulence * 0.5f;
        turbulenceOffset.x = 0.0f;
        turbulenceOffset.z = 0.0f;
        return;
    }
    turbulenceOffset += turbulenceRate * ramp(turbulenceTimer, turbulencePeriod, dtS);
    turbulenceTimer -= dtS;
}

float WindModel::airDensityFactorAt(float x, float y, float z) const {
    // The denser layer starts 1 above the ground. With pressure 1 and ground at 20, a point at
    // 20.6 gets 1.2 and one at 20 or lower gets the cap of 1.5. Tested first, it also holds for
    // ground higher than 500.
    const float g = (ground_ ? ground_->groundHeightAt(x, z) : 0.0f) + 1.0f;
    if (y < g) {
        return std::min(pressure + (g - y) * 0.5f, 1.5f);
    }
    if (y < kThinAirFromM) {
        return pressure;
    }
    // At 650 half the pressure factor is left; the max keeps it from going negative above 800.
    return pressure * std::max(0.0f, 1.0f - (y - kThinAirFromM) * (1.0f / (kNoAirFromM - kThinAirFromM)));
}

}  // namespace world

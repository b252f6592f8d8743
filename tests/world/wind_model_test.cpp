/*
 * Pins down the wind model's arithmetic: unit conversion of the settings, the air density factor
 * over height, and the random gusts and turbulence that windStep() advances. The settings set
 * plain fields, which the density and step tests then rely on. The step tests seed the shared
 * random generator and a private copy alike, so each expected value is rebuilt by drawing from the
 * copy in the same order as the model. An extra, missing or reordered draw in the model therefore
 * shows up as a wrong number.
 */
#include "world/wind/wind_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sys/rand15.h"
#include "world/grids/ground_grid.h"

namespace world {
namespace {

TEST(WindModelSettings, ConvertUnitsAsTheFlightScreenGivesThem) {
    WindModel wind;
    wind.setWindStrength(10);
    // The setting is divided by 2.24: 10 / 2.24 = 4.4642857.
    EXPECT_FLOAT_EQ(wind.speed, 4.4642857f);
    wind.setWindDirection(90);
    // Degrees are counted from +z toward +x, so x is the sine and z the cosine: 90 gives (1, 0)
    // and 180 gives (0, -1).
    EXPECT_NEAR(wind.direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(wind.direction.z, 0.0f, 1e-6f);
    wind.setWindDirection(180);
    EXPECT_NEAR(wind.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wind.direction.z, -1.0f, 1e-6f);
    wind.setWindVariability(40);
    wind.setWindTurbulence(25);
    wind.setWindGradient(50);
    wind.setWindPressure(900);
    // Percentages become fractions, while the pressure setting is divided by 1000, so 900 gives
    // 0.9.
    EXPECT_FLOAT_EQ(wind.variability, 0.4f);
    EXPECT_FLOAT_EQ(wind.turbulence, 0.25f);
    EXPECT_FLOAT_EQ(wind.gradient, 0.5f);
    EXPECT_FLOAT_EQ(wind.pressure, 0.9f);

    wind.windReset();
    EXPECT_EQ(wind.speed, 0.0f);
    EXPECT_EQ(wind.direction, (d3dx::Vector3{0, 0, 1}));
    EXPECT_EQ(wind.gradient, 20.0f);
    EXPECT_EQ(wind.falloff, 100.0f);
    EXPECT_EQ(wind.pressure, 1.0f);
    EXPECT_EQ(wind.thermalStrength, 1.0f);
}

struct DensityCase {
    const char* name;
    float pressureSetting;
    float y;
    float factor;
};

class WindDensityTest : public ::testing::TestWithParam<DensityCase> {};

// Without a ground grid the ground is at 0, so g = 1.
TEST_P(WindDensityTest, FactorOverHeight) {
    WindModel wind;
    wind.setWindPressure(GetParam().pressureSetting);
    // The x and z are arbitrary, since without a grid the ground is level everywhere.
    EXPECT_NEAR(wind.airDensityFactorAt(12, GetParam().y, -40), GetParam().factor, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindDensityTest,
    ::testing::Values(DensityCase{"just_above_ground", 1000, 1.0f, 1.0f}, DensityCase{"low", 1000, 250, 1.0f},
                      DensityCase{"just_below_500", 1000, 499.9f, 1.0f}, DensityCase{"at_500", 1000, 500, 1.0f},
                      DensityCase{"at_650", 1000, 650, 0.5f}, DensityCase{"at_800", 1000, 800, 0.0f},
                      DensityCase{"above_800", 1000, 2000, 0.0f}, DensityCase{"thin_setting_low", 800, 100, 0.8f},
                      DensityCase{"thin_setting_at_650", 800, 650, 0.4f},
                      DensityCase{"half_below_g", 1000, 0.5f, 1.25f}, DensityCase{"two_below_ground", 1000, -2, 1.5f},
                      DensityCase{"deep_below_ground", 1000, -50, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindDensityGround, MeasuresFromTheGroundGridOnceItIsSet) {
    auto ground = GroundGrid::groundGridCreate(2, -100, 100, -100, 100);
    const std::vector<d3dx::Vector3> p{{-100, 40, -100}, {100, 40, -100}, {100, 40, 100}, {-100, 40, 100}};
    ASSERT_EQ(ground->addGroundMesh(p, std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}), S_OK);
    WindModel wind;
    // The model is handed a raw pointer; the grid stays owned by the test and is destroyed after
    // the wind.
    wind.setGroundGrid(ground.get());
    // The ground at 40 puts g at 41, so 40.5 lies half a unit below it. Measured from 0, the same
    // height would give 1.
    EXPECT_FLOAT_EQ(wind.airDensityFactorAt(0, 40.5f, 0), 1.25f);
    EXPECT_FLOAT_EQ(wind.airDensityFactorAt(0, 41.5f, 0), 1.0f);
    EXPECT_FLOAT_EQ(wind.airDensityFactorAt(500, 0.5f, 0), 1.25f);  // beside the grid: flat ground at 0
    wind.windReset();
    EXPECT_FLOAT_EQ(wind.airDensityFactorAt(0, 40.5f, 0), 1.25f);  // reset keeps the ground
}

// The same draws the model makes, from a generator seeded alike.
class WindStepTest : public ::testing::Test {
protected:
    void SetUp() override { sys::srand15(1234); }
    // Maps the generator's 0 to 32767 onto 0 to 1, both ends included. Each call uses up one
    // number, so the order of calls in a test is part of what it checks.
    float draw() { return static_cast<float>(expected.next()) / 32767.0f; }
    sys::Rand15 expected{1234};
    WindModel wind;
};

TEST_F(WindStepTest, CalmAirDrawsNothingAndKeepsNoOffsets) {
    for (int i = 0; i < 10; ++i) {
        wind.windStep(0.02f);
    }
    EXPECT_EQ(wind.gustOffset, (d3dx::Vector3{}));
    EXPECT_EQ(wind.turbulenceOffset, (d3dx::Vector3{}));
    // Both generators must still be at the same place: ten calm steps took no number from the
    // shared one.
    EXPECT_EQ(sys::rand15(), expected.next());
}

TEST_F(WindStepTest, GustRisesOverHalfItsPeriodAndFallsBack) {
    wind.setWindDirection(45);
    wind.setWindVariability(50);
    wind.windStep(0.02f);
    // The order is period, x, z. The period lies between 1 and 5 seconds.
    const float period = 1.0f + 4.0f * draw();
    const float u1 = 2.0f * draw() - 1.0f;
    const float u2 = 2.0f * draw() - 1.0f;
    EXPECT_FLOAT_EQ(wind.gustPeriod, period);
    // The step that starts a gust only sets it up: the timer still holds the full period and the
    // offset is 0, although 0.02 s were passed in.
    EXPECT_FLOAT_EQ(wind.gustTimer, period);
    EXPECT_FLOAT_EQ(wind.gustRate.x, u1 * wind.direction.x * 0.5f);
    EXPECT_FLOAT_EQ(wind.gustRate.z, u2 * wind.direction.z * 0.5f);
    EXPECT_EQ(wind.gustOffset, (d3dx::Vector3{}));

    // Steps of a hundredth of the period: the first half brings the offset to the rate, the
    // second half brings it back.
    const float dt = period / 100.0f;
    // The offset moves by rate * 2 * dt / period, so fifty steps of a hundredth add up to the rate
    // itself.
    for (int i = 0; i < 50; ++i) {
        wind.windStep(dt);
    }
    EXPECT_NEAR(wind.gustOffset.x, wind.gustRate.x, 1e-4f);
    EXPECT_NEAR(wind.gustOffset.z, wind.gustRate.z, 1e-4f);
    for (int i = 0; i < 50; ++i) {
        wind.windStep(dt);
    }
    EXPECT_NEAR(wind.gustOffset.x, 0.0f, 1e-4f);
    EXPECT_NEAR(wind.gustOffset.z, 0.0f, 1e-4f);
}

TEST_F(WindStepTest, TurbulenceDrawsItsPeriodThenThreeRatesAndKeepsItsHeightOffset) {
    wind.setWindTurbulence(40);
    // Non-zero start values, so that clearing x and z can be told from leaving y alone.
    wind.turbulenceOffset = {0.3f, 0.7f, -0.2f};
    wind.windStep(0.02f);
    const float period = 0.25f + 0.5f * draw();
    EXPECT_FLOAT_EQ(wind.turbulencePeriod, period);
    // Each macro evaluates its argument once, so these three lines take one number each, in the
    // order x, y, z. The rates stay within 0.5 * 0.4 * 0.5 = 0.1 either way.
    EXPECT_FLOAT_EQ(wind.turbulenceRate.x, (draw() - 0.5f) * 0.4f * 0.5f);
    EXPECT_FLOAT_EQ(wind.turbulenceRate.y, (draw() - 0.5f) * 0.4f * 0.5f);
    EXPECT_FLOAT_EQ(wind.turbulenceRate.z, (draw() - 0.5f) * 0.4f * 0.5f);
    EXPECT_EQ(wind.turbulenceOffset, (d3dx::Vector3{0.0f, 0.7f, 0.0f}));

    wind.windStep(period / 10.0f);
    // A tenth of the period moves the offset by 2 * 0.1 = 0.2 of the rate, on top of the 0.7
    // carried over from before.
    EXPECT_NEAR(wind.turbulenceOffset.y, 0.7f + wind.turbulenceRate.y * 0.2f, 1e-6f);
    EXPECT_NEAR(wind.turbulenceTimer, period * 0.9f, 1e-6f);
}

}  // namespace
}  // namespace world

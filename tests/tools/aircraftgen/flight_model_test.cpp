// The generator's aircraft as the flight model gets them: every design's parts in an
// order the loader can resolve (parents, the engine before what it drives, the tank
// the engine names), its weight and balance, its moving surfaces on servo hinges; and
// each type recognisable from its parts.

#include "tools/aircraftgen/flight_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "flight/parts/airfoil_part.h"
#include "flight/parts/engine_part.h"
#include "flight/parts/part_joint.h"
#include "flight/parts/rotor_part.h"
#include "tools/aircraftgen/airframe_builder.h"

namespace aircraftgen {
namespace {

// Gives each design its own ODE world, in which flightModel builds the parts that the test then
// reads back. The model is a member rather than a local of the test so that TearDown can release
// it at the right moment.
class FlightModelTest : public ::testing::TestWithParam<AircraftDesign> {
protected:
    void SetUp() override {
        // ODE has to be initialised before any other of its calls, the creation of the world
        // included; dCloseODE in TearDown pairs with this.
        dInitODE2(0);
        world = dWorldCreate();
    }
    void TearDown() override {
        // The parts were built in this world, so they go while it still exists: dWorldDestroy
        // frees the bodies and joints left in it, and ODE itself closes last.
        model.parts.clear();
        dWorldDestroy(world);
        dCloseODE();
    }
    dWorldID world = nullptr;
    modelgen::ModelSpec model;
};

int count(const AircraftPlan& plan, PartRole role) {
    return static_cast<int>(std::count_if(plan.parts.begin(), plan.parts.end(),
                                          [role](const PlanPart& p) { return p.role == role; }));
}

TEST_P(FlightModelTest, PartsResolveInLoadOrderWithBalanceAndHinges) {
    AircraftPlan plan = buildAirframe(GetParam()).plan;
    // Taken before the plan is shifted, as a distance from the centre of gravity. With the neutral
    // point at 0.5 m and the centre at 0.2 m this is 0.3 m, which the neutral point itself must
    // read once balanceOnOrigin has made the centre the origin.
    const float neutralPointZM = pitchBalance(plan).neutralPointZM - centreOfGravity(plan, GetParam().flight).z;
    balanceOnOrigin(plan, GetParam().flight);
    EXPECT_NEAR(pitchBalance(plan).neutralPointZM, neutralPointZM, 1e-5f) << "the plan moved whole";
    model = flightModel(plan, GetParam().flight, world);
    ASSERT_EQ(model.parts.size(), plan.parts.size());
    ASSERT_LE(model.parts.size(), static_cast<std::size_t>(kMaxParts));
    float partMass = 0.0f;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlanPart& p = plan.parts[i];
        const flight::PartRecord record = model.parts[i].part->partRecord();
        // Summed before the root is skipped below, so the root's own share counts too. A part with
        // no suggested mass still adds a gram, and the total is compared with the root's mass
        // after the loop.
        partMass += std::max(p.suggestedMassKg, 0.001f);
        // The root has no parent and no joint, so the checks below start at the second part.
        if (i == 0) continue;
        EXPECT_LT(record.parentIndex, static_cast<int>(i)) << p.name << " hangs on a part read before it";
        EXPECT_EQ(model.parts[i].jointType, p.hinge ? flight::kJointHinge : flight::kJointFixed) << p.name;
        // The joint record is text: a surface whose hinge has two inputs must hold the words
        // "inputs 2". The hinge is dereferenced here, so the plan has to give every control
        // surface one.
        if (p.role == PartRole::ControlSurface) {
            EXPECT_NE(model.parts[i].jointRecord.find("inputs " + std::to_string(p.hinge->inputs.size())),
                      std::string::npos)
                << p.name << " follows its channels";
        }
        // The cast gives null for parts of other kinds. The order is asserted, not just expected,
        // because the next line uses the engine's index to reach into the parts.
        if (const auto* rotor = dynamic_cast<const flight::RotorPart*>(model.parts[i].part.get())) {
            const int engine = rotor->drivingEngineIndex;
            ASSERT_LT(engine, static_cast<int>(i)) << p.name << ": its engine comes first";
            EXPECT_EQ(model.parts[static_cast<std::size_t>(engine)].part->kind, flight::kKindEngine);
        }
        // No order is asked of the tank, only that the index the engine holds names a fuel tank.
        if (const auto* engine = dynamic_cast<const flight::EnginePart*>(model.parts[i].part.get())) {
            EXPECT_EQ(model.parts[static_cast<std::size_t>(engine->tankIndex)].part->kind, flight::kKindFuelTank);
        }
    }
    const flight::PartRecord root = model.parts[0].part->partRecord();
    EXPECT_FLOAT_EQ(root.mass, partMass) << "the root carries the whole craft";
    // The smallest of the three moments being above zero proves it for all of them.
    EXPECT_GT(std::min({root.inertia.x, root.inertia.y, root.inertia.z}), 0.0f);
    EXPECT_EQ(root.centreOffset, d3dx::Vector3{}) << "the body sits at its model position";
    if (plan.craftKind != kCraftKindRotor) {
        EXPECT_GT(pitchBalance(plan).neutralPointZM, 0.0f) << "stable in pitch: the origin ahead of the neutral point";
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, FlightModelTest, ::testing::ValuesIn(aircraftDesigns()), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold only letters, digits and underscores, so "F-16" becomes "F16". Two
    // designs must not differ by hyphens alone.
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

// What makes each type itself at a glance.
TEST(AircraftTypes, EachHasTheShapeOfItsType) {
    std::vector<std::string> names;
    for (const AircraftDesign& d : aircraftDesigns()) {
        const AircraftPlan plan = buildAirframe(d).plan;
        names.push_back(d.name);
        const bool biplane = d.name == "Camel" || d.name == "Fokker";
        const bool jet = d.name == "F-16" || d.name == "EuroFighter";
        // Counts the distinct heights of the level wings, leaving out fins and surfaces of 0.4 m
        // or less. The huge starting height makes the first wing count; a later one counts when it
        // lies over 0.1 m from the last one counted. Roots at 0 and 1.2 m give 2, roots at 0 and
        // 0.05 m give 1.
        int levelWingHeights = 0;
        float lastHeight = 1e9f;
        for (const WingDesign& w : d.wings) {
            if (!w.vertical && w.spanM > 0.4f && std::abs(w.rootM.y - lastHeight) > 0.1f) {
                ++levelWingHeights;
                lastHeight = w.rootM.y;
            }
        }
        // Comparing two truth values checks both directions: a biplane needs exactly two heights,
        // and any other type must not have two.
        EXPECT_EQ(levelWingHeights == 2, biplane) << d.name << ": two wings one above the other";
        if (biplane) {
            EXPECT_GE(count(plan, PartRole::Strut), 4) << d.name << " has struts";
        }
        // The engine is tested before its kind is read, so a design without one yields false
        // instead of an invalid access.
        EXPECT_EQ(count(plan, PartRole::Propeller) == 0 && d.engine && d.engine->kind == EngineKind::Jet, jet)
            << d.name << ": a jet has a turbine and no propeller";
        if (d.name == "EuroFighter") {
            const auto canard = std::find_if(d.wings.begin(), d.wings.end(), [](const WingDesign& w) { return w.name == "canard"; });
            ASSERT_NE(canard, d.wings.end());
            EXPECT_GT(canard->rootM.z, d.wings.front().rootM.z) << "the foreplane ahead of the wing";
            EXPECT_GT(d.wings.front().rootChordM, 4.0f * d.wings.front().tipChordM) << "a delta";
        }
        if (d.category == kCategoryRotorcraft) {
            EXPECT_EQ(count(plan, PartRole::Rotor), 1) << d.name;
            EXPECT_EQ(count(plan, PartRole::TailRotor), 1) << d.name;
            EXPECT_EQ(d.craftKind, kCraftKindRotor);
        }
        if (d.category == kCategoryGlider) {
            EXPECT_FALSE(d.engine) << d.name << " has no engine";
            const WingDesign& w = d.wings.front();
            // spanM is one half of the wing, so the full span is twice that, and the two tapered
            // halves together have the area spanM * (root + tip). A half span of 7.5 m with chords
            // of 0.9 and 0.5 m gives 225 / 10.5, an aspect ratio of about 21.
            const float span = 2.0f * w.spanM;
            EXPECT_GT(span * span / (w.spanM * (w.rootChordM + w.tipChordM)), 12.0f) << "a long thin wing";
        }
    }
    // Compared as a whole, order included, so adding, renaming or moving a design means changing
    // this list too.
    const std::vector<std::string> expected{"Camel",  "Cap232", "Cessna",  "EuroFighter", "Extra330",     "F-16",
                                            "Fokker", "Hornet", "Kestrel", "Me109",       "SpitfireVIII", "Wildcat"};
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace aircraftgen

// Loading aircraft from their model folders: the generated aircraft as the loader builds
// it, every way a folder or its files can be refused (each with its reason, the folder
// left as it was), and the mount file's defaults.

#include "flight/aircraft/aircraft_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "flight/aircraft/model_file.h"
#include "tests/flight/physics_scene_rig.h"
#include "tests/support/temp_folder.h"
#include "tools/modelgen/first_aircraft.h"

namespace flight {
namespace {

using testrig::PhysicsSceneRig;

// Binary mode keeps the bytes as they are on disk, which the size check and the snapshots depend
// on. A file that cannot be opened comes back as an empty string, not as a failure.
std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file or creates it. The stream closes on return, so the text is on disk
// before the next load reads it.
void writeAll(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Paths are keyed relative to the root, so two snapshots of one folder compare equal
        // exactly when the same files hold the same bytes. Folders themselves are not recorded.
        if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = readAll(entry.path());
    }
    return files;
}

class AircraftLoaderTest : public ::testing::Test {
public:
    // Each test starts from a freshly written model folder in its own temporary folder, so a case
    // may damage its files without touching the next one. The rig is a member and so exists
    // already when its world is needed here.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(modelgen::writeModelFolder(models(), modelgen::firstAircraft(rig.scene->world()), error)) << error;
    }

    std::filesystem::path models() const { return data.path() / "models"; }
    std::filesystem::path folder() const { return models() / modelgen::kFirstAircraftName; }
    std::filesystem::path modelFile() const { return folder() / "Cessna.qxm"; }

    // The model file changed by `edit`, with err.dat made to match it again.
    void editModel(const std::function<void(std::string&)>& edit) {
        // The edit reaches the parser only because err.dat is written again from the new length.
        // Without that, an edit that changes the length would be refused for its size check, and
        // the case would never test the rule it is about.
        std::string text = readAll(modelFile());
        edit(text);
        writeAll(modelFile(), text);
        writeAll(folder() / "err.dat", std::to_string(modelSizeCheck(text.size())));
    }

    AircraftAssets assets() {
        return {sys::ContentFolder(models()), &rig.device(), &rig.sceneRig.textures, nullptr};
    }

    // Loads into a new craft of the scene, checking that the load writes nothing.
    int load(std::string& error, std::string_view name = modelgen::kFirstAircraftName) {
        // The craft is added before the load and stays in the scene even when the load is refused.
        // `craft` points to the latest one, so a test can inspect or remove it after either
        // outcome.
        craft = rig.scene->addAircraft();
        const auto before = snapshot(data.path());
        const int result = loadAircraft(*craft, name, assets(), error);
        EXPECT_EQ(snapshot(data.path()), before) << "a load changes nothing in the content folder";
        return result;
    }

    PhysicsSceneRig rig;
    testsupport::TempFolder data;
    Aircraft* craft = nullptr;
};

TEST_F(AircraftLoaderTest, TheGeneratedAircraftLoadsWithItsPartsMassesAndMounts) {
    std::string error;
    ASSERT_EQ(load(error), 0) << error;
    ASSERT_EQ(craft->partCount(), 8);
    const char* names[] = {"fuselage", "wing", "tailplane", "fin", "wheelLeft", "wheelRight", "wheelNose", "tank"};
    for (int i = 0; i < 8; ++i) {
        const PhysicsBody& part = *craft->getPart(i);
        EXPECT_EQ(part.name, names[i]);
        EXPECT_EQ(part.kind, i == 7 ? kKindFuelTank : kKindPlainBody);
        // Part 0 is the root and hangs on nothing, so joints are checked from part 1 on. Each
        // joint shares the index of the part it holds, with the root as part1 and the held part as
        // part2.
        if (i > 0) {
            ASSERT_NE(craft->getJoint(i), nullptr) << names[i];
            EXPECT_EQ(craft->getJoint(i)->jointType, kJointFixed);
            EXPECT_EQ(craft->getJoint(i)->part1, craft->getPart(0));
            EXPECT_EQ(craft->getJoint(i)->part2, &part);
        }
        EXPECT_EQ(part.index, i);
        EXPECT_EQ(part.owner, craft);
        EXPECT_NE(part.mesh, nullptr) << names[i];
        EXPECT_TRUE(part.collisionModel) << names[i];
        EXPECT_EQ(part.parent, i == 0 ? nullptr : craft->getPart(0));
        EXPECT_EQ(part.material, i >= 4 && i <= 6 ? kMaterialWheel : kMaterialOrdinary);
    }
    EXPECT_EQ(craft->getJoint(0), nullptr);
    EXPECT_FLOAT_EQ(craft->getPart(0)->mass, 1.5f) << "the root weighs what its record says";
    // A wheel of 0.025 x 0.09 x 0.09 weighs as a sphere of density 1 and a third of that sum.
    const double radius = (0.025 + 0.09 + 0.09) / 3.0;
    // The mean side is 0.205 / 3 = 0.0683, which gives a mass of about 0.00134. The tolerance of
    // 1e-4 is some seven percent of that.
    EXPECT_NEAR(craft->getPart(4)->mass, 4.0 / 3.0 * std::numbers::pi * radius * radius * radius, 1e-4);
    testrig::expectNear(craft->getPart(6)->modelPosition, {0.0f, -0.2f, 0.42f});
    // The file fills slots 0 and 1, so index 1 is the last one read from it and index 2 the first
    // left at its default.
    EXPECT_EQ(craft->mountCount, 2);
    testrig::expectNear(craft->mountPoints[1], {0.4f, 0.08f, 0.12f});
    // Slots the file does not fill keep their default.
    testrig::expectNear(craft->mountPoints[2], {0.0f, -0.15f, 0.0f});
    EXPECT_EQ(craft->gunCount, 2);
    testrig::expectNear(craft->gunPositions[0], {-0.25f, 0.1f, 0.3f});
    testrig::expectNear(craft->viewPoint, {0.0f, 0.12f, 0.1f});
    EXPECT_EQ(craft->category, 1);
    EXPECT_EQ(craft->craftKind, 1);
    // The craft sphere holds every part: the wing's tips lie 0.75 out.
    EXPECT_GT(craft->getPart(0)->shadowRadius, 0.75f);
    // The nose wheel's centre lies at -0.2 and half its height of 0.09 is 0.045, so the lowest
    // point is -0.2 - 0.045 = -0.245.
    EXPECT_FLOAT_EQ(craft->lowestPoint(), -0.245f);
}

TEST_F(AircraftLoaderTest, WithoutAMountFileTheCraftHasTwoGunsAtItsOriginAndNoMounts) {
    // The mount file stands outside the size check of the model file, so removing it needs no
    // change to err.dat. Its absence is a valid state with defaults and not a refusal.
    std::filesystem::remove(folder() / "mounts.mtp");
    std::string error;
    ASSERT_EQ(load(error), 0) << error;
    EXPECT_EQ(craft->mountCount, 0);
    EXPECT_EQ(craft->gunCount, 2);
    testrig::expectNear(craft->gunPositions[0], {0, 0, 0});
    testrig::expectNear(craft->gunPositions[1], {0, 0, 0});
}

struct RefusalCase {
    const char* name;
    // Runs on the test's own folder after SetUp has written it and before the load.
    std::function<void(AircraftLoaderTest&)> damage;
    int result;
    // A piece of the reason.
    const char* reason;
};

void replaceFirst(std::string& text, const std::string& from, const std::string& to) {
    // Only the first match is changed, so the searched text must be unique up to the intended
    // place. For instance "sweep" hits part 0 because that part comes first in the file.
    const std::size_t at = text.find(from);
    // An ASSERT leaves this function only. The calling test goes on with the text unchanged, but
    // is already marked as failed.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class AircraftRefusalTest : public AircraftLoaderTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AircraftRefusalTest, IsRefusedWithItsReasonAndLeavesNoBodyBehind) {
    GetParam().damage(*this);
    // Counted after the damage and before the load, so every body that the load opens is in the
    // difference.
    const std::int64_t bodies = PhysicsBody::openWorldBodyCount();
    std::string error;
    EXPECT_EQ(load(error), GetParam().result);
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    // Bodies of parts read before the refusal may still belong to the craft, so the count is
    // compared only once the craft is gone.
    EXPECT_TRUE(rig.scene->removeAircraft(*craft));
    EXPECT_EQ(PhysicsBody::openWorldBodyCount(), bodies);
}

const auto kEditedModel = [](AircraftLoaderTest& t) {
    // Changed after its size check was written.
    writeAll(t.modelFile(), readAll(t.modelFile()) + " ");
};

// Two results are told apart here. A missing folder, or a size check that is missing, unreadable
// or does not match, gives kAircraftFolderFailed. Contents that break a rule of the model or mount
// file give kAircraftRefused, which is why those model edits go through editModel.
INSTANTIATE_TEST_SUITE_P(
    Folders, AircraftRefusalTest,
    ::testing::Values(
        RefusalCase{"no_folder", [](AircraftLoaderTest& t) { std::filesystem::remove_all(t.folder()); },
                    kAircraftFolderFailed, "no aircraft folder"},
        RefusalCase{"edited_model_file", kEditedModel, kAircraftFolderFailed, "was changed"},
        RefusalCase{"no_size_check", [](AircraftLoaderTest& t) { std::filesystem::remove(t.folder() / "err.dat"); },
                    kAircraftFolderFailed, "err.dat"},
        RefusalCase{"size_check_not_a_number",
                    [](AircraftLoaderTest& t) { writeAll(t.folder() / "err.dat", "many"); }, kAircraftFolderFailed,
                    "holds no integer"},
        RefusalCase{"header_word_in_other_case",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "QXCRAFT4", "qxcraft4"); }); },
                    kAircraftRefused, "does not begin with"},
        RefusalCase{"another_model_keyword",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "startList", "start"); }); },
                    kAircraftRefused, "\"start\" where \"startList\""},
        RefusalCase{"another_part_keyword",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "sweep", "Sweep"); }); },
                    kAircraftRefused, "part 0"},
        RefusalCase{"no_part",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "\n8\n", "\n0\n"); }); },
                    kAircraftRefused, "part count"},
        RefusalCase{"more_parts_than_a_craft_holds",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "\n8\n", "\n51\n"); }); },
                    kAircraftRefused, "part count"},
        RefusalCase{"more_parts_than_the_file_holds",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "\n8\n", "\n9\n"); }); },
                    kAircraftRefused, "part 8"},
        RefusalCase{"third_part_of_an_unknown_kind",
                    [](AircraftLoaderTest& t) {
                        // Parts are counted from 0, so the third part is reported as part 2.
                        t.editModel([](std::string& m) { replaceFirst(m, "myType 1 tailplane", "myType 6 tailplane"); });
                    },
                    kAircraftRefused, "part 2"},
        RefusalCase{"parent_not_read_before",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "fin 0", "fin 5"); }); },
                    kAircraftRefused, "is not read before it"},
        RefusalCase{"root_hanging_on_a_part",
                    [](AircraftLoaderTest& t) {
                        // The number after a part's name is its parent's index. For the root it
                        // has to stay 0, while any other part must name one that was read earlier.
                        t.editModel([](std::string& m) { replaceFirst(m, "fuselage 0", "fuselage 3"); });
                    },
                    kAircraftRefused, "the root cannot"},
        RefusalCase{"root_with_a_joint",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { replaceFirst(m, "joint 0", "joint 7"); }); },
                    kAircraftRefused, "root part has a joint"},
        RefusalCase{"joint_on_another_part",
                    [](AircraftLoaderTest& t) {
                        // bi1 must be the part's parent. Part 2 has been read by then and exists,
                        // but the fin hangs on part 0, so its joint may not hold on to part 2.
                        t.editModel([](std::string& m) { replaceFirst(m, "bi1 0 bi2 3", "bi1 2 bi2 3"); });
                    },
                    kAircraftRefused, "part 3's joint"},
        RefusalCase{"joint_of_another_part",
                    [](AircraftLoaderTest& t) {
                        // bi2 must be the index of the part the joint record belongs to, here 3.
                        // Naming part 2 is refused although that part is already there.
                        t.editModel([](std::string& m) { replaceFirst(m, "bi1 0 bi2 3", "bi1 0 bi2 2"); });
                    },
                    kAircraftRefused, "part 3's joint"},
        RefusalCase{"joint_on_a_part_not_read_yet",
                    [](AircraftLoaderTest& t) {
                        // Part 6 is in the file, but parts are built in file order and the craft
                        // has only got as far as part 3 when this joint is read.
                        t.editModel([](std::string& m) { replaceFirst(m, "bi1 0 bi2 3", "bi1 0 bi2 6"); });
                    },
                    kAircraftRefused, "does not hold"},
        RefusalCase{"joint_cut_short",
                    [](AircraftLoaderTest& t) {
                        // The searched text is 11 characters long, so the file ends 9 characters
                        // after it, in the middle of the joint's numbers.
                        t.editModel([](std::string& m) { m.resize(m.find("bi1 0 bi2 5") + 20); });
                    },
                    kAircraftRefused, "part 5's joint"},
        RefusalCase{"channel_out_of_range",
                    [](AircraftLoaderTest& t) {
                        // The input count goes from 0 to 1 and the entry inserted after it names
                        // channel 9, which the control block does not have.
                        t.editModel([](std::string& m) { replaceFirst(m, "inputs 0 ", "inputs 1 9 1 "); });
                    },
                    kAircraftRefused, "part 0"},
        RefusalCase{"cut_inside_a_part",
                    [](AircraftLoaderTest& t) {
                        // The search text is 12 characters long, so 28 more are kept and part 3
                        // ends early. Parts 0 to 2 have been read by then, which makes the body
                        // count of the test meaningful here.
                        t.editModel([](std::string& m) { m.resize(m.find("myType 1 fin") + 40); });
                    },
                    kAircraftRefused, "part 3"},
        RefusalCase{"cut_inside_the_control_section",
                    [](AircraftLoaderTest& t) { t.editModel([](std::string& m) { m.resize(m.find("limits")); }); },
                    kAircraftRefused, "control section"},
        RefusalCase{"too_many_mount_points",
                    [](AircraftLoaderTest& t) {
                        std::string mounts = readAll(t.folder() / "mounts.mtp");
                        // The mount count leads the file, so the first "2" before a line end is
                        // that count. The points after it are left as they were, since the count
                        // alone is enough for the refusal.
                        replaceFirst(mounts, "2\n", "17\n");
                        writeAll(t.folder() / "mounts.mtp", mounts);
                    },
                    kAircraftRefused, "mount count"},
        RefusalCase{"too_many_guns",
                    [](AircraftLoaderTest& t) {
                        // With no mounts the gun count follows directly on the mount count. Six is
                        // one of the counts refused before the gun lines matter, so they need not
                        // be complete.
                        writeAll(t.folder() / "mounts.mtp", "0\n6\n0 0 0 0 0 1\n0 0 0\n");
                    },
                    kAircraftRefused, "gun count"},
        RefusalCase{"mount_file_cut_short",
                    [](AircraftLoaderTest& t) { writeAll(t.folder() / "mounts.mtp", "1\n0.5 0.5\n"); },
                    kAircraftRefused, "mount point"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AircraftLoaderTest, ANameOutsideTheModelsFolderIsNoAircraft) {
    std::string error;
    // This path leads to a folder that exists and would load under its plain name. It is refused
    // for the form of the name, not because nothing is there.
    EXPECT_EQ(load(error, "../models/Cessna"), kAircraftFolderFailed);
    EXPECT_EQ(load(error, "/tmp"), kAircraftFolderFailed);
}

}  // namespace
}  // namespace flight

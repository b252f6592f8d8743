// The aircraft choice on the recording renderer: which aircraft are offered, the pages of
// thumbnails, stepping and wrapping, the award lock, the info file's texts and bars and
// how the bars move, a choice opened on an aircraft that is not offered, and a preview
// that does not load. Model folders are copies of the data folder's generated aircraft.

#include "screens/aircraft_select_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup_data.h"
#include "flight/aircraft/model_file.h"
#include "engine/sys/names.h"
#include "game/pilot_stats.h"
#include "screens/aircraft_info.h"
#include "tests/screens/screens_fixture.h"

namespace {

namespace fs = std::filesystem;
using screens::AircraftInfo;
using screens::AircraftSelectScreen;
using screenstest::Scripted;

// DirectInput key codes of the arrow keys, in the form holdKeys takes.
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr const char* kSourceAircraft = "Cessna";

// Binary mode keeps the line ends as they are, so the length of the string is the file's size in
// bytes. A file that cannot be opened gives an empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without the environment variable this gives an empty path. The existence check in install() then
// normally fails and prints the folder, rather than leaving each test to fail later on a missing
// model.
fs::path sourceFolder() {
    const char* data = std::getenv("QX_DATA_DIR");
    return data == nullptr ? fs::path() : fs::path(data) / "models" / kSourceAircraft;
}

// A 2-pixel-high uncompressed 32-bit picture `width` wide.
std::string tgaBytes(int width) {
    // The TGA header is 18 bytes: type 2 is uncompressed true colour, and the descriptor 0x28
    // means 8 alpha bits with the first row at the top. Only the low bytes of width and height are
    // set, so the width must stay below 256.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(width);
    tga[14] = 2;
    tga[16] = 32;
    tga[17] = 0x28;
    // Pixels are stored as blue, green, red, alpha. The explicit length of 4 takes exactly one
    // pixel per turn, so a picture 4 wide has 18 + 8 * 4 = 50 bytes.
    for (int i = 0; i < width * 2; ++i) tga += std::string("\x40\x80\x20\xFF", 4);
    return tga;
}

// The model file's head with another category: the header word's line stays, the line of
// its three integers is written anew.
std::string withCategory(const std::string& model, int category) {
    // For "QXCRAFT4\n1 0 1\nstartList" and category 2, the line ends are at 8 and 14, so the five
    // characters "1 0 1" are read. The result is "QXCRAFT4\n1 0 2\nstartList"; the tail starts at
    // the second line end and so brings its own newline. The model must have its integers on the
    // second line.
    const std::size_t first = model.find('\n');
    const std::size_t second = model.find('\n', first + 1);
    std::istringstream head(model.substr(first + 1, second - first - 1));
    int kind = 0;
    int value = 0;
    head >> kind >> value;
    return model.substr(0, first + 1) + std::to_string(kind) + " " + std::to_string(value) + " " +
           std::to_string(category) + model.substr(second);
}

// One aircraft for install() to generate. The name serves as the list entry, the folder and the
// stem of the model and thumbnail files, so all of them agree.
struct Craft {
    std::string name;
    // Only 1 is offered on the screen; other values stay in the list and keep their index but get
    // no thumbnail button.
    int category = 1;
    // A whole model folder that loads; otherwise only the model file's head.
    bool loads = true;
    // With no value no info.txt is written at all, which the screen shows as "Error".
    std::optional<std::string> info = std::nullopt;
    bool thumbnail = true;
};

// Tells of a preview that does not load as the screen does (released and loaded again)
// without waiting for a click on a message.
class CountingSelect : public AircraftSelectScreen {
public:
    using AircraftSelectScreen::AircraftSelectScreen;
    // Counts reports, not failed loads: a second failure in a row leaves it unchanged.
    int failuresTold = 0;

protected:
    // Releasing comes first so that load() starts from nothing. The repeated load meets the same
    // broken aircraft, and the tests expect a single report, so the screen must have noted the
    // failure before it calls this; otherwise the two functions would call each other without end.
    void showLoadFailure() override {
        ++failuresTold;
        release();
        (void)load();
    }
};
using TestSelect = Scripted<CountingSelect>;

class AircraftSelectTest : public screenstest::ScreensFixture {
protected:
    // The screen's load fails without the bar picture, so each test starts with one in place.
    AircraftSelectTest() { writePicture(screens::kStatBarFile); }
    // The aircraft list and the pilot's statistics are shared by the whole process. They are put
    // back here so that a medal or a name set in one test does not reach the next.
    ~AircraftSelectTest() override {
        app::startupData().aircraftNames.clear();
        game::globalPilotStats() = game::PilotStats{};
    }

    // The aircraft in list order; thumbnail k is 4 + k pixels wide, so a loaded picture
    // tells whose it is.
    void install(const std::vector<Craft>& crafts) {
        ASSERT_TRUE(fs::exists(sourceFolder() / (std::string(kSourceAircraft) + ".qxm"))) << sourceFolder();
        std::vector<std::string>& names = app::startupData().aircraftNames;
        names.clear();
        const std::string model = readAll(sourceFolder() / (std::string(kSourceAircraft) + ".qxm"));
        for (std::size_t k = 0; k < crafts.size(); ++k) {
            const Craft& c = crafts[k];
            // Every craft enters the list, whatever its category, so list indices match positions
            // in `crafts`. The screen reports its choice as such an index.
            names.push_back(c.name);
            const std::string folder = "models/" + c.name + "/";
            start.mkdir(folder);
            // One source model serves every craft; only the category differs between the copies.
            const std::string text = withCategory(model, c.category);
            if (c.loads) {
                for (const fs::directory_entry& e : fs::directory_iterator(sourceFolder())) {
                    // The model file, its size check, the info file and the thumbnail are the
                    // test's own.
                    const std::string file = e.path().filename().string();
                    // Skipping the source's own info file matters for crafts without `info`: a
                    // copied one would hide the missing-file case. The thumbnail and model file
                    // carry the source's name and are written under the new one below.
                    if (e.path().extension() == ".qxm" || file == "err.dat" ||
                        sys::equalsNoCase(file, screens::kInfoFileName) || file.ends_with("Thumb.tga")) {
                        continue;
                    }
                    fs::copy(e.path(), start.path() / folder / file, fs::copy_options::recursive);
                }
                // The check is worked out from the rewritten text, since writing the integers anew
                // can change the length from that of the source model.
                start.write(folder + "err.dat", std::to_string(flight::modelSizeCheck(text.size())));
                start.write(folder + c.name + ".qxm", text);
            } else {
                // The cut leaves the header word and the three integers. That is enough to judge
                // whether the aircraft is offered, but not to load a preview.
                start.write(folder + c.name + ".qxm", text.substr(0, text.find("startList")));
            }
            if (c.info) start.write(folder + "info.txt", *c.info);
            // The width counts all crafts, offered or not: the third in the list is 6 pixels wide
            // even if the second is never shown.
            if (c.thumbnail) start.write(folder + c.name + "Thumb.tga", tgaBytes(4 + static_cast<int>(k)));
        }
    }

    // Names run Air10, Air11 and so on. The crafts have only model heads, so their previews fail
    // to load; CountingSelect absorbs that, and tests of paging need no full model folders.
    static std::vector<Craft> heads(int count, int category = 1) {
        std::vector<Craft> crafts;
        for (int i = 0; i < count; ++i) crafts.push_back({"Air" + std::to_string(10 + i), category, false});
        return crafts;
    }

    // Gives, for each slot of the current page, the list index of the aircraft shown there, or -1
    // for a slot without a button or picture. A texture 10 wide means index 6.
    static std::vector<int> thumbnailsShown(const AircraftSelectScreen& screen) {
        std::vector<int> shown;
        for (int k = 0; k < AircraftSelectScreen::kPerPage; ++k) {
            const gui::Button* b = screen.thumbnailButton(k);
            shown.push_back(b == nullptr || b->texture() == nullptr ? -1 : b->texture()->textureWidth() - 4);
        }
        return shown;
    }

    // One frame of a screen driven by hand: input, keys, and the update, which moves the
    // clock by the scripted 20 ms first.
    static void frame(TestSelect& screen) {
        // Input is polled before the keys are acted on, so a key set with holdKeys() before this
        // call takes effect within the same frame. The tests that count milliseconds rely on that.
        screen.poll();
        screen.keys();
        screen.update();
    }

    // Ends the press begun by clickOn(). The tests call it one frame later, so that the screen has
    // a frame in which the button is down.
    void releaseMouse() { keys->setMouseButton(0, false); }
};

// ---- what is offered ------------------------------------------------------------------------

struct HeadCase {
    const char* name;
    // The model file's text; none writes no model file, and "-" no folder either.
    std::optional<std::string> model;
    // Empty where no category can be read, which is a different answer from a category that is not
    // offered.
    std::optional<int> category;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const HeadCase& c, std::ostream* out) { *out << c.name; }

class AircraftCategoryTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(AircraftCategoryTest, TheThirdIntegerAfterTheFirstWordIsTheCategory) {
    const HeadCase& c = GetParam();
    testsupport::TempFolder models;
    // Three arrangements come out of one field: "-" leaves the models folder bare, no value makes
    // Plane without a file in it, and any other text becomes the model file.
    if (!c.model || *c.model != "-") models.mkdir("Plane");
    if (c.model && *c.model != "-") models.write("Plane/Plane.qxm", *c.model);
    EXPECT_EQ(screens::readAircraftCategory(sys::ContentFolder(models.path()), "Plane"), c.category);
}

// Any white space separates the values: category_3_of_a_rotor_craft has all of them on one line
// and still reads 3. In "1 x 1" reading stops at the x, so the valid integer after it does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Heads, AircraftCategoryTest,
    ::testing::Values(HeadCase{"category_1", "QXCRAFT4\n1 0 1\nstartList 0\n", 1},
                      HeadCase{"category_2", "QXCRAFT4\n1 0 2\n", 2},
                      HeadCase{"category_3_of_a_rotor_craft", "QXCRAFT4 3 0 3", 3},
                      HeadCase{"missing_folder", "-", std::nullopt},
                      HeadCase{"missing_model_file", std::nullopt, std::nullopt},
                      HeadCase{"second_value_not_an_integer", "QXCRAFT4\n1 x 1\n", std::nullopt},
                      HeadCase{"only_two_integers", "QXCRAFT4\n1 0\n", std::nullopt},
                      HeadCase{"empty_file", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Bravo and Delta have other categories, Charlie's file cannot be read and Foxtrot has no folder.
// None of these may stop the search, since Echo comes after three of them and must still be found.
TEST(OfferedAircraft, OnlyCategoryOneInListOrderEachJudgedByItsOwnFile) {
    testsupport::TempFolder models;
    models.write("Alpha/Alpha.qxm", "QXCRAFT4 1 0 1");
    models.write("Bravo/Bravo.qxm", "QXCRAFT4 1 0 2");
    models.write("Charlie/Charlie.qxm", "broken");
    models.write("Delta/Delta.qxm", "QXCRAFT4 3 0 3");
    // The folder is in lower case while the list says "Echo": the lookup ignores case, and the
    // result keeps the list's spelling.
    models.write("echo/echo.qxm", "QXCRAFT4 1 0 1");
    const std::vector<std::string> names{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"};
    EXPECT_EQ(screens::offeredAircraft(sys::ContentFolder(models.path()), names),
              (std::vector<std::string>{"Alpha", "Echo"}));
}

// ---- the info file ----------------------------------------------------------------------------

struct InfoCase {
    const char* name;
    std::string text;
    std::string displayName;
    std::string powerPlant;
    std::array<std::int32_t, screens::kRatingCount> ratings;
};
void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.name; }

class AircraftInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(AircraftInfoTest, TwoLinesThenSixRatings) {
    const InfoCase& c = GetParam();
    const AircraftInfo info = screens::parseAircraftInfo(c.text);
    EXPECT_EQ(info.displayName, c.displayName);
    EXPECT_EQ(info.powerPlant, c.powerPlant);
    EXPECT_EQ(info.ratings, c.ratings);
}

// Longer than the 59 characters a line may keep. The remaining 21 must be skipped up to the line's
// end, or they would be taken for the power plant line.
const std::string k80(80, 'n');

// Ratings are held to 0 to 100, so 250 gives 100 and -5 gives 0. A word that is not a number ends
// the reading: after "80 fast" the 70 is never reached and five ratings stay 0.
INSTANTIATE_TEST_SUITE_P(
    Files, AircraftInfoTest,
    ::testing::Values(
        InfoCase{"plain", "Trainer\nPiston engine\n10 20 30 40 50 60\n", "Trainer", "Piston engine", {10, 20, 30, 40, 50, 60}},
        InfoCase{"windows_line_ends", "Trainer\r\nJet\r\n1 2 3 4 5 6\r\n", "Trainer", "Jet", {1, 2, 3, 4, 5, 6}},
        InfoCase{"long_lines_cut_at_59_the_rest_skipped", k80 + "\n" + k80 + "\n7 7 7 7 7 7", std::string(59, 'n'),
                 std::string(59, 'n'), {7, 7, 7, 7, 7, 7}},
        InfoCase{"ratings_clamped", "A\nB\n250 -5 100 0 101 99", "A", "B", {100, 0, 100, 0, 100, 99}},
        InfoCase{"an_unreadable_rating_stays_0_with_those_after_it", "A\nB\n80 fast 70 60 50 40", "A", "B",
                 {80, 0, 0, 0, 0, 0}},
        InfoCase{"too_few_ratings", "A\nB\n90 80", "A", "B", {90, 80, 0, 0, 0, 0}},
        InfoCase{"one_line_only", "Glider", "Glider", "", {0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file puts "Error" in both texts, unlike a file with one line only, whose power plant
// is just empty. The ratings are zero in both cases.
TEST(AircraftInfoFile, AMissingFileReadsAsErrorWithEmptyRatings) {
    testsupport::TempFolder folder;
    const AircraftInfo info = screens::readAircraftInfo(sys::ContentFolder(folder.path()));
    EXPECT_EQ(info.displayName, "Error");
    EXPECT_EQ(info.powerPlant, "Error");
    EXPECT_EQ(info.ratings, (std::array<std::int32_t, 6>{0, 0, 0, 0, 0, 0}));
}

// ---- the award lock ---------------------------------------------------------------------------

struct LockCase {
    const char* name;
    const char* aircraft;
    // Index into PilotStats::medals of the award that frees the aircraft; no value means it is
    // free from the start.
    std::optional<int> medal;
};
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class AwardLockTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(AwardLockTest, NamesWithoutRegardToCase) {
    const LockCase& c = GetParam();
    EXPECT_EQ(screens::unlockingMedal(c.aircraft), c.medal);
    game::PilotStats pilot;
    // A fresh pilot has no medals, so only the aircraft without a required medal are open.
    EXPECT_EQ(screens::aircraftUnlocked(c.aircraft, pilot), !c.medal);
    if (!c.medal) return;
    pilot.medals[static_cast<std::size_t>(*c.medal)] = 1;
    EXPECT_TRUE(screens::aircraftUnlocked(c.aircraft, pilot));
    pilot.medals[static_cast<std::size_t>(*c.medal)] = 0;
    // The neighbouring medal is tried: 20 with 21, 26 with 27, and 27 with 26. The last two show
    // that the F-16 and the Eurofighter do not open with each other's award.
    pilot.medals[static_cast<std::size_t>(*c.medal == 27 ? 26 : *c.medal + 1)] = 1;
    EXPECT_FALSE(screens::aircraftUnlocked(c.aircraft, pilot)) << "another medal does not unlock it";
}

INSTANTIATE_TEST_SUITE_P(Aircraft, AwardLockTest,
                         ::testing::Values(LockCase{"f16", "F-16", 26}, LockCase{"eurofighter_lower_case", "eurofighter", 27},
                                           LockCase{"eurofighter_as_the_content_spells_it", "EuroFighter", 27},
                                           LockCase{"cessna", "Cessna", 20}, LockCase{"camel_is_free", "Camel", std::nullopt},
                                           LockCase{"fokker_is_free", "Fokker", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the preview's numbers --------------------------------------------------------------------

TEST(PreviewScale, OneBoundingRadiusForEveryAircraftAndOneWhereTheRadiusMeansNothing) {
    // The scale brings every bounding radius to 1.25: 1.25 / 2.5 = 0.5 and 1.25 / 0.5 = 2.5.
    EXPECT_FLOAT_EQ(screens::previewScale(2.5f), 0.5f);
    EXPECT_FLOAT_EQ(screens::previewScale(0.5f), 2.5f);
    // The smallest denormal is positive and finite, yet 1.25 divided by it overflows to infinity.
    // Checking the radius for a positive value is therefore not enough; the quotient matters too.
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::denorm_min()}) {
        EXPECT_FLOAT_EQ(screens::previewScale(bad), 1.0f) << bad;
    }
}

TEST(PreviewTransform, StandsTheCentreOverTheOriginWithTheLowestPointOnTheGround) {
    // The centre is at height 5 and the lowest point at 4, so the model must move by -2, -4 and
    // +3, not by the whole centre. The point below the centre at height 4 then lands on the
    // origin.
    const d3dx::Vector3 centre{2.0f, 5.0f, -3.0f};
    const d3dx::Matrix m = screens::previewTransform(centre, 4.0f, 0.5f, 0.0f);
    const d3dx::Vector3 foot = d3dx::vec3TransformCoord({2.0f, 4.0f, -3.0f}, m);
    EXPECT_NEAR(foot.x, 0.0f, 1e-6f);
    EXPECT_NEAR(foot.y, 0.0f, 1e-6f);
    EXPECT_NEAR(foot.z, 0.0f, 1e-6f);
    // Two units beside the centre become one at scale 0.5. Moving after scaling without scaling
    // the offset would put this point elsewhere.
    const d3dx::Vector3 wingTip = d3dx::vec3TransformCoord({4.0f, 4.0f, -3.0f}, m);
    EXPECT_NEAR(wingTip.x, 1.0f, 1e-6f) << "scaled about the centre";
    // A quarter turn about the vertical axis carries +x to -z (left-handed, y up).
    const d3dx::Vector3 turned = d3dx::vec3TransformCoord({4.0f, 4.0f, -3.0f},
                                                          screens::previewTransform(centre, 4.0f, 0.5f, 1.5707964f));
    // The wing tip at (1, 0, 0) ends at (0, 0, -1). The tolerance is wider than above because the
    // angle is only a rounded quarter turn.
    EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
    EXPECT_NEAR(turned.z, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5f);
}

// The edge doubles from 128 with each step and stops at 512, so settings 3 and 4 give the same
// size. Setting 0 gives no edge at all.
TEST(PreviewReflections, TheSettingAsAnEdge) {
    EXPECT_EQ(screens::previewReflectionSize(0), 0);
    EXPECT_EQ(screens::previewReflectionSize(1), 128);
    EXPECT_EQ(screens::previewReflectionSize(2), 256);
    EXPECT_EQ(screens::previewReflectionSize(3), 512);
    EXPECT_EQ(screens::previewReflectionSize(4), 512);
}

// ---- pages ------------------------------------------------------------------------------------

struct PageCase {
    const char* name;
    int offered;
    // Position among the offered aircraft, not in the whole list; -1 goes with the case where
    // nothing is offered.
    int start;
    int pages;
    int page;
    bool pageRightEnabled;
    // Position among the offered aircraft for each slot, -1 for an empty one.
    std::vector<int> thumbnails;
};
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class AircraftPagesTest : public AircraftSelectTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(AircraftPagesTest, SixThumbnailsAPage) {
    const PageCase& c = GetParam();
    std::vector<Craft> crafts = heads(c.offered);
    // One aircraft of another category at the front: it neither counts nor takes a place.
    crafts.insert(crafts.begin(), Craft{"Aaa", 2, false});
    install(crafts);
    // The aircraft put at the front shifts the list by one: start 6 opens list index 7, and start
    // -1 opens index 0, the aircraft that is not offered.
    TestSelect screen(c.start + 1);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(static_cast<int>(screen.offeredList().size()), c.offered);
    EXPECT_EQ(screen.pageCount(), c.pages);
    EXPECT_EQ(screen.page(), c.page);
    frame(screen);
    EXPECT_EQ(screen.pageLeftButton()->isVisible(), c.page > 0);
    EXPECT_EQ(screen.pageRightButton()->isVisible(), c.pageRightEnabled);
    // Thumbnail k of the list is 4 + k + 1 wide (the category-2 aircraft is first).
    std::vector<int> expected;
    // Position 6 becomes list index 7, whose thumbnail is 11 wide and reads back as 7. The -1 of
    // an empty slot must not be shifted, or it would turn into index 0.
    for (int t : c.thumbnails) expected.push_back(t < 0 ? -1 : t + 1);
    EXPECT_EQ(thumbnailsShown(screen), expected);
}

// Pages are rounded up: six aircraft fill one, the seventh opens a second. With none offered there
// is still one page, so page 0 is valid even then.
INSTANTIATE_TEST_SUITE_P(
    Counts, AircraftPagesTest,
    ::testing::Values(PageCase{"six_one_page_no_page_buttons", 6, 0, 1, 0, false, {0, 1, 2, 3, 4, 5}},
                      PageCase{"seven_two_pages", 7, 0, 2, 0, true, {0, 1, 2, 3, 4, 5}},
                      PageCase{"seven_on_the_second_page_one_thumbnail", 7, 6, 2, 1, false, {6, -1, -1, -1, -1, -1}},
                      PageCase{"none_offered_one_page", 0, -1, 1, 0, false, {-1, -1, -1, -1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AircraftSelectTest, PagingLoadsTheOtherPagesThumbnailsAndKeepsTheSelection) {
    install(heads(7));
    TestSelect screen(0);
    std::vector<int> second;
    // Each step gives input in one frame and checks its effect in a later one. The second page is
    // read into `second` while it is on show and compared after the run.
    screen.onFrame = [&](int f) {
        if (f == 1) clickOn(*screen.pageRightButton());
        if (f == 2) {
            releaseMouse();
            EXPECT_TRUE(clicked());
            second = thumbnailsShown(screen);
            EXPECT_FALSE(screen.pageRightButton()->isVisible());
            EXPECT_TRUE(screen.pageLeftButton()->isVisible());
        }
        if (f == 3) clickOn(*screen.thumbnailButton(0));
        if (f == 4) {
            releaseMouse();
            EXPECT_EQ(screen.selectedAircraft(), 6);
            // selectedAircraft() is an index in the whole list, selection() a position among the
            // offered ones. They agree here because all seven are offered; slot 0 of page 1 is 1 *
            // 6 + 0 = 6.
            EXPECT_EQ(screen.selection(), 6);
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), 6);
    EXPECT_EQ(second, (std::vector<int>{6, -1, -1, -1, -1, -1}));
}

// ---- stepping ---------------------------------------------------------------------------------

struct StepCase {
    const char* name;
    // Start and chosen are indices in the whole list, so a step from A to C goes from 0 to 2.
    int start;
    int key;
    int chosen;
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class AircraftStepTest : public AircraftSelectTest, public ::testing::WithParamInterface<StepCase> {};

// The list is A(1) B(2) C(1) D(1): the arrows walk the offered A, C, D only.
TEST_P(AircraftStepTest, ArrowsWalkTheOfferedAircraftAndWrapAtBothEnds) {
    const StepCase& c = GetParam();
    install({{"Aa", 1, false}, {"Bb", 2, false}, {"Cc", 1, false}, {"Dd", 1, false}});
    TestSelect screen(c.start);
    // The arrow is down for one frame and up again before Return, so exactly one step is made
    // before the choice is confirmed.
    screen.onFrame = [&](int f) {
        if (f == 2) holdKeys({c.key});
        if (f == 3) {
            EXPECT_TRUE(clicked());
            holdKeys({});
        }
        if (f == 4) holdKeys({screenstest::kReturn});
    };
    EXPECT_EQ(screen.run(), c.chosen);
}

// Offered positions 0, 1, 2 stand for list indices 0, 2, 3. Right from index 3 goes from position
// 2 round to 0; left from index 0 goes round to position 2, which is index 3.
INSTANTIATE_TEST_SUITE_P(Keys, AircraftStepTest,
                         ::testing::Values(StepCase{"right_on_the_last_gives_the_first", 3, kRight, 0},
                                           StepCase{"left_on_the_first_gives_the_last", 0, kLeft, 3},
                                           StepCase{"right_skips_the_category_2_aircraft", 0, kRight, 2},
                                           StepCase{"left_skips_it_backwards", 2, kLeft, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The given aircraft stays chosen and shown although the offered position is already 0. A right
// step therefore goes to position 1, Charlie at list index 2, and passes over Alpha.
TEST_F(AircraftSelectTest, OpenedOnAnAircraftNotOfferedTheArrowsStartAtTheFirstOfferedOne) {
    install({{"Alpha", 1, true}, {"Bravo", 2, true}, {"Charlie", 1, true}});
    {
        TestSelect screen(1);
        screen.onFrame = [&](int f) {
            if (f == 1) {
                EXPECT_EQ(screen.selection(), 0);
                EXPECT_EQ(screen.selectedAircraft(), 1);
                EXPECT_EQ(screen.shownAircraft(), 1);
                EXPECT_NE(screen.previewAircraft(), nullptr) << "the preview shows the given aircraft";
                holdKeys({screenstest::kReturn});
            }
        };
        EXPECT_EQ(screen.run(), 1) << "OK keeps the given aircraft";
        EXPECT_EQ(screen.failuresTold, 0);
    }
    // Return is still held from the first screen and would confirm the second before its arrow
    // step.
    holdKeys({});
    TestSelect screen(1);
    screen.onFrame = [&](int f) {
        if (f == 1) holdKeys({kRight});
        if (f == 2) {
            EXPECT_EQ(screen.shownAircraft(), 2);
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), 2) << "the first step goes from the first offered one to the second";
}

// 47 is far past a list of two; the screen falls back to index 0 rather than reading outside the
// list.
TEST_F(AircraftSelectTest, AnIndexOutsideTheListBecomesTheFirstAircraft) {
    install({{"Alpha", 1, false}, {"Bravo", 1, false}});
    TestSelect screen(47);
    screen.onFrame = [&](int f) {
        if (f == 1) holdKeys({screenstest::kReturn});
    };
    EXPECT_EQ(screen.run(), 0);
}

TEST_F(AircraftSelectTest, WithNothingOfferedArrowsDoNothingAndOkKeepsTheGivenAircraft) {
    install({{"Heli", 2, false}, {"Glider", 3, false}});
    TestSelect screen(1);
    screen.onFrame = [&](int f) {
        // With an empty offered list there is no position to step to, and wrapping would have a
        // length of zero. The arrows must leave the choice alone and make no click in either
        // direction.
        if (f == 1) holdKeys({kRight});
        if (f == 2) {
            EXPECT_FALSE(clicked());
            holdKeys({kLeft});
        }
        if (f == 3) {
            EXPECT_FALSE(clicked());
            EXPECT_EQ(screen.selectedAircraft(), 1);
            EXPECT_EQ(thumbnailsShown(screen), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
            // The keypad's Enter confirms just as Return does, and the given aircraft comes back
            // even though it is not offered.
            holdKeys({screenstest::kKeypadEnter});
        }
    };
    EXPECT_EQ(screen.run(), 1);
}

// ---- the award lock on the screen --------------------------------------------------------------

TEST_F(AircraftSelectTest, ALockedAircraftShowsTheAwardMessageAndCannotBeConfirmed) {
    // The F-16 needs medal 26, which the fixture's pilot does not have; Trainer has no award
    // attached.
    install({{"F-16", 1, false}, {"Trainer", 1, false}});
    TestSelect screen(0);
    screen.onFrame = [&](int f) {
        if (f == 1) {
            EXPECT_STREQ(screen.statusLabel()->getText(), screens::kAwardRequired);
            EXPECT_FALSE(screen.okButton()->isVisible());
            // Hiding the OK button is not enough, because the key could bypass it; the next frame
            // checks that the screen is still open.
            holdKeys({screenstest::kReturn});
        }
        if (f == 2) {
            EXPECT_FALSE(screen.isDone()) << "Return does nothing for a locked aircraft";
            holdKeys({kRight});
        }
        if (f == 3) {
            EXPECT_STREQ(screen.statusLabel()->getText(), "");
            EXPECT_TRUE(screen.okButton()->isVisible()) << "a free aircraft";
            holdKeys({screenstest::kEscape});
        }
    };
    // Leaving with Escape gives -1, which cannot be taken for a list index.
    EXPECT_EQ(screen.run(), -1);

    holdKeys({});
    // The same aircraft with the medal set can be confirmed. The fixture's destructor resets the
    // statistics afterwards.
    game::globalPilotStats().medals[26] = 1;
    TestSelect unlocked(0);
    unlocked.onFrame = [&](int f) {
        if (f == 1) {
            EXPECT_TRUE(unlocked.okButton()->isVisible());
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(unlocked.run(), 0);
}

// ---- texts and bars ---------------------------------------------------------------------------

TEST_F(AircraftSelectTest, TheInfoFileFillsTheLabelsAndTheBarsSettleAtTheirRatings) {
    // The ratings read as 100, 50, 100, 0, 0, 0: two are clamped and the last is unreadable.
    install({{"Alpha", 1, true, "Alpha Trainer\nFour-stroke piston\n100 50 250 0 -5 x\n"}, {"Bravo", 1, true}});
    TestSelect screen(0);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    EXPECT_EQ(screen.failuresTold, 0);
    ASSERT_NE(screen.previewAircraft(), nullptr);
    // 80 frames of 20 ms are 1600 ms, more than the 1429 ms a bar needs for the full 100 units at
    // 70 per second.
    for (int i = 0; i < 80; ++i) frame(screen);
    EXPECT_STREQ(screen.nameLabel()->getText(), "Alpha Trainer");
    EXPECT_STREQ(screen.powerLabel()->getText(), "Four-stroke piston");
    // A bar is a thousandth of the screen unit wide per rating point, so 100 gives 0.1 and 50
    // gives 0.05.
    const float widths[] = {0.1f, 0.05f, 0.1f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < screens::kRatingCount; ++i) {
        EXPECT_NEAR(screen.ratingBar(i)->width(), widths[i], 1e-6f) << i;
        EXPECT_FLOAT_EQ(screen.ratingBar(i)->height(), 0.02f);
    }
    EXPECT_FLOAT_EQ(screen.ratingBar(0)->x(), 0.34f);
    EXPECT_FLOAT_EQ(screen.ratingBar(5)->y(), 0.49f);
    EXPECT_STREQ(screen.captionLabel(6)->getText(), "Power Plant:");
    EXPECT_FLOAT_EQ(screen.captionLabel(6)->y(), 0.52f);
    screen.render();

    // Bravo has no info file: "Error", and the bars run down to nothing.
    holdKeys({kRight});
    // The arrow is held for a single frame() call, so the 80 frames that follow do not step
    // further.
    frame(screen);
    holdKeys({});
    for (int i = 0; i < 80; ++i) frame(screen);
    EXPECT_STREQ(screen.nameLabel()->getText(), "Error");
    EXPECT_STREQ(screen.powerLabel()->getText(), "Error");
    for (int i = 0; i < screens::kRatingCount; ++i) EXPECT_FLOAT_EQ(screen.ratingBar(i)->width(), 0.0f) << i;
}

TEST_F(AircraftSelectTest, ABarFallingFromHundredToFiftyTakes714Milliseconds) {
    install({{"Alpha", 1, true, "A\nB\n100 100 100 100 100 100"}, {"Bravo", 1, true, "C\nD\n50 50 50 50 50 50"}});
    TestSelect screen(0);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    for (int i = 0; i < 80; ++i) frame(screen);
    ASSERT_FLOAT_EQ(screen.shownValue(0), 100.0f);
    holdKeys({kRight});
    int ms = 0;
    // The limit of 5000 ms ends the loop if the bar does not move, so a failure shows in the
    // checks below instead of as a hang.
    while (screen.shownValue(0) > 50.0f && ms < 5000) {
        frame(screen);
        // Only the first pass has the arrow down. That frame also moves the bar, so its 20 ms
        // belong in the count.
        holdKeys({});
        ms += 20;
    }
    // 50 units at 70 per second: 714 ms, reached in the frame that passes it.
    EXPECT_GE(ms, 714);
    EXPECT_LT(ms, 714 + 20);
    // After 35 frames the bar has fallen 49 units and stands at 51. The 36th, at 720 ms, would
    // carry it to 49.6, so it must stop at the target and not pass it.
    EXPECT_FLOAT_EQ(screen.shownValue(0), 50.0f);
    EXPECT_NEAR(screen.ratingBar(0)->width(), 0.05f, 1e-6f);
}

// ---- the preview ------------------------------------------------------------------------------

TEST_F(AircraftSelectTest, ThePreviewStandsInItsOwnSceneScaledAndTurnsOnceIn50Seconds) {
    install({{"Alpha", 1, true}});
    TestSelect screen(0);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    flight::Aircraft* craft = screen.previewAircraft();
    ASSERT_NE(craft, nullptr);
    ASSERT_NE(screen.previewScene(), nullptr);
    EXPECT_EQ(craft->craftScene(), screen.previewScene());
    EXPECT_EQ(screen.previewScene()->objectCount(), craft->partCount()) << "the scene holds the aircraft alone";
    EXPECT_EQ(screen.previewScene()->aircraftCount(), 0) << "a standalone craft, never stepped";
    const float radius = craft->rootBody()->shadowRadius;
    ASSERT_GT(radius, 0.0f);
    // The root body's shadow radius serves as the bounding radius, here brought to 1.25.
    EXPECT_NEAR(screen.scaleOfPreview(), 1.25f / radius, 1e-5f);
    // The mark has to be on each part, not just the root.
    for (int i = 0; i < craft->partCount(); ++i) EXPECT_TRUE(craft->getPart(i)->scaled) << i;
    for (int i = 0; i < 50; ++i) frame(screen);
    // 50 frames of 20 ms make 1000 ms, a fiftieth of a full turn.
    EXPECT_NEAR(screen.turntableAngle(), 1000.0f * screens::kTurntableRadPerMs, 1e-4f);
    // Rendering goes before the vertex checks because they read the world matrices that the drawn
    // frame used.
    screen.render();
    // Drawn at the preview transform: the lowest point on the ground, the craft as big as
    // 1.25 around its centre.
    float low = 1e9f;
    for (int i = 0; i < craft->partCount(); ++i) {
        const flight::PhysicsBody* part = craft->getPart(i);
        if (part->mesh == nullptr) continue;
        for (const d3dx::MeshVertex& v : part->mesh->meshInterface().vertices()) {
            const d3dx::Vector3 p = d3dx::vec3TransformCoord(v.position, part->worldMatrix);
            low = std::min(low, p.y);
            // Subtracting the point at the same height on the vertical axis leaves the horizontal
            // distance alone. That distance does not change as the turntable moves, so the check
            // holds at any angle.
            EXPECT_LT(d3dx::vec3Length(p - d3dx::Vector3{0.0f, p.y, 0.0f}), 1.25f + 1e-3f);
        }
    }
    EXPECT_NEAR(low, 0.0f, 1e-3f);
    // Both getters give null afterwards, so the local `craft` must not be used past this point.
    screen.release();
    EXPECT_EQ(screen.previewAircraft(), nullptr);
    EXPECT_EQ(screen.previewScene(), nullptr);
}

TEST_F(AircraftSelectTest, APreviewThatDoesNotLoadIsToldOnceAndTheScreenStaysUsable) {
    // The walk is Broken1, Broken2, Good, then back to Broken2. Reports stand at 1 after the
    // first, stay at 1 for the second, and rise to 2 on the way back because Good loaded in
    // between.
    install({{"Broken1", 1, false, "Broken One\nNone\n1 2 3 4 5 6"}, {"Broken2", 1, false}, {"Good", 1, true, "Good\nJet\n9 9 9 9 9 9"}});
    TestSelect screen(0);
    screen.onFrame = [&](int f) {
        if (f == 1) {
            // The failure was already reported while the screen loaded, before its first frame.
            EXPECT_EQ(screen.failuresTold, 1);
            EXPECT_EQ(screen.previewAircraft(), nullptr);
            EXPECT_NE(screen.nameLabel(), nullptr) << "loaded again after the message";
            holdKeys({kRight});
        }
        // The arrow is let go for a frame so that the next press counts as a new one.
        if (f == 2) {
            EXPECT_EQ(screen.failuresTold, 1) << "a second failure in a row is not told again";
            holdKeys({});
        }
        if (f == 3) holdKeys({kRight});
        if (f == 4) {
            EXPECT_NE(screen.previewAircraft(), nullptr);
            EXPECT_STREQ(screen.nameLabel()->getText(), "Good");
            holdKeys({});
        }
        if (f == 5) holdKeys({kLeft});
        if (f == 6) {
            EXPECT_EQ(screen.failuresTold, 2) << "told again after an aircraft loaded";
            EXPECT_STREQ(screen.nameLabel()->getText(), "Good") << "the name stays the last loaded one's";
            holdKeys({screenstest::kReturn});
        }
    };
    // An aircraft whose preview failed can still be chosen: index 1 is Broken2.
    EXPECT_EQ(screen.run(), 1);
}

TEST_F(AircraftSelectTest, AMissingBarPictureFailsTheLoad) {
    install({{"Alpha", 1, false}});
    // Unlike a preview that fails, a missing bar picture ends the screen, and the run gives the
    // same -1 as a cancelled choice.
    fs::remove(start.path() / "pics" / screens::kStatBarFile);
    TestSelect screen(0);
    EXPECT_EQ(screen.run(), -1);
}

}  // namespace

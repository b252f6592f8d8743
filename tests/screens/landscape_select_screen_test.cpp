/*
 * Runs the landscape selection screen over small picture files written for each test, and checks
 * paging, selection, drawing and the value that run returns: the chosen landscape's index, or -1.
 * A picture's width gives away its landscape, so the helpers can read from the loaded textures
 * which landscape each button and the preview show. Scripted runs set input in onFrame and look at
 * its effect in a later frame. The list of names is shared by the whole process, so the fixture
 * fills it for a test and empties it afterwards.
 */
#include "screens/landscape_select_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup_data.h"
#include "platform/d3dx/image.h"
#include "platform/d3dx/image_encode.h"
#include "tests/screens/screens_fixture.h"

namespace {

using screens::LandscapeSelectScreen;
using screenstest::Scripted;

constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr std::uint32_t kUntinted = 0xFFFFFFFFu;
constexpr std::uint32_t kDarkened = 0x77000000u;

std::string landscapeName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Land%02d", i);
    return name;
}

// Each landscape's pictures are as wide as they are numbered, so a loaded picture tells
// whose it is.
int thumbnailWidth(int landscape) { return 4 + landscape; }
// The two widths start from different bases, 8 here and 4 for thumbnails: landscape 7 gets a
// preview 15 wide and a thumbnail 11 wide. thumbnailsShown and previewShown subtract the same
// bases, so a change here must be made there too.
int previewWidth(int landscape) { return 8 + landscape; }

// Builds an uncompressed 32-bit TGA by hand: an 18-byte header, then the pixels. Width and height
// are two-byte fields, low byte first, and just the low bytes are filled in, so neither may exceed
// 255.
std::string tgaBytes(int width, int height) {
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(width);
    tga[14] = static_cast<char>(height);
    tga[16] = 32;
    // Eight alpha bits, and rows stored from the top down.
    tga[17] = 0x28;
    // Pixels are stored as blue, green, red, alpha, so every picture is one opaque colour and
    // differs from the others in size alone.
    for (int i = 0; i < width * height; ++i) tga += std::string("\x40\x80\x20\xFF", 4);
    return tga;
}

std::string jpegBytes(int width, int height) {
    const std::vector<std::uint8_t> bytes = d3dx::encodeJpeg(d3dx::ArgbImage(width, height, 0xFF336699u), 90);
    return {bytes.begin(), bytes.end()};
}

class LandscapeSelectTest : public screenstest::ScreensFixture {
protected:
    // The names live in process-wide startup data. Left in place, they would reach the next test,
    // and the test without landscapes installs nothing and counts on an empty list.
    ~LandscapeSelectTest() override { app::startupData().landscapeNames.clear(); }

    // Landscapes Land00.. with both pictures, except the ones listed.
    void installLandscapes(int count, const std::vector<int>& withoutThumbnail = {},
                           const std::vector<int>& withoutPreview = {}) {
        std::vector<std::string>& names = app::startupData().landscapeNames;
        names.clear();
        for (int i = 0; i < count; ++i) {
            const std::string name = landscapeName(i);
            names.push_back(name);
            const std::string folder = "landscapes/3d/" + name + "/";
            start.mkdir(folder);
            if (std::find(withoutThumbnail.begin(), withoutThumbnail.end(), i) == withoutThumbnail.end()) {
                // The name appears twice in the path: landscape 7 has
                // landscapes/3d/Land07/Land07Thumb.tga, 11 pixels wide and 2 high. The preview's
                // file name is the same in every folder.
                start.write(folder + name + "Thumb.tga", tgaBytes(thumbnailWidth(i), 2));
            }
            if (std::find(withoutPreview.begin(), withoutPreview.end(), i) == withoutPreview.end()) {
                start.write(folder + "preview.jpg", jpegBytes(previewWidth(i), 8));
            }
        }
    }

    void releaseMouse() { keys->setMouseButton(0, false); }

    // Which landscape each thumbnail button of the shown page shows, -1 for none.
    static std::vector<int> thumbnailsShown(const LandscapeSelectScreen& screen) {
        std::vector<int> shown;
        for (int k = 0; k < LandscapeSelectScreen::kPerPage; ++k) {
            const gui::Button* b = screen.thumbnailButton(k);
            // A missing button and a button without a picture both give -1. Otherwise the width is
            // turned back into the index, so 11 - 4 = 7.
            shown.push_back(b == nullptr || b->texture() == nullptr ? -1 : b->texture()->textureWidth() - 4);
        }
        return shown;
    }
    // The screen must be loaded, because the preview element is used without a null check; a null
    // texture is allowed and gives -1.
    static int previewShown(const LandscapeSelectScreen& screen) {
        const image::Texture* t = screen.previewElement()->texture();
        return t == nullptr ? -1 : t->textureWidth() - 8;
    }
};

// Positions and sizes are fractions of the screen, not pixels. A failure is reported at these
// lines, so the values printed have to tell which element was wrong.
void expectRect(const gui::ScreenElement& e, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(e.x(), x);
    EXPECT_FLOAT_EQ(e.y(), y);
    EXPECT_FLOAT_EQ(e.width(), w);
    EXPECT_FLOAT_EQ(e.height(), h);
}

TEST(LandscapePositionText, NameFourSpacesThenPositionWordAndCount) {
    EXPECT_EQ(screens::landscapePositionText("Mars", 3, "of", 12), "Mars    (3 of 12)");
    // The word is never read as a format.
    EXPECT_EQ(screens::landscapePositionText("Dune", 1, "%s%n", 1), "Dune    (1 %s%n 1)");
}

TEST_F(LandscapeSelectTest, LoadShowsThePageOfTheSelectedLandscapeAndMovesTheStandardButtons) {
    installLandscapes(8);
    LandscapeSelectScreen screen(7);
    EXPECT_EQ(screen.backgroundFile(), ".\\selectscreen.jpg");
    EXPECT_EQ(screen.nameLabel(), nullptr);
    screen.begin();
    EXPECT_EQ(screen.landscapeCount(), 8);
    EXPECT_EQ(screen.pageCount(), 2);
    // Pages hold six landscapes and count from 0. Eight landscapes need two pages, and landscape 7
    // is on page 7 / 6 = 1 in place 7 % 6 = 1. All this is known after begin, before load has made
    // any element.
    EXPECT_EQ(screen.page(), 1);
    EXPECT_EQ(screen.shownPage(), 1);
    EXPECT_EQ(screen.resultCode(), -1);
    ASSERT_EQ(screen.load(), S_OK);

    EXPECT_EQ(thumbnailsShown(screen), (std::vector<int>{6, 7, -1, -1, -1, -1}));
    expectRect(*screen.thumbnailButton(0), 0.265f, 0.712f, 0.06f, 0.076f);
    expectRect(*screen.thumbnailButton(1), 0.345f, 0.712f, 0.06f, 0.076f);
    // Pointers are compared here: the button shows the very texture the screen keeps for that
    // place, not a second one.
    EXPECT_EQ(screen.thumbnailButton(1)->texture(), screen.thumbnailImage(1));
    expectRect(*screen.previewElement(), 0.35f, 0.25f, 0.3f, 0.35f);
    EXPECT_EQ(previewShown(screen), 7);
    EXPECT_EQ(screen.previewElement()->texture(), screen.previewImage());

    ASSERT_NE(screen.okButton(), nullptr);
    ASSERT_NE(screen.backButton(), nullptr);
    EXPECT_EQ(screen.okButton()->getText(), nullptr);
    EXPECT_EQ(screen.backButton()->getText(), nullptr);
    expectRect(*screen.backButton(), 0.042f, 0.725f, 0.104f, 0.048f);
    expectRect(*screen.okButton(), 0.855f, 0.725f, 0.104f, 0.048f);
    expectRect(*screen.previousButton(), 0.275f, 0.636f, 0.032f, 0.048f);
    expectRect(*screen.nextButton(), 0.697f, 0.636f, 0.032f, 0.048f);
    expectRect(*screen.pageLeftButton(), 0.17f, 0.71f, 0.052f, 0.08f);
    expectRect(*screen.pageRightButton(), 0.78f, 0.71f, 0.052f, 0.08f);
    EXPECT_EQ(screen.previousButton()->texture(), screen.buttonTexture());
    expectRect(*screen.nameLabel(), 0.3f, 0.64f, 0.4f, 0.044f);
    EXPECT_FALSE(screen.pageLeftButton()->isVisible());
    EXPECT_TRUE(screen.pageRightButton()->isVisible());

    // The first frame puts the page buttons right for the last page and writes the name.
    screen.update();
    EXPECT_TRUE(screen.pageLeftButton()->isVisible());
    EXPECT_FALSE(screen.pageRightButton()->isVisible());
    EXPECT_STREQ(screen.nameLabel()->getText(), "Land07    (8 e80 8)");
    screen.render();

    screen.release();
    // After release each accessor must give null instead of a pointer to an element that is gone.
    EXPECT_EQ(screen.thumbnailButton(0), nullptr);
    EXPECT_EQ(screen.thumbnailImage(0), nullptr);
    EXPECT_EQ(screen.previewElement(), nullptr);
    EXPECT_EQ(screen.previewImage(), nullptr);
    EXPECT_EQ(screen.nameLabel(), nullptr);
    EXPECT_EQ(screen.pageRightButton(), nullptr);
    EXPECT_EQ(screen.okButton(), nullptr);
}

TEST_F(LandscapeSelectTest, TheNameLineCountsFromOneOutOfTheWholeList) {
    installLandscapes(12);
    LandscapeSelectScreen screen(2);
    screen.begin();
    ASSERT_EQ(screen.load(), S_OK);
    screen.update();
    EXPECT_STREQ(screen.nameLabel()->getText(), "Land02    (3 e80 12)");
    // Twelve landscapes fill two pages exactly, so the page count must not round up to an empty
    // third.
    EXPECT_EQ(screen.pageCount(), 2);
    EXPECT_TRUE(screen.pageRightButton()->isVisible());
    EXPECT_FALSE(screen.pageLeftButton()->isVisible());
}

enum class Step { LeftKey, RightKey, PreviousButton, NextButton };

struct StepCase {
    const char* name;
    int count;
    int start;
    Step step;
    int chosen;
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class LandscapeStepTest : public LandscapeSelectTest, public ::testing::WithParamInterface<StepCase> {};

// One step, then Return: the result is where the step went, and its preview is on show.
TEST_P(LandscapeStepTest, ArrowsStepTheSelectionAndWrapAtTheEnds) {
    const StepCase& c = GetParam();
    installLandscapes(c.count);
    Scripted<LandscapeSelectScreen> screen(c.start);
    // Neither an index nor the -1 for no picture, so the comparison fails if frame 3 never runs.
    int previewAfterStep = -2;
    bool clickedOnStep = false;
    screen.onFrame = [&](int frame) {
        if (frame == 2) {
            switch (c.step) {
                case Step::LeftKey: holdKeys({kLeft}); break;
                case Step::RightKey: holdKeys({kRight}); break;
                case Step::PreviousButton: clickOn(*screen.previousButton()); break;
                case Step::NextButton: clickOn(*screen.nextButton()); break;
            }
        }
        if (frame == 3) {
            // The step was set in frame 2 and has taken effect by now. Keys and mouse are both let
            // go whichever the case used, so nothing is still held when Return goes down at frame
            // 5.
            clickedOnStep = clicked();
            previewAfterStep = previewShown(screen);
            holdKeys({});
            releaseMouse();
        }
        if (frame == 5) holdKeys({screenstest::kReturn});
    };
    EXPECT_EQ(screen.run(), c.chosen);
    EXPECT_TRUE(clickedOnStep);
    EXPECT_EQ(previewAfterStep, c.chosen);
    EXPECT_EQ(screen.frames, 5);
}

// With five landscapes, next from 4 wraps to 0 and previous from 0 wraps to 4. With a single
// landscape the step leads back to 0, and clicked() must still be true.
INSTANTIATE_TEST_SUITE_P(
    Steps, LandscapeStepTest,
    ::testing::Values(StepCase{"next_key_on_last_gives_first", 5, 4, Step::RightKey, 0},
                      StepCase{"next_button_on_last_gives_first", 5, 4, Step::NextButton, 0},
                      StepCase{"previous_key_on_first_gives_last", 5, 0, Step::LeftKey, 4},
                      StepCase{"previous_button_on_first_gives_last", 5, 0, Step::PreviousButton, 4},
                      StepCase{"next_in_the_middle", 5, 2, Step::NextButton, 3},
                      StepCase{"previous_in_the_middle", 5, 2, Step::LeftKey, 1},
                      StepCase{"single_landscape_stays", 1, 0, Step::RightKey, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LandscapeSelectTest, SteppingToTheThirteenthMovesToTheThirdPageAndLoadsItsThumbnail) {
    installLandscapes(13);
    Scripted<LandscapeSelectScreen> screen(0);
    std::vector<int> firstPage;
    std::vector<int> lastPage;
    screen.onFrame = [&](int frame) {
        if (frame == 1) {
            firstPage = thumbnailsShown(screen);
            EXPECT_EQ(screen.pageCount(), 3);
            // One step left from landscape 0 wraps to 12, which lies on page 12 / 6 = 2 in place
            // 0. That one key press therefore jumps over page 1 and needs a thumbnail that was not
            // on show before.
            holdKeys({kLeft});
        }
        if (frame == 2) {
            EXPECT_EQ(screen.selectedLandscape(), 12);
            EXPECT_EQ(screen.page(), 2);
            EXPECT_EQ(screen.shownPage(), 2);
            EXPECT_EQ(previewShown(screen), 12);
            EXPECT_TRUE(screen.pageLeftButton()->isVisible());
            EXPECT_FALSE(screen.pageRightButton()->isVisible());
            EXPECT_STREQ(screen.nameLabel()->getText(), "Land12    (13 e80 13)");
            lastPage = thumbnailsShown(screen);
            screen.render();
            // The colour is read from the vertices as last drawn, so render has to come first.
            EXPECT_EQ(screen.thumbnailButton(0)->vertices()[0].colour, kUntinted) << "the selected one";
            holdKeys({screenstest::kKeypadEnter});
        }
    };
    EXPECT_EQ(screen.run(), 12);
    EXPECT_EQ(firstPage, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(lastPage, (std::vector<int>{12, -1, -1, -1, -1, -1}));
}

// Colour of each thumbnail quad as last drawn, -1 for no button.
std::vector<long long> drawnColours(const LandscapeSelectScreen& screen) {
    std::vector<long long> colours;
    for (int k = 0; k < LandscapeSelectScreen::kPerPage; ++k) {
        const gui::Button* b = screen.thumbnailButton(k);
        // The colours are widened to long long so that -1 stays apart from them: in 32 bits,
        // 0xFFFFFFFF, the untinted colour, would be the same value as -1.
        colours.push_back(b == nullptr ? -1 : static_cast<long long>(b->vertices()[0].colour));
    }
    return colours;
}

TEST_F(LandscapeSelectTest, PagingAwayKeepsTheSelectionAndDrawsNoThumbnailUntinted) {
    installLandscapes(13);
    Scripted<LandscapeSelectScreen> screen(1);
    std::vector<long long> ownPage;
    std::vector<long long> otherPage;
    std::vector<int> otherThumbnails;
    // Each press is let go a frame later so that the next one counts as a new click. Starting on
    // page 0, the left button does nothing, two clicks on the right one lead to page 2, and one on
    // the left leads back to page 1.
    screen.onFrame = [&](int frame) {
        switch (frame) {
            case 1:
                screen.render();
                ownPage = drawnColours(screen);
                clickOn(*screen.pageLeftButton());  // disabled on the first page
                break;
            case 2:
                EXPECT_EQ(screen.page(), 0);
                EXPECT_FALSE(clicked()) << "a disabled button takes no click";
                releaseMouse();
                break;
            case 3: clickOn(*screen.pageRightButton()); break;
            case 4:
                EXPECT_TRUE(clicked());
                releaseMouse();
                break;
            case 5: clickOn(*screen.pageRightButton()); break;
            case 6:
                releaseMouse();
                EXPECT_EQ(screen.page(), 2);
                EXPECT_FALSE(screen.pageRightButton()->isVisible());
                break;
            case 7: clickOn(*screen.pageLeftButton()); break;
            case 8:
                releaseMouse();
                screen.render();
                otherPage = drawnColours(screen);
                otherThumbnails = thumbnailsShown(screen);
                EXPECT_EQ(screen.selectedLandscape(), 1);
                EXPECT_EQ(previewShown(screen), 1);
                holdKeys({screenstest::kReturn});
                break;
            default: break;
        }
    };
    EXPECT_EQ(screen.run(), 1);
    EXPECT_EQ(ownPage, (std::vector<long long>{kDarkened, kUntinted, kDarkened, kDarkened, kDarkened, kDarkened}));
    // The selected landscape 1 had place 1 on its own page. Landscape 7 has that place here and
    // must be dark too, so the tint follows the landscape and not the place.
    EXPECT_EQ(otherPage, (std::vector<long long>{kDarkened, kDarkened, kDarkened, kDarkened, kDarkened, kDarkened}));
    EXPECT_EQ(otherThumbnails, (std::vector<int>{6, 7, 8, 9, 10, 11})) << "each keeps its picture after the draw";
}

TEST_F(LandscapeSelectTest, AThumbnailUnderThePointerShowsTheHoverColour) {
    installLandscapes(3);
    Scripted<LandscapeSelectScreen> screen(0);
    std::vector<long long> colours;
    screen.onFrame = [&](int frame) {
        // The thumbnails start at 0.265 and step by 0.08, so the third spans 0.425 to 0.485 across
        // and 0.712 to 0.788 down. The point 0.45, 0.75 lies inside it, while landscape 0 stays
        // the selected one.
        if (frame == 1) input->setMousePosition(static_cast<int>(0.45f * screenstest::kW), static_cast<int>(0.75f * screenstest::kH));
        if (frame == 2) {
            screen.render();
            colours = drawnColours(screen);
            holdKeys({screenstest::kEscape});
        }
    };
    EXPECT_EQ(screen.run(), -1);
    EXPECT_EQ(colours, (std::vector<long long>{kUntinted, kDarkened, 0xFF00FF00u, -1, -1, -1}));
}

TEST_F(LandscapeSelectTest, ClickingAThumbnailSelectsItOnTheShownPage) {
    installLandscapes(13);
    Scripted<LandscapeSelectScreen> screen(0);
    screen.onFrame = [&](int frame) {
        if (frame == 1) clickOn(*screen.pageRightButton());
        if (frame == 2) releaseMouse();
        if (frame == 3) clickOn(*screen.thumbnailButton(2));
        if (frame == 4) {
            releaseMouse();
            // Place 2 on page 1 is landscape 1 * 6 + 2 = 8, not landscape 2, which has the same
            // place on the first page.
            EXPECT_EQ(screen.selectedLandscape(), 8);
            EXPECT_EQ(screen.page(), 1);
            EXPECT_EQ(previewShown(screen), 8);
            EXPECT_STREQ(screen.nameLabel()->getText(), "Land08    (9 e80 13)");
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), 8);
}

enum class Leave { OkButton, ReturnOverThumbnail, KeypadEnter, Escape, BackButton };

struct LeaveCase {
    const char* name;
    Leave how;
    int result;
};
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class LandscapeLeaveTest : public LandscapeSelectTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LandscapeLeaveTest, EndsAtOnceWithTheSelectionOrMinusOne) {
    installLandscapes(8);
    Scripted<LandscapeSelectScreen> screen(4);
    screen.onFrame = [&](int frame) {
        if (frame != 2) return;
        switch (GetParam().how) {
            case Leave::OkButton: clickOn(*screen.okButton()); break;
            // The pointer rests on the thumbnail of landscape 0, yet the result must be 4: Return
            // confirms the selection and does not press what lies under the pointer.
            case Leave::ReturnOverThumbnail: {
                const gui::Button& thumb = *screen.thumbnailButton(0);
                input->setMousePosition(static_cast<int>((thumb.x() + 0.01f) * screenstest::kW),
                                        static_cast<int>((thumb.y() + 0.01f) * screenstest::kH));
                holdKeys({screenstest::kReturn});
                break;
            }
            case Leave::KeypadEnter: holdKeys({screenstest::kKeypadEnter}); break;
            case Leave::Escape: holdKeys({screenstest::kEscape}); break;
            case Leave::BackButton: clickOn(*screen.backButton()); break;
        }
    };
    EXPECT_EQ(screen.run(), GetParam().result);
    // The input set at frame 2 ends the run before onFrame is called a third time. A higher count
    // would mean that the screen lingered after it was told to close.
    EXPECT_EQ(screen.frames, 2) << "ended by the next frame's keys";
    EXPECT_TRUE(clicked());
}

INSTANTIATE_TEST_SUITE_P(Ways, LandscapeLeaveTest,
                         ::testing::Values(LeaveCase{"OkButton", Leave::OkButton, 4},
                                           LeaveCase{"ReturnOverThumbnail", Leave::ReturnOverThumbnail, 4},
                                           LeaveCase{"KeypadEnter", Leave::KeypadEnter, 4},
                                           LeaveCase{"Escape", Leave::Escape, -1},
                                           LeaveCase{"BackButton", Leave::BackButton, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LandscapeSelectTest, MissingPicturesLeaveTheirPlacesEmpty) {
    installLandscapes(3, /*withoutThumbnail=*/{1}, /*withoutPreview=*/{0});
    Scripted<LandscapeSelectScreen> screen(0);
    screen.onFrame = [&](int frame) {
        if (frame == 1) {
            EXPECT_EQ(thumbnailsShown(screen), (std::vector<int>{0, -1, 2, -1, -1, -1}));
            EXPECT_EQ(screen.thumbnailImage(1), nullptr);
            EXPECT_EQ(screen.previewImage(), nullptr);
            EXPECT_EQ(screen.previewElement()->texture(), nullptr);
            // Drawing is part of the check: render must cope with a thumbnail and a preview that
            // have no texture.
            screen.render();
            holdKeys({kRight});
        }
        if (frame == 2) {
            // Selectable with the arrows all the same, and its preview loads.
            EXPECT_STREQ(screen.nameLabel()->getText(), "Land01    (2 e80 3)");
            EXPECT_EQ(previewShown(screen), 1);
            screen.render();
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), 1);
}

TEST_F(LandscapeSelectTest, AnIndexOutsideTheListStartsFromTheFirstLandscape) {
    installLandscapes(3);
    // Index 9 is past the end of a list of three, so the screen falls back to landscape 0, and
    // Return gives that instead of -1.
    Scripted<LandscapeSelectScreen> screen(9);
    screen.onFrame = [&](int frame) {
        if (frame != 1) return;
        EXPECT_EQ(previewShown(screen), 0);
        EXPECT_STREQ(screen.nameLabel()->getText(), "Land00    (1 e80 3)");
        screen.render();
        holdKeys({screenstest::kReturn});
    };
    EXPECT_EQ(screen.run(), 0);
}

TEST_F(LandscapeSelectTest, WithNoLandscapeNothingCanBeChosen) {
    Scripted<LandscapeSelectScreen> screen(0);
    screen.onFrame = [&](int frame) {
        // Stepping must also hold up when there is nothing to step through. The page count stays
        // at 1, and Return closes the screen but gives -1, the same result as leaving by Escape.
        if (frame == 1) holdKeys({kLeft});
        if (frame == 2) {
            EXPECT_EQ(screen.pageCount(), 1);
            EXPECT_EQ(thumbnailsShown(screen), (std::vector<int>(6, -1)));
            EXPECT_EQ(screen.previewImage(), nullptr);
            EXPECT_STREQ(screen.nameLabel()->getText(), "");
            screen.render();
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), -1);
    EXPECT_EQ(screen.frames, 2);
}

TEST_F(LandscapeSelectTest, ALoadThatFailsEndsTheRunWithMinusOne) {
    installLandscapes(3);
    // With no renderer load fails, so run returns -1 although landscape 2 was a valid start, and
    // onFrame is never called.
    app::screenEnvironment().renderer = [] { return static_cast<render::Renderer*>(nullptr); };
    Scripted<LandscapeSelectScreen> screen(2);
    EXPECT_EQ(screen.run(), -1);
    EXPECT_EQ(screen.frames, 0);
    EXPECT_EQ(screen.thumbnailButton(0), nullptr);
}

TEST_F(LandscapeSelectTest, ADeviceRebuildLoadsThePictureOfTheShownPageAgain) {
    installLandscapes(13);
    // The device is lost at the third present, after the step to landscape 12 in frame 1. The
    // rebuilt screen must therefore come back with the current selection and page, and not with
    // the start index 0.
    graphics.loseAtPresent = 3;
    Scripted<LandscapeSelectScreen> screen(0);
    screen.onFrame = [&](int frame) {
        if (frame == 1) holdKeys({kLeft});
        if (frame == 2) holdKeys({});
        if (frame == 5) {
            EXPECT_EQ(graphics.recreates, 1);
            EXPECT_EQ(screen.selectedLandscape(), 12);
            EXPECT_EQ(thumbnailsShown(screen), (std::vector<int>{12, -1, -1, -1, -1, -1}));
            EXPECT_EQ(previewShown(screen), 12);
            // EXPECT_STREQ accepts two null pointers as equal. Together with the position it shows
            // that the changes made to the standard buttons are applied again after the rebuild.
            EXPECT_STREQ(screen.okButton()->getText(), nullptr);
            EXPECT_FLOAT_EQ(screen.okButton()->x(), 0.855f);
            holdKeys({screenstest::kReturn});
        }
    };
    EXPECT_EQ(screen.run(), 12);
    EXPECT_EQ(graphics.recreates, 1);
}

}  // namespace

/*
 * Checks which picture loadAvatar returns: the user's own avatar.qxi from the settings folder,
 * else avatarDefault.tga from the picture folder, else a failure. Each case writes a different mix
 * of files into two temporary folders. The two pictures are plain fields of different colours, so
 * a pixel of the loaded texture tells which file it came from.
 */
#include "game/avatar_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/image/qxi_format.h"
#include "tests/engine/image/image_test_device.h"
#include "tests/platform/d3dx/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::uint32_t kOwnColour = 0xFF2080C0u;
constexpr std::uint32_t kDefaultColour = 0xFFC08020u;

enum class OwnFile { Good, Damaged, None };

struct AvatarCase {
    const char* name;
    OwnFile own;
    bool defaultPicture;
    bool settingsFolderKnown;
    std::optional<std::uint32_t> colour;  // none: the load fails
};
void PrintTo(const AvatarCase& c, std::ostream* out) { *out << c.name; }

class LoadAvatarTest : public ::testing::TestWithParam<AvatarCase> {
protected:
    imagetest::DeviceFixture gpu;
    testsupport::TempFolder settings;
    testsupport::TempFolder pics;
};

TEST_P(LoadAvatarTest, TheUsersOwnPictureElseTheDefault) {
    const AvatarCase& c = GetParam();
    if (c.own == OwnFile::Good) {
        const std::vector<std::uint8_t> qxi = image::encodeQxi(d3dx::ArgbImage(64, 64, kOwnColour));
        settings.write("avatar.qxi", std::string(qxi.begin(), qxi.end()));
    } else if (c.own == OwnFile::Damaged) {
        // The length is given because the text holds zero bytes; without it the string would end
        // at the first and the file would be empty.
        settings.write("avatar.qxi", std::string("\0\0\0\0\x40\0\0\0", 8));
    }
    if (c.defaultPicture) {
        const auto tga = imagefixtures::tgaRaw(d3dx::ArgbImage(8, 8, kDefaultColour), 32, imagefixtures::Origin::TopLeft);
        pics.write("avatarDefault.tga", std::string(tga.begin(), tga.end()));
    }
    std::unique_ptr<image::Texture> avatar;
    // An empty path stands for an unknown settings folder. The user's picture is still written in
    // that case, so getting the default colour proves it was not used.
    const Status s = game::loadAvatar(avatar, gpu.context, sys::ContentFolder(pics.path()),
                                      c.settingsFolderKnown ? settings.path() : std::filesystem::path());
    // A failed load must also leave the pointer null.
    if (!c.colour) {
        EXPECT_NE(s, S_OK);
        EXPECT_EQ(avatar, nullptr);
        return;
    }
    ASSERT_EQ(s, S_OK);
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(imagetest::pixelsOf(*avatar).front(), *c.colour);
}

// A damaged picture of the user's own is no failure: the default takes its place, as when the file
// is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadAvatarTest,
    ::testing::Values(AvatarCase{"OwnPicture", OwnFile::Good, true, true, kOwnColour},
                      AvatarCase{"NoOwnPicture", OwnFile::None, true, true, kDefaultColour},
                      AvatarCase{"DamagedOwnPicture", OwnFile::Damaged, true, true, kDefaultColour},
                      AvatarCase{"NoSettingsFolder", OwnFile::Good, true, false, kDefaultColour},
                      AvatarCase{"NeitherPicture", OwnFile::None, false, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

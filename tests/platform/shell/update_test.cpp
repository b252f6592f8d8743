/*
 * Covers the steps of installing a signed update: a private folder to work in, parsing the public
 * key, checking the download against it, and starting the result. Signed makes a fresh key pair
 * and signs a small script with libsodium, so the checks run on real signatures. Verification
 * turns the download into a separate payload file, and the tests look at the returned code as well
 * as at which files are left on disk. The launcher tests start a script that reports back through
 * a marker file.
 */
#include "platform/shell/update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is described itself and not its target. A missing file gives 0, which
// can't match the 0700 the tests expect.
unsigned modeOf(const fs::path& p) {
    struct stat info{};
    return ::lstat(p.c_str(), &info) == 0 ? static_cast<unsigned>(info.st_mode & 0777) : 0u;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A key pair and the payload signed in the combined form.
struct Signed {
    // The member initialisers have run before this body, so payload is already filled in when it
    // is signed. The combined form is the signature followed by the message: 64 + 17 = 81 bytes
    // for this payload.
    Signed() {
        // sodium_init returns 1 when the library was already initialised, which happens from the
        // second Signed in a process on, so only negative values are failures.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(key.data(), secret.data());
        bytes.resize(payload.size() + crypto_sign_BYTES);
        unsigned long long n = 0;
        crypto_sign(reinterpret_cast<unsigned char*>(bytes.data()), &n,
                    reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), secret.data());
    }
    shell::UpdateKey key{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    std::string payload = "#!/bin/sh\nexit 0\n";
    std::string bytes;
};

TEST(PrivateFolder, IsOnlyTheUsersAndGoesWithEverythingInIt) {
    testsupport::TempFolder parent;
    const ::mode_t oldMask = ::umask(0);  // the folder must not depend on the umask
    std::string path;
    {
        // The umask is put back right after this call and before the assertion, so a failed
        // assertion can't leave it at 0 for later tests.
        const auto folder = shell::PrivateFolder::make(parent.path().string(), "update-");
        ::umask(oldMask);
        ASSERT_NE(folder, nullptr);
        path = folder->path();
        EXPECT_EQ(fs::path(path).parent_path(), parent.path());
        EXPECT_TRUE(fs::path(path).filename().string().starts_with("update-"));
        EXPECT_EQ(modeOf(path), 0700u);
        // A file and a subfolder make sure that the removal is recursive, since a plain rmdir
        // would fail on a folder with contents.
        std::ofstream(path + "/inside") << "x";
        fs::create_directory(path + "/deeper");
    }
    EXPECT_FALSE(fs::exists(path));
    {
        const auto kept = shell::PrivateFolder::make(parent.path().string(), "kept-");
        ASSERT_NE(kept, nullptr);
        // After keep() the destructor leaves the folder on disk, as a folder that must outlive
        // this object needs.
        kept->keep();
        path = kept->path();
    }
    EXPECT_TRUE(fs::exists(path));
    // Bad parents give a null pointer: a relative path is refused, and a missing parent is not
    // created.
    EXPECT_EQ(shell::PrivateFolder::make("relative/folder", "x-"), nullptr);
    EXPECT_EQ(shell::PrivateFolder::make((parent.path() / "missing").string(), "x-"), nullptr);
}

TEST(UpdateKey, ExactlySixtyFourHexDigits) {
    // 62 zeros and "aF" make 64 digits, or 32 bytes. The last pair becomes 0xAF, which shows that
    // both letter cases are read and that the high digit comes first.
    const auto key = shell::parseUpdateKey(std::string(62, '0') + "aF");
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[31], 0xAF);
    EXPECT_EQ((*key)[0], 0);
    // The refusals cover one digit too few, a whole byte too many, a wrong character at the right
    // length, and an empty text.
    EXPECT_FALSE(shell::parseUpdateKey(std::string(63, 'a')));
    EXPECT_FALSE(shell::parseUpdateKey(std::string(66, 'a')));
    EXPECT_FALSE(shell::parseUpdateKey(std::string(63, 'a') + "g"));
    EXPECT_FALSE(shell::parseUpdateKey(""));
}

class VerifyUpdateTest : public ::testing::Test {
protected:
    // The name is the same on each call, so a second write in one test puts the download back
    // after verifyUpdate has deleted it.
    fs::path write(const std::string& bytes) { return folder.write("download", bytes); }
    testsupport::TempFolder folder;
    Signed update;
    // Built from folder, so it has to be declared after it. The file is not created here;
    // verifyUpdate must make it.
    const fs::path payload = folder.path() / "setup";
};

TEST_F(VerifyUpdateTest, TheSignedPayloadReplacesTheDownloadAsAPrivateFile) {
    const fs::path download = write(update.bytes);
    ASSERT_EQ(shell::verifyUpdate(download.string(), update.key, payload.string(), 1 << 20),
              shell::UpdateCheck::Verified);
    EXPECT_FALSE(fs::exists(download));
    EXPECT_EQ(fileText(payload), update.payload);
    EXPECT_EQ(modeOf(payload), 0700u);
}

TEST_F(VerifyUpdateTest, AnOversizedDownloadIsRefusedAndDeleted) {
    const fs::path download = write(update.bytes);
    // The limit is one byte below the real size, 80 for a download of 81, so this pins the exact
    // boundary.
    EXPECT_EQ(shell::verifyUpdate(download.string(), update.key, payload.string(), update.bytes.size() - 1),
              shell::UpdateCheck::TooLarge);
    EXPECT_FALSE(fs::exists(download));
    EXPECT_FALSE(fs::exists(payload));
    EXPECT_EQ(shell::verifyUpdate((folder.path() / "none").string(), update.key, payload.string(), 1 << 20),
              shell::UpdateCheck::Unreadable);
}

TEST_F(VerifyUpdateTest, ThePayloadNeverGoesOverAFileOrThroughALink) {
    const fs::path target = folder.write("elsewhere", "untouched");
    fs::create_symlink(target, payload);
    // The signature is good, so the only reason to refuse is the link already standing at the
    // payload's path. Writing through it would change the file it points to.
    EXPECT_EQ(shell::verifyUpdate(write(update.bytes).string(), update.key, payload.string(), 1 << 20),
              shell::UpdateCheck::CannotWrite);
    EXPECT_EQ(fileText(target), "untouched");
    // Removes the link and not its target, which makes room for the second case, an ordinary file
    // at the same path.
    fs::remove(payload);
    folder.write("setup", "already here");
    EXPECT_EQ(shell::verifyUpdate(write(update.bytes).string(), update.key, payload.string(), 1 << 20),
              shell::UpdateCheck::CannotWrite);
    EXPECT_EQ(fileText(payload), "already here");
    // The download is deleted even when the payload could not be written.
    EXPECT_FALSE(fs::exists(folder.path() / "download"));
}

TEST_F(VerifyUpdateTest, ADownloadThatIsALinkIsNotFollowed) {
    // The link leads to a correctly signed file, so the refusal can only come from the link
    // itself.
    const fs::path real = folder.write("real", update.bytes);
    fs::create_symlink(real, folder.path() / "download");
    EXPECT_EQ(shell::verifyUpdate((folder.path() / "download").string(), update.key, payload.string(), 1 << 20),
              shell::UpdateCheck::Unreadable);
    EXPECT_FALSE(fs::exists(payload));
}

class SpawnUpdateLauncherTest : public ::testing::Test {
protected:
    // A script that writes its arguments, and whether descriptor 50 reached it, to a marker.
    fs::path script() {
        // The result is written to a .tmp file and then renamed, so once the marker exists its
        // text is complete. The descriptor check reads /proc and so needs Linux.
        const fs::path file = folder.write("update.sh", "#!/bin/sh\n"
                                                        "if [ -e /proc/$$/fd/50 ]; then fd=open; else fd=closed; fi\n"
                                                        "printf '%s:[%s]:%s' \"$#\" \"$1\" \"$fd\" > \"" +
                                                            marker.string() + ".tmp\"\nmv \"" + marker.string() +
                                                            ".tmp\" \"" + marker.string() + "\"\n");
        ::chmod(file.c_str(), 0700);
        return file;
    }
    // Gives up after about 10 seconds and then returns an empty text, which fails the comparison
    // in the test.
    std::string waitForMarker() {
        for (int i = 0; i < 1000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fileText(marker);
    }
    testsupport::TempFolder folder;
    fs::path marker = folder.path() / "marker";
};

TEST_F(SpawnUpdateLauncherTest, StartsExactlyTheArgumentsWithNoDescriptorOfTheProgram) {
    const fs::path file = script();
    // A descriptor the program holds without close-on-exec, as a library might.
    const int held = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // dup2 leaves close-on-exec off on the copy, so descriptor 50 would reach the script unless
    // the launcher closes it.
    ASSERT_EQ(::dup2(held, 50), 50);
    shell::SpawnUpdateLauncher launcher;
    EXPECT_EQ(launcher.start(file.string(), {file.string(), " "}), S_OK);
    // The first element of the list is the program's name, so the script counts one argument, the
    // single space, and finds descriptor 50 closed.
    EXPECT_EQ(waitForMarker(), "1:[ ]:closed");
    ::close(50);
    ::close(held);
}

TEST_F(SpawnUpdateLauncherTest, NeverLooksUpARelativePathOrAMissingFile) {
    const fs::path file = script();
    shell::SpawnUpdateLauncher launcher;
    // The script does exist in the folder, but a path that is not absolute is refused as a bad
    // argument. An absolute path to a missing file gets as far as the start and reports E_FAIL.
    EXPECT_EQ(launcher.start("update.sh", {"update.sh", " "}), E_INVALIDARG);
    EXPECT_EQ(launcher.start((folder.path() / "absent").string(), {"absent", " "}), E_FAIL);
    EXPECT_EQ(launcher.start(file.string(), {}), E_INVALIDARG);
}

}  // namespace

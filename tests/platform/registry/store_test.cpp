/*
 * Checks how registry keys are kept in a settings file, with protected values sealed by a key file
 * beside it. A RegistryKey opens a path in a store, reads or writes values and is then closed, and
 * close reports whether the values were saved. Tests usually open a second store on the same
 * folder, so that what they read comes from disk and not from memory. Others block the temporary
 * files or damage the text to see that the old content survives. The last ones cover the config
 * folder, field sizes and the fake store.
 */
#include "platform/registry/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "platform/registry/registry_key.h"
#include "tests/support/temp_folder.h"

namespace {

using registry::FileStore;
using registry::RegistryKey;

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The closing zero is part of the secret and must come back with it.
const std::vector<std::uint8_t> kSecret = {'h', 'u', 'n', 't', 'e', 'r', '2', 0};

// Gives each test its own folder, so stores opened within a test share files but tests don't.
class FileStoreTest : public ::testing::Test {
protected:
    // Every call loads the folder anew, which is how the tests imitate a restart of the program.
    std::unique_ptr<FileStore> open() { return FileStore::open(folder.path() / "quarvelind"); }

    void writeSample(FileStore& store, std::uint32_t width) {
        RegistryKey key(store);
        ASSERT_TRUE(key.open("Software\\General"));
        key.writeDword("Res W", width);
        key.writeText("Language", "English");
        key.writeProtected("MLP", kSecret);
        // A failed save shows up here, not at the single writes above.
        ASSERT_TRUE(key.close());
    }

    std::optional<std::uint32_t> readWidth(FileStore& store) {
        RegistryKey key(store);
        std::array<std::uint8_t, 4> b{};
        if (!key.open("Software\\General") || !key.readExact("Res W", b)) {
            // Empty when the key can't be opened or the value isn't exactly four bytes long.
            return std::nullopt;
        }
        // Puts the bytes together low byte first: 640 is stored as 80 02 00 00, and 0x80 + (2 <<
        // 8) is 640. The top byte is widened to unsigned first, because shifting it as an int
        // could reach the sign bit.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
    }

    std::filesystem::path settingsFile() const { return folder.path() / "quarvelind" / registry::kSettingsFileName; }
    std::filesystem::path keyFile() const { return folder.path() / "quarvelind" / registry::kSealKeyFileName; }
    std::filesystem::path damagedFile() const {
        return folder.path() / "quarvelind" / registry::kDamagedSettingsFileName;
    }

    // A good settings file with random bytes before its lines, as a hand edit gone wrong.
    std::string writeDamagedSample() {
        writeSample(*open(), 640);
        // The fixed seed gives the same garbage on every run.
        std::mt19937 random(18);
        std::string garbage;
        for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>(random() & 0xFF));
        // The line break ends the garbage, so the first good line stands on its own and can still
        // be read.
        const std::string text = garbage + "\n" + readText(settingsFile());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before anyone opens it.
        std::ofstream(settingsFile(), std::ios::binary | std::ios::trunc) << text;
        return text;
    }

    testsupport::TempFolder folder;
};

TEST_F(FileStoreTest, KeysSurviveReopeningAndFilesArePrivate) {
    writeSample(*open(), 640);
    auto store = open();
    EXPECT_EQ(readWidth(*store), 640u);
    RegistryKey key(*store);
    ASSERT_TRUE(key.open("Software\\General"));
    std::vector<std::uint8_t> secret;
    ASSERT_TRUE(key.readProtected("MLP", secret));
    EXPECT_EQ(secret, kSecret);

    struct stat st {};
    ASSERT_EQ(::stat(keyFile().c_str(), &st), 0);
    // Only the owner may read or write the files; the mask leaves just the permission bits of the
    // mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(settingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Saving goes through a temporary file, which must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(settingsFile().string() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(damagedFile()));  // a clean file is never copied aside
}

TEST_F(FileStoreTest, ProtectedValueIsNotInTheFileAndNeedsItsKey) {
    writeSample(*open(), 640);
    const std::string text = readText(settingsFile());
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("68756e74657232"), std::string::npos);  // nor as hex

    // Without its key the sealed value can't be opened, though the settings file itself is still
    // readable.
    std::filesystem::remove(keyFile());
    {
        auto store = open();
        RegistryKey key(*store);
        ASSERT_TRUE(key.open("Software\\General"));
        std::vector<std::uint8_t> secret;
        EXPECT_FALSE(key.readProtected("MLP", secret));
        EXPECT_FALSE(std::filesystem::exists(keyFile()));  // reading never makes a key
    }
    writeSample(*open(), 640);
    // Thirty-two bytes that differ from the key the value was sealed with, so the key file is
    // there but doesn't fit.
    std::ofstream(keyFile(), std::ios::binary | std::ios::trunc) << std::string(32, 'k');  // another key
    auto store = open();
    RegistryKey key(*store);
    ASSERT_TRUE(key.open("Software\\General"));
    std::vector<std::uint8_t> secret{1, 2, 3};
    EXPECT_FALSE(key.readProtected("MLP", secret));
    // A failed read leaves the caller's buffer as it was, rather than handing back half-opened
    // data.
    EXPECT_EQ(secret, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(FileStoreTest, FailedWriteLeavesTheOldFileWhole) {
    writeSample(*open(), 640);
    const std::string before = readText(settingsFile());
    // The temporary file cannot be made where a folder stands in its place.
    std::filesystem::create_directories(settingsFile().string() + ".tmp");
    auto store = open();
    RegistryKey key(*store);
    ASSERT_TRUE(key.open("Software\\General"));
    key.writeDword("Res W", 1024);
    EXPECT_FALSE(key.close());
    EXPECT_EQ(readText(settingsFile()), before);
    // A new store reads the file itself; the one above may still hold 1024 in memory.
    EXPECT_EQ(readWidth(*open()), 640u);
}

TEST_F(FileStoreTest, DamagedFileIsKeptBesideTheNewOneBeforeItIsRewritten) {
    const std::string damaged = writeDamagedSample();
    {
        auto store = open();
        EXPECT_GT(store->skippedLines(), 0u);
        EXPECT_EQ(readWidth(*store), 640u);  // the good lines still count
        // Saving through the store that met the bad lines is what triggers the copy.
        writeSample(*store, 800);
    }
    // The copy holds the damaged file byte for byte, garbage included, so nothing is lost that a
    // user might want to recover.
    EXPECT_EQ(readText(damagedFile()), damaged);
    struct stat st {};
    ASSERT_EQ(::stat(damagedFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The rewritten file is clean, and saving it again leaves the kept copy alone.
    auto store = open();
    EXPECT_EQ(store->skippedLines(), 0u);
    EXPECT_EQ(readWidth(*store), 800u);
    // This store skipped no lines, so its save makes no new copy. If it did, the clean file would
    // replace the only record of the damaged one.
    writeSample(*store, 1024);
    EXPECT_EQ(readText(damagedFile()), damaged);
}

TEST_F(FileStoreTest, DamagedFileIsNotRewrittenWhenItsCopyCannotBeKept) {
    const std::string damaged = writeDamagedSample();
    // A folder in the place of the copy's temporary file makes keeping the copy fail.
    std::filesystem::create_directories(damagedFile().string() + ".tmp");
    auto store = open();
    RegistryKey key(*store);
    ASSERT_TRUE(key.open("Software\\General"));
    key.writeDword("Res W", 1024);
    // The copy comes first, and the save is given up when it fails. Rewriting anyway would destroy
    // the lines the parser had skipped.
    EXPECT_FALSE(key.close());
    EXPECT_EQ(readText(settingsFile()), damaged);
}

TEST_F(FileStoreTest, UnreadableFileIsNeverOverwritten) {
    std::filesystem::create_directories(settingsFile());  // exists, but is no file
    auto store = open();
    RegistryKey key(*store);
    // A settings file that exists but can't be read isn't treated as an empty one; opening a key
    // fails, so no save can follow.
    EXPECT_FALSE(key.open("Software\\General"));
    EXPECT_TRUE(std::filesystem::is_directory(settingsFile()));
}

TEST(FileStoreFolderTest, RelativeOrEmptyFolderKeepsNothing) {
    for (const char* folder : {"", "quarvelind"}) {
        // A store is returned even for an unusable folder, but no key can be opened in it. That
        // keeps settings from being written relative to whatever the working directory is.
        auto store = FileStore::open(folder);
        RegistryKey key(*store);
        EXPECT_FALSE(key.open("Software\\General")) << folder;
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path("quarvelind") / registry::kSettingsFileName));
}

TEST_F(FileStoreTest, MissingFolderIsCreatedOnFirstWrite) {
    auto store = FileStore::open(folder.path() / "a" / "b" / "quarvelind");
    RegistryKey key(*store);
    ASSERT_TRUE(key.open("Software\\General"));
    key.writeDword("Res W", 1);
    // Both missing parent folders are made along with the last one.
    EXPECT_TRUE(key.close());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "a" / "b" / "quarvelind" / registry::kSettingsFileName));
}

TEST(UserConfigFolderTest, FollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the variables are changed, since setenv may invalidate the pointers getenv
    // returned. Afterwards the pointers serve only to tell unset from set.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    ::setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(registry::userConfigFolder(), std::filesystem::path("/tmp/xdg/quarvelind"));
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is ignored as if it were unset, and HOME takes over.
    EXPECT_EQ(registry::userConfigFolder(), std::filesystem::path("/home/pilot/.config/quarvelind"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(registry::userConfigFolder(), std::filesystem::path("/home/pilot/.config/quarvelind"));
    ::unsetenv("HOME");
    // With neither variable there is no folder, and the empty path is one FileStore keeps nothing
    // in.
    EXPECT_TRUE(registry::userConfigFolder().empty());

    // Puts the environment back for later tests, removing a variable that wasn't set before. The
    // checks above don't stop the test on failure, so this is reached in any case.
    oldXdg ? ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST(RegistryKeyTest, ReadsOnlyValuesThatFitTheirField) {
    registry::MemoryStore store;
    RegistryKey key(store, registry::Root::LocalMachine);
    ASSERT_TRUE(key.open("Software\\K"));
    EXPECT_EQ(key.fullPath(), "HKEY_LOCAL_MACHINE\\Software\\K");
    const std::uint8_t three[3] = {1, 2, 3};
    key.writeBinary("Three", three);
    key.writeText("Text", "abcdef");
    key.writeBinary("Unended", std::vector<std::uint8_t>{'x', 'y', 'z', 'w'});

    std::array<std::uint8_t, 4> four{9, 9, 9, 9};
    EXPECT_FALSE(key.readExact("Three", four));  // shorter
    std::array<std::uint8_t, 2> two{9, 9};
    EXPECT_FALSE(key.readExact("Three", two));   // longer
    EXPECT_FALSE(key.readExact("Absent", two));
    // A size that doesn't match leaves the field untouched; nothing is cut or padded to fit.
    EXPECT_EQ(four, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
    std::array<std::uint8_t, 3> exact{};
    EXPECT_TRUE(key.readExact("Three", exact));
    EXPECT_EQ(exact, (std::array<std::uint8_t, 3>{1, 2, 3}));

    std::string text = "old";
    // The limit counts the closing zero, so six letters need a field of seven.
    EXPECT_FALSE(key.readText("Text", 6, text));  // 7 bytes with its zero
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(key.readText("Text", 7, text));
    EXPECT_EQ(text, "abcdef");
    EXPECT_TRUE(key.readText("Unended", 4, text));  // ends within the field all the same
    // The value fills all four bytes without a zero, so the last one gives way to the terminator
    // and w is lost.
    EXPECT_EQ(text, "xyz");

    std::vector<std::uint8_t> plain;
    EXPECT_FALSE(key.readProtected("Text", plain));  // not sealed
    EXPECT_TRUE(key.close());
    // Once closed, a key takes no more writes.
    EXPECT_FALSE(key.writeDword("Closed", 1));
}

// The name given must match a whole part of the path, without regard to case: wind stops Wind but
// not Windy. The failed open isn't recorded, so three attempts leave two opened keys.
TEST(FakeStoreTest, FailsAtTheNamedKeyOnly) {
    registry::FakeStore store;
    store.failAtKey("wind");
    RegistryKey key(store);
    EXPECT_TRUE(key.open("Software\\Views"));
    EXPECT_FALSE(key.open("Software\\Wind"));
    EXPECT_TRUE(key.open("Software\\Windy"));
    EXPECT_EQ(store.openedKeys().size(), 2u);
}

}  // namespace

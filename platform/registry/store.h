#pragma once
// Where registry keys are kept. The program uses one FileStore, the settings file of the
// user; tests use a MemoryStore or a FakeStore that fails at a chosen key. Key paths are
// full paths with the root's name first. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/key_tree.h"
#include "platform/registry/sealer.h"

namespace registry {

class Store {
public:
    virtual ~Store() = default;

    // Opens the key, creating it when absent; false when it can be neither.
    [[nodiscard]] virtual bool openKey(std::string_view path) = 0;
    // Ends a round of work on a key: a store with a file writes its changes out here.
    // False when they could not be kept.
    [[nodiscard]] virtual bool closeKey(std::string_view path) = 0;

    virtual void setValue(std::string_view path, std::string_view name, Value value) = 0;
    [[nodiscard]] virtual const Value* findValue(std::string_view path, std::string_view name) const = 0;

    // Protected values: stored sealed (ValueType::Sealed), handed out opened.
    [[nodiscard]] virtual bool setProtectedValue(std::string_view path, std::string_view name,
                                                 std::span<const std::uint8_t> plain) = 0;
    // False when absent, not sealed, or sealed under another key.
    [[nodiscard]] virtual bool protectedValue(std::string_view path, std::string_view name,
                                              std::vector<std::uint8_t>& plain) = 0;
};

// Keys in memory, sealed under a key of its own unless a sealer is given.
class MemoryStore : public Store {
public:
    MemoryStore();
    explicit MemoryStore(std::unique_ptr<Sealer> sealer);

    bool openKey(std::string_view path) override;
    bool closeKey(std::string_view path) override;
    void setValue(std::string_view path, std::string_view name, Value value) override;
    [[nodiscard]] const Value* findValue(std::string_view path, std::string_view name) const override;
    bool setProtectedValue(std::string_view path, std::string_view name, std::span<const std::uint8_t> plain) override;
    bool protectedValue(std::string_view path, std::string_view name, std::vector<std::uint8_t>& plain) override;

    [[nodiscard]] const KeyTree& tree() const { return keys; }
    [[nodiscard]] KeyTree& tree() { return keys; }

protected:
    [[nodiscard]] bool changedSinceSave() const { return changed; }
    void markSaved() { changed = false; }

private:
    KeyTree keys;
    std::unique_ptr<Sealer> sealer;
    bool changed = false;
};

// A MemoryStore whose key of the given last path part (compared without case) cannot be
// opened, so a test can stop loading or saving there. It records the keys opened.
class FakeStore : public MemoryStore {
public:
    void failAtKey(std::string keyName) { failingKey = std::move(keyName); }
    bool openKey(std::string_view path) override;
    [[nodiscard]] const std::vector<std::string>& openedKeys() const { return opened; }

private:
    std::string failingKey;
    std::vector<std::string> opened;
};

// The user's settings file and, beside it, the key file that seals protected values.
// The file is read once, when the store opens; every key closed after a change writes the
// whole tree out atomically. A file that exists but cannot be read is never overwritten:
// every key then fails to open and the program runs on its defaults. A file with malformed
// lines is copied, as it was read, to kDamagedSettingsFileName beside it before the first
// rewrite, so a hand edit gone wrong is not lost; when that copy cannot be made the file
// is not rewritten either.
class FileStore : public MemoryStore {
    struct OpenToken {
        explicit OpenToken() = default;
    };

public:
    // A folder that is empty or relative gives a store whose keys never open: settings are
    // never written to wherever the current directory happens to be.
    [[nodiscard]] static std::unique_ptr<FileStore> open(const std::filesystem::path& folder);
    FileStore(OpenToken, std::filesystem::path folder, std::unique_ptr<Sealer> sealer);

    bool openKey(std::string_view path) override;
    bool closeKey(std::string_view path) override;

    [[nodiscard]] const std::filesystem::path& filePath() const { return file; }
    // Malformed lines left out when the file was read.
    [[nodiscard]] std::size_t skippedLines() const { return skipped; }

private:
    // Writes the damaged file's copy once; false when it could not be kept.
    [[nodiscard]] bool keepDamagedFile();

    std::filesystem::path folder;
    std::filesystem::path file;
    bool usable = true;
    std::size_t skipped = 0;
    std::vector<std::uint8_t> damagedText;  // the file as read, until it is kept aside
};

inline constexpr const char* kSettingsFileName = "settings.reg";
inline constexpr const char* kSealKeyFileName = "settings.key";
inline constexpr const char* kDamagedSettingsFileName = "settings.reg.bad";

// $XDG_CONFIG_HOME/quarvelind, else $HOME/.config/quarvelind (relative values are ignored,
// as the base-directory rules say); empty when neither gives an absolute folder.
[[nodiscard]] std::filesystem::path userConfigFolder();

}  // namespace registry

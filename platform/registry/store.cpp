/*
 * Keeps registry keys in a tree in memory, with one variant that fails at a chosen key and one
 * backed by a settings file. FileStore fills the tree once in open and leaves edits to the
 * MemoryStore base, which notes them in a changed flag; closeKey reads that flag and writes the
 * whole tree out only when it is set. Protected values pass through the sealer on the way in and
 * out, so the tree and the file hold just their sealed bytes.
 */
#include "platform/registry/store.h"

#include <cstdlib>

#include "platform/base/atomic_file.h"
#include "platform/base/log.h"
#include "platform/registry/registry_text.h"

using files::makePrivateFolder;
using files::readWholeFile;
using files::ReadResult;
using files::writeFileAtomically;

namespace registry {

MemoryStore::MemoryStore() : MemoryStore(std::make_unique<MemorySealer>()) {}

MemoryStore::MemoryStore(std::unique_ptr<Sealer> sealer) : sealer(std::move(sealer)) {}

bool MemoryStore::openKey(std::string_view path) {
    if (keys.findKey(path) == nullptr) {
        keys.createKey(path);
        changed = true;
    }
    return true;
}

bool MemoryStore::closeKey(std::string_view) { return true; }

void MemoryStore::setValue(std::string_view path, std::string_view name, Value value) {
    const Value* old = keys.findValue(path, name);
    // An equal value leaves the flag alone, so saving settings that did not change causes no file
    // write.
    if (old == nullptr || !(*old == value)) {
        keys.setValue(path, name, std::move(value));
        changed = true;
    }
}

const Value* MemoryStore::findValue(std::string_view path, std::string_view name) const {
    return keys.findValue(path, name);
}

bool MemoryStore::setProtectedValue(std::string_view path, std::string_view name, std::span<const std::uint8_t> plain) {
    Value value{ValueType::Sealed, {}};
    if (!sealer->seal(plain, value.data)) {
        return false;
    }
    // No comparison with the old value here: a fresh nonce makes the sealed bytes differ even for
    // the same plain text.
    keys.setValue(path, name, std::move(value));
    changed = true;
    return true;
}

bool MemoryStore::protectedValue(std::string_view path, std::string_view name, std::vector<std::uint8_t>& plain) {
    const Value* value = keys.findValue(path, name);
    return value != nullptr && value->type == ValueType::Sealed && sealer->unseal(value->data, plain);
}

bool FakeStore::openKey(std::string_view path) {
    const auto slash = path.find_last_of('\\');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const NoCaseLess less;
    // Neither name sorts before the other, so they are equal without case: failing key "Display"
    // refuses a path ending in "\display". An empty failingKey refuses nothing.
    if (!failingKey.empty() && !less(last, failingKey) && !less(failingKey, last)) {
        return false;
    }
    opened.emplace_back(path);
    return MemoryStore::openKey(path);
}

FileStore::FileStore(OpenToken, std::filesystem::path folder, std::unique_ptr<Sealer> sealer)
    : MemoryStore(std::move(sealer)), folder(folder), file(folder / kSettingsFileName) {}

std::unique_ptr<FileStore> FileStore::open(const std::filesystem::path& folder) {
    auto store = std::make_unique<FileStore>(OpenToken{}, folder,
                                             std::make_unique<KeyFileSealer>(folder / kSealKeyFileName));
    if (!folder.is_absolute()) {
        qxlog::write(qxlog::Level::Warning, "registry", "no settings folder: settings are not kept");
        store->usable = false;
        return store;
    }
    std::vector<std::uint8_t> bytes;
    switch (readWholeFile(store->file, kMaxRegistryTextBytes, bytes)) {
    case ReadResult::Ok: {
        const ParseResult parsed = parseKeyTree(bytes, store->tree());
        store->skipped = parsed.skippedLines;
        if (parsed.skippedLines > 0) {
            qxlog::write(qxlog::Level::Warning, "registry",
                         "%zu malformed lines of the settings file %s were left out; the file is kept as %s",
                         parsed.skippedLines, store->file.c_str(), kDamagedSettingsFileName);
            // Held until closeKey has to rewrite the file; while nothing changes, the damaged file
            // stays in place and no copy is made.
            store->damagedText = std::move(bytes);
        }
        break;
    }
    case ReadResult::Missing:
        break;
    case ReadResult::TooLarge:
    case ReadResult::Failed:
        qxlog::write(qxlog::Level::Warning, "registry", "the settings file cannot be read; it is left as it is");
        store->usable = false;
        break;
    }
    // Loading is not an edit: with the flag clear, closing keys without a change writes nothing.
    store->markSaved();
    return store;
}

bool FileStore::openKey(std::string_view path) { return usable && MemoryStore::openKey(path); }

bool FileStore::closeKey(std::string_view) {
    if (!usable) {
        return false;
    }
    if (!changedSinceSave()) {
        return true;
    }
    // The copy comes before the rewrite, which would drop the malformed lines for good.
    if (!keepDamagedFile()) {
        return false;
    }
    const std::string text = formatKeyTree(tree());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!makePrivateFolder(folder) || !writeFileAtomically(file, std::span(bytes, text.size()), 0600)) {
        qxlog::write(qxlog::Level::Error, "registry", "the settings file cannot be written");
        return false;
    }
    // Reached only after a complete write; a failure above leaves the flag set, so the next
    // closeKey tries again.
    markSaved();
    return true;
}

bool FileStore::keepDamagedFile() {
    if (damagedText.empty()) {
        return true;
    }
    const std::filesystem::path kept = folder / kDamagedSettingsFileName;
    if (!writeFileAtomically(kept, damagedText, 0600)) {
        qxlog::write(qxlog::Level::Error, "registry", "%s cannot be written; the damaged settings file is left as it is",
                     kept.c_str());
        return false;
    }
    // Empty text marks the copy as done and later saves skip it; after a failed write the text
    // stays for another try.
    damagedText = {};
    return true;
}

// XDG_CONFIG_HOME=/a gives /a/quarvelind; with it unset or relative, HOME=/h gives
// /h/.config/quarvelind. The empty path makes FileStore::open return a store whose keys do not
// open.
std::filesystem::path userConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "quarvelind";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::filesystem::path(home) / ".config" / "quarvelind";
    }
    return {};
}

}  // namespace registry

#pragma once
// Keeping the Settings in the registry store: ten keys below kSettingsKeyPath, visited in a
// fixed order, each value in a fixed order inside its key. Loading or saving stops at the
// first key that cannot be opened (or, saving, whose changes cannot be kept): the keys before
// it are done, the fields of those after it keep their contents.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "platform/registry/store.h"

namespace app {

inline constexpr const char* kSettingsKeyPath = "Software\\Tessivandorn\\Quarvelind\\1.00";

// A value that is missing, of another size than its field, or a text that does not end within
// its field leaves the field as it was. Values read are then put back into their valid ranges.
// After the "Controllers" key the transmitter port's record always smooths. False when a key
// could not be opened.
[[nodiscard]] bool loadSettings(Settings& settings, registry::Store& store);
// Writes every stored value; the remembered passwords only sealed.
[[nodiscard]] bool saveSettings(const Settings& settings, registry::Store& store);

// Puts levels, volumes, views, selections and key bindings back into their valid ranges and
// replaces floats that are not finite by their defaults.
void clampLoadedSettings(Settings& settings);

enum class Direction { Both, WriteOnly };

// The storage map, walked once by the loader and once by the saver.
class SettingsVisitor {
public:
    virtual ~SettingsVisitor() = default;
    // False ends the walk.
    [[nodiscard]] virtual bool beginKey(const char* keyName) = 0;
    [[nodiscard]] virtual bool endKey() = 0;
    virtual void dword(const char* name, std::int32_t& field, Direction direction) = 0;
    virtual void flag(const char* name, bool& field, Direction direction) = 0;
    // Written from one field, read into another.
    virtual void splitFlag(const char* name, const bool& writtenFrom, bool& readInto) = 0;
    virtual void real(const char* name, float& field) = 0;
    // A zero-terminated text of at most fieldBytes bytes.
    virtual void text(const char* name, std::string& field, std::size_t fieldBytes) = 0;
    // A text in exactly fieldBytes raw bytes, padded with zeros.
    virtual void paddedText(const char* name, std::string& field, std::size_t fieldBytes) = 0;
    // As paddedText, sealed.
    virtual void protectedText(const char* name, std::string& field, std::size_t fieldBytes) = 0;
    virtual void record(const char* name, input::ControllerRecord& record) = 0;
};

// False when the visitor ended the walk early.
bool visitSettingsStorage(Settings& settings, SettingsVisitor& visitor);

}  // namespace app

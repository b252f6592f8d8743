// The settings file can be edited by hand or damaged: whatever it holds must parse, load into
// the settings within their ranges, and write back out in a form that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "app/settings_storage.h"
#include "platform/registry/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    registry::MemoryStore store;
    if (!registry::parseKeyTree(std::span(data, size), store.tree()).ok) {
        return 0;
    }
    const std::string text = registry::formatKeyTree(store.tree());
    registry::KeyTree again;
    if (!registry::parseKeyTree(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), again).ok ||
        !(again == store.tree())) {
        std::abort();
    }
    app::Settings settings;
    (void)app::loadSettings(settings, store);
    app::Settings clamped = settings;
    app::clampLoadedSettings(clamped);
    if (!(clamped == settings)) {
        std::abort();  // loading must leave nothing out of range
    }
    return 0;
}

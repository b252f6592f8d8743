// Language files are outside bytes: any of them must decode without reading out of bounds,
// and no entry may outgrow its limit.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/language_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto table = app::LanguageTable::decode(std::span(data, size));
    for (int n = 0; n < table.filledCount(); ++n) {
        if (table.entry(n).size() > app::LanguageTable::kMaxEntryBytes) {
            std::abort();
        }
    }
    return 0;
}

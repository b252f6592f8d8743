// Feeds arbitrary text to the part record reader as the model loader walks a model
// file: a header, then the record, until the text fails. Every record it accepts must
// hold only values a part can take and write out and read back to the same text.

#include "flight/body/part_record.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "flight/pilot/control_block.h"

namespace {

bool withinLimits(const flight::PartRecord& r) {
    if (r.name.empty() || r.name.size() > flight::kMaxPartNameLength || r.soundName.empty() ||
        r.soundName.size() > flight::kMaxPartNameLength) {
        return false;
    }
    if (r.parentIndex < 0 || r.parentIndex >= flight::kMaxCraftParts || r.mirrorIndex < -1 ||
        r.mirrorIndex >= flight::kMaxCraftParts || r.inputCount < 0 || r.inputCount > flight::kMaxPartInputs) {
        return false;
    }
    for (std::int32_t i = 0; i < r.inputCount; ++i) {
        const std::int32_t c = r.inputs[static_cast<std::size_t>(i)].channel;
        if (c < 0 || c >= flight::kControlChannelCount) return false;
    }
    // The mass is the part's to judge; the record only keeps it finite.
    return r.material >= flight::kMaterialHard && r.material <= flight::kMaterialWheel && std::isfinite(r.mass) &&
           std::isfinite(r.inertia.x) && std::isfinite(r.inertia.y) && std::isfinite(r.inertia.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    std::int32_t kind = 0;
    std::string error;
    while (flight::readPartHeader(in, kind, error)) {
        if (kind < flight::kMinModelPartKind || kind > flight::kMaxModelPartKind) __builtin_trap();
        flight::PartRecord record;
        if (!flight::readPartRecordText(in, record, error)) {
            if (error.empty()) __builtin_trap();  // a refusal must say why
            break;
        }
        if (!withinLimits(record)) __builtin_trap();

        std::string text;
        flight::writePartRecordText(text, kind, record);
        sys::TokenReader again(text);
        std::int32_t againKind = 0;
        flight::PartRecord reread;
        if (!flight::readPartHeader(again, againKind, error) || againKind != kind ||
            !flight::readPartRecordText(again, reread, error)) {
            __builtin_trap();
        }
        std::string textAgain;
        flight::writePartRecordText(textAgain, againKind, reread);
        if (textAgain != text) __builtin_trap();
    }
    return 0;
}

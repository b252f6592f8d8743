// Feeds arbitrary text to the object record reader as the landscape loader walks a scene
// file: a leading word, a type name, then the shared record, until the text fails. Every
// record it accepts must write out and read back to the same values.

#include "world/objects/object_record.h"
#include "world/objects/object_types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool same(const world::BaseRecord& a, const world::BaseRecord& b) {
    return a.alphaBlend == b.alphaBlend && a.alphaTest == b.alphaTest && a.faceSorted == b.faceSorted &&
           a.modelName == b.modelName && a.position == b.position && a.rotation == b.rotation &&
           a.scale == b.scale && a.terFlag == b.terFlag && a.terValue == b.terValue && a.twoSided == b.twoSided &&
           a.specular == b.specular && a.lit == b.lit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sys::TokenReader in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.setSkipComments(true);
    std::string word, name;
    while (in.word(word) && in.word(name)) {
        const std::int32_t id = world::typeFromName(name);
        if (id < -1 || id >= world::kObjectTypeCount) __builtin_trap();
        world::BaseRecord record;
        std::string error;
        if (!world::readBaseRecord(in, record, error)) {
            if (error.empty()) __builtin_trap();  // a refusal must say why
            break;
        }
        if (record.modelName.empty() || record.modelName.size() > world::kMaxModelNameLength) __builtin_trap();

        world::RecordWriter out;
        world::writeBaseRecord(out, world::typeName(id), record);
        sys::TokenReader again(out.text());
        std::string againWord, againName;
        world::BaseRecord reread;
        if (!again.word(againWord) || !again.word(againName) || !world::readBaseRecord(again, reread, error) ||
            !same(record, reread)) {
            __builtin_trap();
        }
    }
    return 0;
}

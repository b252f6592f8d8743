#pragma once
// Reading and writing the groups of the sky objects' own records (sun, cloud layer),
// which follow no shared record: a keyword that is read and not compared, then values.
// A refused value names its record and group in the error text; nothing is assigned
// from a group that failed, so a caller that reads into locals keeps its object intact.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"
#include "world/objects/object_record.h"

namespace world {

// One space and a tab: the shorter separator several sky records put after a group.
inline constexpr std::string_view kShortSeparator = " \t";

class RecordGroupReader {
public:
    // `recordName` leads every error text ("sun record ...").
    RecordGroupReader(sys::TokenReader& in, std::string& error, std::string_view recordName);

    // Starts the group: its keyword word, skipped.
    [[nodiscard]] bool keyword(const char* group);
    // Finite numbers only.
    [[nodiscard]] bool number(float& out);
    [[nodiscard]] bool vector(d3dx::Vector3& out);
    // An integer within low..high.
    [[nodiscard]] bool integer(std::int32_t& out, std::int32_t low, std::int32_t high);
    // A group of its own without a keyword: one word naming a file inside the folder, at
    // most kMaxModelNameLength long; "NULL" (any case) reads as the empty name.
    [[nodiscard]] bool fileName(std::string& out, const char* group);
    // A refusal of the current group for a reason of the caller's.
    [[nodiscard]] bool refuse(std::string_view reason);

private:
    bool fail(std::string_view what);

    sys::TokenReader& in;
    std::string& error;
    std::string record;
    std::string current;
};

// "KEYWORD v1 v2 ..." followed by `separator`.
template <typename... Values>
void writeGroup(RecordWriter& out, std::string_view keyword, std::string_view separator, Values... values) {
    out.put(keyword);
    (out.putValue(values), ...);
    out.put(separator);
}

}  // namespace world

#pragma once
// The one-line text record that every scene object type shares, and a writer for the
// records of the types that add their own groups after it. A record is a series of
// groups, each a keyword followed by its values and ended by kRecordSeparator. Reading
// goes word by word: keywords are read and not compared, so the order of the values is
// what counts. Decoding only: nothing here opens a file or fetches a mesh.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"

namespace world {

// Written after every group of a record.
inline constexpr std::string_view kRecordSeparator = "  \t";
// The longest model name a record may carry.
inline constexpr std::size_t kMaxModelNameLength = 255;

// "NULL" in any letter case: a record's way of naming no file. Such a name loads nothing
// and is never looked up.
[[nodiscard]] bool isNullName(std::string_view name);

class RecordWriter {
public:
    // Appends the text as it stands.
    void put(std::string_view text) { out.append(text); }
    // A space, then the number in the C locale. Floats take the shortest form that reads
    // back as the same float, so a written record loads into the same placement.
    void putValue(float value);
    void putValue(std::int32_t value);
    void putValue(bool value) { putValue(static_cast<std::int32_t>(value ? 1 : 0)); }
    void putValue(d3dx::Vector3 v) {
        putValue(v.x);
        putValue(v.y);
        putValue(v.z);
    }

    // "KEYWORD v1 v2 ..." and the separator.
    template <typename... Values>
    void group(std::string_view keyword, Values... values) {
        put(keyword);
        (putValue(values), ...);
        put(kRecordSeparator);
    }

    [[nodiscard]] const std::string& text() const { return out; }

private:
    std::string out;
};

// The values of the shared record, with the defaults of a new object.
struct BaseRecord {
    bool alphaBlend = false;
    bool alphaTest = false;
    bool faceSorted = false;
    // Empty when the object has no model; written as "NULL" then.
    std::string modelName;
    d3dx::Vector3 position{};
    d3dx::Vector3 rotation{};  // radians
    d3dx::Vector3 scale{1.0f, 1.0f, 1.0f};
    bool terFlag = true;
    float terValue = 0.0f;
    bool twoSided = false;
    bool specular = false;
    bool lit = true;
};

// "TYPE name", "ALPHA", the model name, "POS", "OR", "SC", "TER" and "MISC", each group
// followed by the separator; no line end.
void writeBaseRecord(RecordWriter& out, std::string_view typeName, const BaseRecord& record);

// Reads the record from the group after the type name on: flags take bit 0 of their
// integers. Refused, with `record` unchanged and the reason in `error`, when the text
// ends early or a value is not a number, a number is not finite, or the model name is
// longer than kMaxModelNameLength or leaves its folder (absolute or with "..").
[[nodiscard]] bool readBaseRecord(sys::TokenReader& in, BaseRecord& record, std::string& error);

}  // namespace world

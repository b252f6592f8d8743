/*
 * Parses keyword groups token by token and turns the first failure into an error text and a false
 * result. `keyword` or `fileName` sets the group name that later failures quote, so one of them
 * has to run before the values of its group are read. Each reader parses into a local and assigns
 * the caller's variable as its last step.
 */
#include "world/objects/record_groups.h"

#include <cmath>

#include "engine/sys/content_path.h"

namespace world {

RecordGroupReader::RecordGroupReader(sys::TokenReader& in, std::string& error, std::string_view recordName)
    : in(in), error(error), record(recordName) {}

bool RecordGroupReader::fail(std::string_view what) {
    error = record + " record " + std::string(what) + " " + current + " group";
    return false;
}

bool RecordGroupReader::refuse(std::string_view reason) {
    error = record + " record refuses its " + current + " group: " + std::string(reason);
    return false;
}

bool RecordGroupReader::keyword(const char* group) {
    current = group;
    return in.skip() || fail("ends before the");
}

bool RecordGroupReader::number(float& out) {
    float v = 0.0f;
    if (!in.value(v)) return fail("has a missing or bad number in the");
    if (!std::isfinite(v)) return fail("has a number that is not finite in the");
    out = v;
    return true;
}

// Starts from a copy, so a bad z leaves `out` whole even though x and y have already been read.
bool RecordGroupReader::vector(d3dx::Vector3& out) {
    d3dx::Vector3 v = out;
    if (!(number(v.x) && number(v.y) && number(v.z))) return false;
    out = v;
    return true;
}

bool RecordGroupReader::integer(std::int32_t& out, std::int32_t low, std::int32_t high) {
    int v = 0;
    if (!in.value(v)) return fail("has a missing or bad integer in the");
    if (v < low || v > high) {
        return refuse(std::to_string(v) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    out = v;
    return true;
}

bool RecordGroupReader::fileName(std::string& out, const char* group) {
    current = group;
    std::string name;
    if (!in.word(name)) return fail("ends before the");
    if (isNullName(name)) {
        out.clear();
        return true;
    }
    if (name.size() > kMaxModelNameLength) return fail("has an over-long name in the");
    std::string normalised;
    // The normalised form serves only to test that the name is acceptable; the caller gets the
    // spelling from the record.
    const sys::NameError e = sys::normaliseName(name, normalised);
    if (e != sys::NameError::None) {
        return refuse("\"" + name + "\": " + sys::nameErrorText(e));
    }
    out = std::move(name);
    return true;
}

}  // namespace world

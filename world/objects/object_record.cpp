/*
 * Writes and reads the shared object record as a fixed sequence of groups. writeBaseRecord and
 * readBaseRecord must list the same values in the same order, since nothing in the text is matched
 * by keyword. Reading runs through a GroupReader whose steps return false on failure, so a chain
 * of && stops at the first bad value with its reason already in the error text.
 */
#include "world/objects/object_record.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/sys/content_path.h"
#include "engine/sys/names.h"

namespace world {

bool isNullName(std::string_view name) { return sys::equalsNoCase(name, "NULL"); }

void RecordWriter::putValue(float value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.push_back(' ');
    if (ec == std::errc()) {
        out.append(buffer.data(), end);
    }
}

void RecordWriter::putValue(std::int32_t value) {
    // The longest value, -2147483648, takes 11 characters, so the conversion fits.
    std::array<char, 16> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.push_back(' ');
    if (ec == std::errc()) {
        out.append(buffer.data(), end);
    }
}

void writeBaseRecord(RecordWriter& out, std::string_view typeName, const BaseRecord& record) {
    out.put("TYPE ");
    out.put(typeName);
    out.put(kRecordSeparator);
    // The flags 1, 0, 1 come out as "ALPHA 1 0 1" and the separator.
    out.group("ALPHA", record.alphaBlend, record.alphaTest, record.faceSorted);
    // The name has no keyword before it. An empty one must still be written as a word, or the
    // reader would take "POS" for the model name and shift everything after it.
    out.put(record.modelName.empty() ? std::string_view("NULL") : std::string_view(record.modelName));
    out.put(kRecordSeparator);
    out.group("POS", record.position);
    out.group("OR", record.rotation);
    out.group("SC", record.scale);
    out.group("TER", record.terFlag, record.terValue);
    out.group("MISC", record.twoSided, record.specular, record.lit);
}

namespace {

// Reads one group at a time and remembers which group failed first.
class GroupReader {
public:
    GroupReader(sys::TokenReader& in, std::string& error) : in(in), error(error) {}

    bool keyword(const char* group) {
        // Kept for the error text of the values that follow, as in "object record ends before the
        // POS group". The pointer is stored, not the text, so callers pass string literals.
        current = group;
        return in.skip() || fail("ends before the ");
    }
    bool flag(bool& out) {
        int v = 0;
        if (!in.value(v)) return fail("has a missing or bad integer in the ");
        // Bit 0 decides: 3 and -1 read as true, 2 as false.
        out = (v & 1) != 0;
        return true;
    }
    bool number(float& out) {
        float v = 0.0f;
        if (!in.value(v)) return fail("has a missing or bad number in the ");
        if (!std::isfinite(v)) return fail("has a number that is not finite in the ");
        out = v;
        return true;
    }
    bool vector(d3dx::Vector3& out) { return number(out.x) && number(out.y) && number(out.z); }
    bool modelName(std::string& out) {
        current = "model name";
        std::string name;
        if (!in.word(name)) return fail("ends before the ");
        if (name.size() > kMaxModelNameLength) return fail("has an over-long name in the ");
        std::string normalised;
        // Normalising serves as a test of the path; the record keeps the name as it was written.
        const sys::NameError e = sys::normaliseName(name, normalised);
        if (e != sys::NameError::None) {
            error = std::string("object record refuses its model name \"") + name + "\": " + sys::nameErrorText(e);
            return false;
        }
        out = std::move(name);
        return true;
    }

private:
    bool fail(const char* what) {
        error = std::string("object record ") + what + current + " group";
        return false;
    }

    sys::TokenReader& in;
    std::string& error;
    const char* current = "";
};

}  // namespace

bool readBaseRecord(sys::TokenReader& in, BaseRecord& record, std::string& error) {
    // Values go into a copy, because a failure midway, even between the x and y of one vector,
    // leaves earlier fields already changed.
    BaseRecord r = record;
    GroupReader g(in, error);
    // Two groups of the same shape, such as POS and OR, would load into each other's fields
    // without an error if their order here differed from the writer's.
    const bool ok = g.keyword("ALPHA") && g.flag(r.alphaBlend) && g.flag(r.alphaTest) && g.flag(r.faceSorted) &&
                    g.modelName(r.modelName) &&                       //
                    g.keyword("POS") && g.vector(r.position) &&       //
                    g.keyword("OR") && g.vector(r.rotation) &&        //
                    g.keyword("SC") && g.vector(r.scale) &&           //
                    g.keyword("TER") && g.flag(r.terFlag) && g.number(r.terValue) &&
                    g.keyword("MISC") && g.flag(r.twoSided) && g.flag(r.specular) && g.flag(r.lit);
    if (!ok) {
        return false;
    }
    record = std::move(r);
    return true;
}

}  // namespace world

/*
 * Converts one part's text block to a PartRecord and back. readPartHeader takes the opening word
 * and the kind; readPartRecordText takes the rest, through helpers that share one RecordReader and
 * must run in line order. The reader latches the first failure, and the caller's record is
 * replaced only when everything has passed. writePartRecordText puts out the same sequence through
 * a LineWriter, so a field added, removed or moved has to change in both directions together.
 */
#include "flight/body/part_record.h"

#include <array>
#include <charconv>
#include <cmath>

#include "engine/sys/content_path.h"
#include "flight/pilot/control_block.h"

namespace flight {
namespace {

// Reads the record into a copy; the first failure is kept and every later read refused.
class RecordReader {
public:
    RecordReader(sys::TokenReader& in, std::string& error) : in(in), error(error) {}

    [[nodiscard]] bool ok() const { return good; }

    void keyword(std::string_view expected) {
        if (!good) return;
        std::string w;
        if (!in.word(w)) {
            fail(std::string("part record ends before \"") + std::string(expected) + "\"");
        } else if (w != expected) {
            fail("part record has \"" + w + "\" where \"" + std::string(expected) + "\" belongs");
        }
    }

    void number(float& out, std::string_view what) {
        if (!good) return;
        float v = 0.0f;
        if (!in.value(v)) {
            fail(std::string("part record has no number for ") + std::string(what));
        } else if (!std::isfinite(v)) {
            fail(std::string("part record has a value for ") + std::string(what) + " that is not finite");
        } else {
            out = v;
        }
    }

    void number(d3dx::Vector3& out, std::string_view what) {
        number(out.x, what);
        number(out.y, what);
        number(out.z, what);
    }

    void integer(std::int32_t& out, std::string_view what, std::int32_t low = INT32_MIN, std::int32_t high = INT32_MAX) {
        if (!good) return;
        std::int64_t v = 0;
        if (!in.value(v)) {
            fail(std::string("part record has no integer for ") + std::string(what));
        } else if (v < low || v > high) {
            fail("part record has " + std::to_string(v) + " for " + std::string(what) + ", outside " +
                 std::to_string(low) + ".." + std::to_string(high));
        } else {
            out = static_cast<std::int32_t>(v);
        }
    }

    // T is float or Vector3; the overload of number() it selects decides whether one or three
    // values follow the keyword. An integer field needs its own keyword() and integer() calls, as
    // material has.
    template <typename T>
    void field(std::string_view key, T& out) {
        keyword(key);
        number(out, key);
    }
    void flagField(std::string_view key, bool& out) {
        keyword(key);
        flag(out, key);
    }

    void flag(bool& out, std::string_view what) {
        std::int32_t v = 0;
        integer(v, what);
        // `v` stays 0 when the read is refused; testing `good` keeps that 0 from clearing the
        // caller's flag.
        if (good) out = v != 0;
    }

    // A name of at most kMaxPartNameLength characters that stays inside its folder.
    void name(std::string& out, std::string_view what) {
        if (!good) return;
        std::string w;
        if (!in.word(w)) {
            fail(std::string("part record ends before its ") + std::string(what));
            return;
        }
        if (w.size() > kMaxPartNameLength) {
            fail(std::string("part record has a ") + std::string(what) + " longer than " +
                 std::to_string(kMaxPartNameLength) + " characters");
            return;
        }
        std::string normalised;
        const sys::NameError e = sys::normaliseName(w, normalised);
        if (e != sys::NameError::None) {
            fail("part record refuses its " + std::string(what) + " \"" + w + "\": " + sys::nameErrorText(e));
            return;
        }
        // The word is kept as written; the normalised form serves only to find out whether the
        // name is acceptable.
        out = std::move(w);
    }

    void fail(std::string why) {
        if (!good) return;
        good = false;
        error = std::move(why);
    }

private:
    sys::TokenReader& in;
    std::string& error;
    bool good = true;
};

// Keys are compared in exactly this order, so swapping two calls here would refuse every record
// the writer produces.
void readLineTwo(RecordReader& r, PartRecord& p) {
    r.field("inc", p.inc);
    r.field("di", p.di);
    r.field("sweep", p.sweep);
    r.field("density", p.density);
    r.field("densityDist", p.densityDist);
    r.field("dinc", p.dinc);
    r.field("ddi", p.ddi);
    r.field("ddensity", p.ddensity);
    r.field("ddensityDist", p.ddensityDist);
}

void readLineThree(RecordReader& r, PartRecord& p) {
    r.field("area", p.area);
    r.field("linDamp", p.linDamp);
    r.field("angDamp", p.angDamp);
    r.field("maxForce", p.maxForce);
    r.field("maxTorque", p.maxTorque);
    r.field("darea", p.darea);
    r.field("dlinDamp", p.dlinDamp);
    r.field("dangDamp", p.dangDamp);
    r.field("dmaxForce", p.dmaxForce);
    r.field("dmaxTorque", p.dmaxTorque);
    r.field("liftCo", p.liftCo);
    r.field("dragCo", p.dragCo);
    r.field("defLiftCo", p.defLiftCo);
    r.field("defDragCo", p.defDragCo);
    r.field("maxDragCo", p.maxDragCo);
    r.field("defMaxDragCo", p.defMaxDragCo);
    // The only integer on this line, and limited to 1..3, so it is read outside field().
    r.keyword("material");
    r.integer(p.material, "material", kMaterialHard, kMaterialWheel);
    r.field("engEffect", p.engEffect);
    r.field("defEngEffect", p.defEngEffect);
    r.field("surfaceVolume", p.surfaceVolume);
    r.field("floatVal", p.floatVal);
    r.field("reflectivity", p.reflectivity);
}

void readLinesFourToNine(RecordReader& r, PartRecord& p) {
    r.flagField("alpha", p.alpha);
    r.flagField("hide", p.hide);
    r.flagField("useColl", p.useColl);
    r.flagField("distanceCull", p.distanceCull);
    r.field("offset", p.offset);
    // centreOffset, defCentreOffset, defMass, inertia and defInertia have no keyword in the text;
    // the names passed for them only label errors. Their place alone tells them apart, so
    // exchanging two of these reads would load wrong values without a refusal.
    r.number(p.centreOffset, "centreOffset");
    r.number(p.defCentreOffset, "defCentreOffset");
    r.field("mass", p.mass);
    r.number(p.defMass, "defMass");
    r.number(p.inertia, "inertia");
    r.number(p.defInertia, "defInertia");
}

}  // namespace

// The reading functions do not apply this, so a record with mass 0 decodes without an error and
// the caller has to ask. defMass and defInertia are not looked at, and a NaN in a tested value
// makes the result false.
bool hasPositiveMass(const PartRecord& record) {
    return record.mass > 0.0f && record.inertia.x > 0.0f && record.inertia.y > 0.0f && record.inertia.z > 0.0f;
}

namespace {

void readLinesTenToTwelve(RecordReader& r, PartRecord& p) {
    r.flag(p.passive, "passive");
    r.keyword("inputs");
    r.integer(p.inputCount, "the input count", 0, kMaxPartInputs);
    // The count is limited to 4, the size of `inputs`, so the index stays inside it; ok() ends the
    // loop after the first bad pair. Entries past the count keep what the caller's record held:
    // with a count of 2, entries 2 and 3 are untouched.
    for (std::int32_t i = 0; r.ok() && i < p.inputCount; ++i) {
        PartInput& input = p.inputs[static_cast<std::size_t>(i)];
        r.integer(input.channel, "an input channel", 0, kControlChannelCount - 1);
        r.integer(input.weight, "an input weight");
    }
    // -1 is the value of a new record. The upper limit, 49, is that of the largest craft and not
    // this model's part count, so a user of the index has to compare it with the parts really
    // loaded. The same holds for parentIndex.
    r.integer(p.mirrorIndex, "mirrorIndex", -1, kMaxCraftParts - 1);
    r.integer(p.recordSpare, "the value after mirrorIndex");
}

// Items of one line, one space between them.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out(out) {}

    LineWriter& operator<<(std::string_view text) {
        separate();
        out.append(text);
        return *this;
    }
    // Literals are text, not flags.
    LineWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    LineWriter& operator<<(const std::string& text) { return *this << std::string_view(text); }
    LineWriter& operator<<(float v) { return put(v); }
    LineWriter& operator<<(std::int32_t v) { return put(v); }
    // std::to_chars does not take a bool, hence the 1 or 0. A flag read as 7 is therefore written
    // back as 1.
    LineWriter& operator<<(bool v) { return put(static_cast<std::int32_t>(v ? 1 : 0)); }
    LineWriter& operator<<(d3dx::Vector3 v) { return *this << v.x << v.y << v.z; }

    void end(bool trailingSpace = false) {
        if (trailingSpace) out.push_back(' ');
        out.push_back('\n');
        started = false;
    }

private:
    // Floats and integers share this: to_chars gives text that does not depend on the locale, and
    // the text overload adds the space, so separate() is not called here.
    template <typename T>
    LineWriter& put(T v) {
        std::array<char, 64> buffer{};
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
        return *this << std::string_view(buffer.data(), ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
    }
    void separate() {
        if (started) out.push_back(' ');
        started = true;
    }

    std::string& out;
    bool started = false;
};

}  // namespace

// Leaves the reader at the part's name, where readPartRecordText begins. The kind is not stored in
// PartRecord, so the caller has to keep it and hand it to writePartRecordText.
bool readPartHeader(sys::TokenReader& in, std::int32_t& kind, std::string& error) {
    RecordReader r(in, error);
    std::int32_t k = 0;
    r.keyword("myType");
    r.integer(k, "the part kind", kMinModelPartKind, kMaxModelPartKind);
    if (!r.ok()) return false;
    kind = k;
    return true;
}

bool readPartRecordText(sys::TokenReader& in, PartRecord& record, std::string& error) {
    RecordReader r(in, error);
    PartRecord p = record;
    r.name(p.name, "name");
    r.integer(p.parentIndex, "parentIndex", 0, kMaxCraftParts - 1);
    r.integer(p.partCode, "the part code");
    r.integer(p.subCode, "the sub code");
    r.name(p.soundName, "sound name");
    readLineTwo(r, p);
    readLineThree(r, p);
    readLinesFourToNine(r, p);
    readLinesTenToTwelve(r, p);
    // One check at the end is enough, because after a failure the helpers run through without
    // reading further.
    if (!r.ok()) return false;
    record = std::move(p);
    return true;
}

void writePartRecordText(std::string& out, std::int32_t kind, const PartRecord& p) {
    LineWriter w(out);
    w << "myType" << kind << p.name << p.parentIndex << p.partCode << p.subCode << p.soundName;
    w.end();
    w << "inc" << p.inc << "di" << p.di << "sweep" << p.sweep << "density" << p.density << "densityDist"
      << p.densityDist << "dinc" << p.dinc << "ddi" << p.ddi << "ddensity" << p.ddensity << "ddensityDist"
      << p.ddensityDist;
    w.end();
    w << "area" << p.area << "linDamp" << p.linDamp << "angDamp" << p.angDamp << "maxForce" << p.maxForce
      << "maxTorque" << p.maxTorque << "darea" << p.darea << "dlinDamp" << p.dlinDamp << "dangDamp" << p.dangDamp
      << "dmaxForce" << p.dmaxForce << "dmaxTorque" << p.dmaxTorque << "liftCo" << p.liftCo << "dragCo" << p.dragCo
      << "defLiftCo" << p.defLiftCo << "defDragCo" << p.defDragCo << "maxDragCo" << p.maxDragCo << "defMaxDragCo"
      << p.defMaxDragCo << "material" << p.material << "engEffect" << p.engEffect << "defEngEffect"
      << p.defEngEffect << "surfaceVolume" << p.surfaceVolume << "floatVal" << p.floatVal << "reflectivity"
      << p.reflectivity;
    w.end();
    w << "alpha" << p.alpha << "hide" << p.hide << "useColl" << p.useColl << "distanceCull" << p.distanceCull;
    w.end();
    w << "offset" << p.offset;
    w.end();
    w << p.centreOffset;
    w.end();
    w << p.defCentreOffset;
    w.end();
    w << "mass" << p.mass << p.defMass << p.inertia;
    w.end();
    w << p.defInertia;
    w.end();
    w << p.passive;
    w.end();
    w << "inputs" << p.inputCount;
    // The second condition keeps the index within the array whatever inputCount holds.
    for (std::int32_t i = 0; i < p.inputCount && i < kMaxPartInputs; ++i) {
        w << p.inputs[static_cast<std::size_t>(i)].channel << p.inputs[static_cast<std::size_t>(i)].weight;
    }
    // Two inputs, channel 0 with weight 1 and channel 3 with weight -1, give "inputs 2 0 1 3 -1 "
    // with a space at the end. That space counts in the model file's byte length, on which the
    // value in err.dat depends.
    w.end(true);
    w << p.mirrorIndex << p.recordSpare;
    w.end();
}

}  // namespace flight

/*
 * Turns the text of a joint record into a JointRecord and back. Reading goes through a helper that
 * remembers its first failure and ignores later reads, so the fields follow one another without a
 * check after each, and one test at the end decides whether the filled copy replaces the caller's
 * record. Writing sends the fields through a helper that puts a space after each item. Both
 * sequences must keep the same keywords and order, except that the writer begins with the joint
 * type, which must be consumed before the reader starts.
 */
#include "flight/parts/part_joint_record.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "flight/body/part_record.h"
#include "flight/pilot/control_block.h"

namespace flight {
namespace {

// Reads the record into a copy; the first failure is kept and every later read refused.
class JointReader {
public:
    JointReader(sys::TokenReader& in, std::string& error) : in(in), error(error) {}

    [[nodiscard]] bool ok() const { return good; }

    void keyword(std::string_view expected) {
        if (!good) return;
        std::string w;
        if (!in.word(w)) {
            fail("joint record ends before \"" + std::string(expected) + "\"");
        } else if (w != expected) {
            fail("joint record has \"" + w + "\" where \"" + std::string(expected) + "\" belongs");
        }
    }

    void number(float& out, std::string_view what) {
        if (!good) return;
        float v = 0.0f;
        if (!in.value(v)) {
            fail("joint record has no number for " + std::string(what));
        } else if (!std::isfinite(v)) {
            fail("joint record has a value for " + std::string(what) + " that is not finite");
        } else {
            out = v;
        }
    }

    void number(d3dx::Vector3& out, std::string_view what) {
        // If y fails after x was read, the target is left half changed. That does no harm, because
        // the target is a field of the copy that is then dropped.
        number(out.x, what);
        number(out.y, what);
        number(out.z, what);
    }

    void integer(std::int32_t& out, std::string_view what, std::int64_t low = INT32_MIN,
                 std::int64_t high = INT32_MAX) {
        if (!good) return;
        std::int64_t v = 0;
        // Read as 64 bits so that 3000000000 is refused by the range test and not wrapped by the
        // cast. Both bounds are inclusive.
        if (!in.value(v)) {
            fail("joint record has no integer for " + std::string(what));
        } else if (v < low || v > high) {
            fail("joint record has " + std::to_string(v) + " for " + std::string(what) + ", outside " +
                 std::to_string(low) + ".." + std::to_string(high));
        } else {
            out = static_cast<std::int32_t>(v);
        }
    }

    void flag(bool& out, std::string_view what) {
        // Any nonzero integer counts as true, though the writer puts only 0 or 1. After a failure
        // the target keeps its value.
        std::int32_t v = 0;
        integer(v, what);
        if (good) out = v != 0;
    }

    template <typename T>
    void field(std::string_view key, T& out) {
        // The key serves as the expected word and as the name in an error message. The type of the
        // target picks the reading of one number or three.
        keyword(key);
        number(out, key);
    }

    void fail(std::string why) {
        // Keeps the first reason, which names the place where the text really went wrong.
        if (!good) return;
        good = false;
        error = std::move(why);
    }

private:
    sys::TokenReader& in;
    std::string& error;
    bool good = true;
};

void readInputs(JointReader& r, JointRecord& j) {
    std::int32_t count = 0;
    r.keyword("inputs");
    // The count has no upper limit of its own. The loop stops at the first failed read, so a huge
    // count goes no further than the text does.
    r.integer(count, "the input count", 0);
    // Inputs past the fourth have no room; they are read so that the record goes on
    // where its writer meant, and dropped.
    for (std::int32_t i = 0; r.ok() && i < count; ++i) {
        JointInput input;
        r.integer(input.channel, "an input channel", 0, kControlChannelCount - 1);
        r.integer(input.weight, "an input weight");
        // Dropped inputs are checked like the others, so a bad channel in the sixth still refuses
        // the record.
        if (i < kMaxJointInputs) j.inputs[static_cast<std::size_t>(i)] = input;
    }
    // A count of 6 is kept as 4. With a count of 1, the other slots hold what the caller's record
    // had in them.
    j.inputCount = count < kMaxJointInputs ? count : kMaxJointInputs;
}

// Items of one line, each followed by one space.
class LineWriter {
public:
    explicit LineWriter(std::string& out) : out(out) {}

    LineWriter& operator<<(std::string_view text) {
        out.append(text);
        out.push_back(' ');
        return *this;
    }
    // Without this overload a string literal would go to the bool one, since pointer to bool is a
    // standard conversion and beats the one to string_view, and each keyword would come out as 1.
    LineWriter& operator<<(const char* text) { return *this << std::string_view(text); }
    LineWriter& operator<<(float v) { return put(v); }
    LineWriter& operator<<(std::int32_t v) { return put(v); }
    LineWriter& operator<<(bool v) { return put(static_cast<std::int32_t>(v ? 1 : 0)); }
    LineWriter& operator<<(d3dx::Vector3 v) { return *this << v.x << v.y << v.z; }

    void end() { out.push_back('\n'); }

private:
    template <typename T>
    LineWriter& put(T v) {
        // to_chars gives the shortest text that reads back as the same float and does not depend
        // on the locale. It writes no terminating null, hence the explicit length below.
        std::array<char, 64> buffer{};
        const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
        return *this << std::string_view(buffer.data(),
                                         ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
    }

    std::string& out;
};

}  // namespace

bool readJointRecordText(sys::TokenReader& in, JointRecord& record, std::string& error) {
    JointReader r(in, error);
    JointRecord j = record;
    r.keyword("bi1");
    r.integer(j.bi1, "bi1", 0, kMaxCraftParts - 1);
    r.keyword("bi2");
    // The root part hangs on nothing.
    r.integer(j.bi2, "bi2", 1, kMaxCraftParts - 1);
    if (r.ok() && j.bi1 == j.bi2) {
        r.fail("joint record joins part " + std::to_string(j.bi1) + " to itself");
    }
    r.field("anchor", j.anchor);
    r.field("axis1", j.axis1);
    r.field("axis2", j.axis2);
    r.field("maxAngle", j.maxAngle);
    r.field("targetVel", j.targetVel);
    r.field("fMax", j.fMax);
    r.field("fudgeFactor", j.fudgeFactor);
    readInputs(r, j);
    // From here to the end only "gear" has a keyword. The other values are told apart by position
    // alone, so their order must match the writer's last two lines.
    r.number(j.springRate, "springRate");
    r.number(j.springRate2, "springRate2");
    r.flag(j.springOn, "springOn");
    r.keyword("gear");
    r.flag(j.gear, "gear");
    r.number(j.gearSpeed, "gearSpeed");
    r.number(j.retractDelay, "retractDelay");
    r.number(j.extendDelay, "extendDelay");
    r.flag(j.anchorFromPart, "anchorFromPart");
    r.flag(j.hideWhenRetracted, "hideWhenRetracted");
    if (!r.ok()) return false;
    // The only write to the caller's record, made once every field has been accepted.
    record = j;
    return true;
}

void writeJointRecordText(std::string& out, std::int32_t jointType, const JointRecord& j) {
    LineWriter w(out);
    w << jointType;
    w.end();
    w << "bi1" << j.bi1 << "bi2" << j.bi2;
    w.end();
    w << "anchor" << j.anchor;
    w.end();
    w << "axis1" << j.axis1;
    w.end();
    w << "axis2" << j.axis2;
    w.end();
    w << "maxAngle" << j.maxAngle << "targetVel" << j.targetVel << "fMax" << j.fMax << "fudgeFactor" << j.fudgeFactor;
    w.end();
    // Keeps the loop inside the inputs array and the written count equal to the pairs that follow:
    // -1 is written as 0 and 9 as 4.
    const std::int32_t count = j.inputCount < 0 ? 0 : (j.inputCount > kMaxJointInputs ? kMaxJointInputs : j.inputCount);
    w << "inputs" << count;
    for (std::int32_t i = 0; i < count; ++i) {
        w << j.inputs[static_cast<std::size_t>(i)].channel << j.inputs[static_cast<std::size_t>(i)].weight;
    }
    w.end();
    // Rates of 1 and 1 with the spring off come out as "1 1 0".
    w << j.springRate << j.springRate2 << j.springOn;
    w.end();
    w << "gear" << j.gear << j.gearSpeed << j.retractDelay << j.extendDelay << j.anchorFromPart << j.hideWhenRetracted;
    w.end();
}

}  // namespace flight

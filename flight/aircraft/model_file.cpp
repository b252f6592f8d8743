/*
 * Translates a craft's header values, joint types and mount file between text and structs, and
 * writes the control section. Readers pull words from a TokenReader into local values through a
 * ModelReader, which latches the first failure, so the caller's object is assigned only once every
 * value has passed. Writers append to a string through a LineWriter that spaces the items of a
 * line. Each reader's order of calls is the file format and has to match its writer, except that
 * writeModelHeader puts out the header word while readModelHeader expects it already consumed.
 */
#include "flight/aircraft/model_file.h"

#include <charconv>
#include <cmath>

#include "flight/body/part_record.h"

namespace flight {
namespace {

// Reads a model file's values; the first failure is kept and every later read refused.
class ModelReader {
public:
    // The name is copied because readMountFile passes a temporary string; the token reader and the
    // error text are held by reference and must outlive this object.
    ModelReader(sys::TokenReader& in, std::string& error, std::string_view file)
        : in(in), error(error), file(file) {}

    [[nodiscard]] bool ok() const { return good; }

    void keyword(std::string_view expected) {
        if (!good) return;
        std::string w;
        if (!in.word(w)) {
            fail("ends before \"" + std::string(expected) + "\"");
        } else if (w != expected) {
            fail("has \"" + w + "\" where \"" + std::string(expected) + "\" belongs");
        }
    }
    void number(float& out, std::string_view what) {
        if (!good) return;
        float v = 0.0f;
        if (!in.value(v)) {
            fail("has no number for " + std::string(what));
        } else if (!std::isfinite(v)) {
            fail("has a value for " + std::string(what) + " that is not finite");
        } else {
            out = v;
        }
    }
    void number(d3dx::Vector3& out, std::string_view what) {
        number(out.x, what);
        number(out.y, what);
        number(out.z, what);
    }
    // Reads 64 bits and compares before narrowing, so 3000000000 is refused as outside
    // -2147483648..2147483647 rather than wrapped. The bounds are inclusive and must themselves
    // fit 32 bits, or the cast could change the value.
    void integer(std::int32_t& out, std::string_view what, std::int64_t low = INT32_MIN, std::int64_t high = INT32_MAX) {
        if (!good) return;
        std::int64_t v = 0;
        if (!in.value(v)) {
            fail("has no integer for " + std::string(what));
        } else if (v < low || v > high) {
            fail("has " + std::to_string(v) + " for " + std::string(what) + ", outside " + std::to_string(low) + ".." +
                 std::to_string(high));
        } else {
            out = static_cast<std::int32_t>(v);
        }
    }

private:
    // Has no check of its own for an earlier failure: each read returns before reaching it once
    // `good` is false. A new read has to do the same, or it would overwrite the first reason.
    void fail(const std::string& why) {
        good = false;
        error = file + " " + why;
    }

    sys::TokenReader& in;
    std::string& error;
    std::string file;
    bool good = true;
};

class LineWriter {
public:
    explicit LineWriter(std::string& out) : out(out) {}
    LineWriter& operator<<(std::string_view word) {
        separate();
        out += word;
        return *this;
    }
    LineWriter& operator<<(std::int32_t value) { return *this << std::string_view(std::to_string(value)); }
    LineWriter& operator<<(float value) {
        separate();
        appendFloat(out, value);
        return *this;
    }
    LineWriter& operator<<(d3dx::Vector3 v) { return *this << v.x << v.y << v.z; }
    void end() {
        out += '\n';
        started = false;
    }

private:
    void separate() {
        if (started) out += ' ';
        started = true;
    }
    std::string& out;
    bool started = false;
};

}  // namespace

// std::to_chars ignores the locale, so the decimal sign is a point whatever the system settings,
// and 1e-5f comes out as 1e-05. Should the conversion fail, nothing is appended.
void appendFloat(std::string& out, float value) {
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), ec == std::errc() ? static_cast<std::size_t>(end - buffer.data()) : 0);
}

bool readModelHeader(sys::TokenReader& in, ModelHeader& header, std::int32_t& partCount, std::string& error) {
    ModelReader r(in, error, "model file");
    ModelHeader h;
    std::int32_t startList = 0;
    std::int32_t count = 0;
    r.integer(h.craftKind, "the craft kind");
    r.integer(h.headerValue, "the second header value");
    r.integer(h.category, "the category");
    r.keyword(kStartListWord);
    r.integer(startList, "the start-list flag");
    r.number(h.yawDamping, "the yaw damping");
    r.number(h.secondDamping, "the second damping value");
    r.keyword(kModelPairsWord);
    // Needs no ok() check: after a failure the remaining reads return without touching the input.
    for (auto& pair : h.pairs) {
        r.number(pair[0], "a model pair");
        r.number(pair[1], "a model pair");
    }
    r.integer(count, "the part count", 1, kMaxCraftParts);
    if (!r.ok()) return false;
    h.startList = startList != 0;
    header = h;
    partCount = count;
    return true;
}

bool readJointType(sys::TokenReader& in, std::int32_t& type, std::string& error) {
    ModelReader r(in, error, "model file");
    std::int32_t t = 0;
    r.keyword(kJointTypeWord);
    r.integer(t, "the joint type");
    if (!r.ok()) return false;
    type = t;
    return true;
}

bool readMountFile(sys::TokenReader& in, MountFile& mounts, std::string& error) {
    ModelReader r(in, error, std::string(kMountFileName));
    MountFile m;
    std::int32_t count = 0;
    r.integer(count, "the mount count", 0, kMaxModelMountPoints);
    // A point whose read failed is still pushed, but `m` is then discarded. With 17 as the first
    // value the loop does not run and the error is "mounts.mtp has 17 for the mount count, outside
    // 0..16".
    for (std::int32_t i = 0; r.ok() && i < count; ++i) {
        d3dx::Vector3 point{};
        r.number(point, "a mount point");
        m.mountPoints.push_back(point);
    }
    r.integer(count, "the gun count", 0, kMaxModelGuns);
    // If the gun count is refused, `count` still holds the mount count; ok() is what keeps this
    // loop from running on it.
    for (std::int32_t i = 0; r.ok() && i < count; ++i) {
        MountFile::Gun gun;
        r.number(gun.position, "a gun position");
        r.number(gun.direction, "a gun direction");
        m.guns.push_back(gun);
    }
    r.number(m.viewPoint, "the view point");
    if (!r.ok()) return false;
    mounts = std::move(m);
    return true;
}

void writeModelHeader(std::string& out, const ModelHeader& h, std::int32_t partCount) {
    LineWriter w(out);
    w << kModelHeaderWord;
    w.end();
    w << h.craftKind << h.headerValue << h.category;
    w.end();
    w << kStartListWord << static_cast<std::int32_t>(h.startList ? 1 : 0);
    w.end();
    w << h.yawDamping << h.secondDamping;
    w.end();
    w << kModelPairsWord;
    for (const auto& pair : h.pairs) w << pair[0] << pair[1];
    w.end();
    w << partCount;
    w.end();
}

void writeJointType(std::string& out, std::int32_t type) {
    LineWriter w(out);
    w << kJointTypeWord << type;
    w.end();
}

void writeControlSection(std::string& out, const ControlBlock& block) {
    LineWriter w(out);
    w << "channels";
    w.end();
    for (const ControlChannel& ch : block.channels) {
        w << ch.firstSpare << static_cast<std::int32_t>(ch.spareFlag ? 1 : 0) << ch.secondSpare << ch.multiplier
          << static_cast<std::int32_t>(ch.expo ? 1 : 0) << ch.trim;
        w.end();
    }
    const ControlSpares& s = block.spares;
    // Index 1 goes out before index 0 for both pairs here, unlike in the two lines below. The
    // order is part of the text and cannot be tidied without changing readControlSection too.
    w << "limits" << s.floats[1] << s.floats[0] << s.integers[1] << s.integers[0];
    w.end();
    w << "negatives" << s.negativeIntegers[0] << s.negativeIntegers[1];
    w.end();
    w << "units" << s.unitFloats[0] << s.unitFloats[1];
    w.end();
    w << "rate" << block.outputRatePerS;
    w.end();
}

void writeMountFile(std::string& out, const MountFile& mounts) {
    LineWriter w(out);
    // The count has to come first, since readMountFile uses it to know how many points to take.
    // That function refuses more than 16 points or 5 guns, a limit this writer leaves to its
    // caller.
    w << static_cast<std::int32_t>(mounts.mountPoints.size());
    w.end();
    for (const d3dx::Vector3& p : mounts.mountPoints) {
        w << p;
        w.end();
    }
    w << static_cast<std::int32_t>(mounts.guns.size());
    w.end();
    for (const MountFile::Gun& g : mounts.guns) {
        w << g.position << g.direction;
        w.end();
    }
    w << mounts.viewPoint;
    w.end();
}

}  // namespace flight

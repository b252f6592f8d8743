/*
 * Reads single values for the header and keeps the first failure for good. Once `failed` is set,
 * later calls return false without touching the token reader, so a caller can chain calls and the
 * message still names the first bad value. Outputs are written only on success.
 */
#include "world/landscape/scene_value_reader.h"

#include <cmath>

namespace world {

// Returns false in every case, so callers can return its result directly.
bool SceneValueReader::fail(const char* what, const char* reason) {
    if (!failed) {
        error = std::string("scene file: ") + what + " " + reason;
        failed = true;
    }
    return false;
}

bool SceneValueReader::check(bool holds, const char* what, const char* reason) {
    if (failed) return false;
    return holds || fail(what, reason);
}

bool SceneValueReader::keyword(const char* what) {
    if (failed) return false;
    // The skipped word is not compared with `what`, which only names it in the message.
    return in.skip() || fail(what, "is missing: the file ends before it");
}

bool SceneValueReader::number(float& out, const char* what) {
    if (failed) return false;
    float value = 0.0f;
    if (!in.value(value)) return fail(what, "cannot be read as a number");
    // A value that was read can still be infinite or NaN; it is refused before it reaches `out`.
    if (!std::isfinite(value)) return fail(what, "is not a finite number");
    out = value;
    return true;
}

bool SceneValueReader::vector(d3dx::Vector3& out, const char* what) {
    d3dx::Vector3 v{};
    // `failed` needs no test of its own here: number makes it for each axis.
    if (!number(v.x, what) || !number(v.y, what) || !number(v.z, what)) return false;
    out = v;
    return true;
}

bool SceneValueReader::integer(std::int32_t& out, const char* what) {
    if (failed) return false;
    int value = 0;
    if (!in.value(value)) return fail(what, "cannot be read as an integer");
    out = value;
    return true;
}

bool SceneValueReader::count(std::int32_t& out, const char* what) {
    std::int32_t value = 0;
    if (!integer(value, what)) return false;
    // 0 passes and stands for an empty list.
    if (value < 0) return fail(what, "is a negative count");
    out = value;
    return true;
}

bool SceneValueReader::colour(std::uint32_t& out, const char* what) {
    if (failed) return false;
    std::uint32_t value = 0;
    if (!in.hex(value)) return fail(what, "cannot be read as a hexadecimal colour");
    out = value;
    return true;
}

bool SceneValueReader::word(std::string& out, const char* what) {
    if (failed) return false;
    std::string value;
    if (!in.word(value)) return fail(what, "is missing: the file ends before it");
    out = std::move(value);
    return true;
}

}  // namespace world

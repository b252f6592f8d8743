#pragma once
// The text of an aircraft's model folder apart from its parts and joints: the model
// file's header word, craft values and keywords, the control-channel section, the mount
// file "mounts.mtp", and the size check of "err.dat". The loader and the content
// generator both take the format from here, so the words a model file must hold and the
// size check's constant are fixed in one place. Decoding only: nothing here opens a file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/token_reader.h"
#include "flight/pilot/control_block.h"
#include "platform/d3dx/math.h"

namespace flight {

// The first word of every model file: the format and its version 4, compared exactly.
inline constexpr std::string_view kModelHeaderWord = "QXCRAFT4";
// "err.dat" holds the model file's length in bytes plus this.
inline constexpr std::int64_t kModelSizeCheckOffset = 7919;
inline constexpr std::string_view kSizeCheckFileName = "err.dat";
inline constexpr std::string_view kMountFileName = "mounts.mtp";
inline constexpr std::string_view kModelFileExtension = ".qxm";
// The words between the model file's values, compared with what the writer puts there.
inline constexpr std::string_view kStartListWord = "startList";
inline constexpr std::string_view kModelPairsWord = "modelPairs";
inline constexpr std::string_view kJointTypeWord = "joint";
inline constexpr int kModelPairCount = 8;
inline constexpr int kMaxModelMountPoints = 16;
inline constexpr int kMaxModelGuns = 5;

// The craft values at the head of a model file, after the header word.
struct ModelHeader {
    // 3: yaw damping and rotor discs; 1: the fuel use of propeller engines.
    std::int32_t craftKind = 1;
    std::int32_t headerValue = 0;
    // 1, 2 or 3: the start list and the selection list.
    std::int32_t category = 1;
    // Starts from the fourth start list.
    bool startList = false;
    float yawDamping = 1e-5f;
    float secondDamping = 1e-5f;
    std::array<std::array<float, 2>, kModelPairCount> pairs{};
};

// The mount file: mount points and guns in craft coordinates, and the onboard eye.
struct MountFile {
    std::vector<d3dx::Vector3> mountPoints;
    struct Gun {
        d3dx::Vector3 position{};
        d3dx::Vector3 direction{0.0f, 0.0f, 1.0f};
    };
    std::vector<Gun> guns;
    d3dx::Vector3 viewPoint{};
};

// What "err.dat" must hold for a model file of `modelBytes`.
[[nodiscard]] constexpr std::int64_t modelSizeCheck(std::uint64_t modelBytes) {
    return static_cast<std::int64_t>(modelBytes) + kModelSizeCheckOffset;
}

// The craft values after the header word, up to and including the part count. False,
// with `header` unchanged and the reason in `error`, when a value is missing, not finite,
// a keyword differs, or the part count lies outside 1..kMaxCraftParts.
[[nodiscard]] bool readModelHeader(sys::TokenReader& in, ModelHeader& header, std::int32_t& partCount,
                                   std::string& error);
// The word and joint type that follow a part record.
[[nodiscard]] bool readJointType(sys::TokenReader& in, std::int32_t& type, std::string& error);
// At most kMaxModelMountPoints mount points and kMaxModelGuns guns; refused whole when a
// count is out of range, a value is missing or not finite.
[[nodiscard]] bool readMountFile(sys::TokenReader& in, MountFile& mounts, std::string& error);

// The header word, the craft values and the part count, each item on its line.
void writeModelHeader(std::string& out, const ModelHeader& header, std::int32_t partCount);
void writeJointType(std::string& out, std::int32_t type);
// The section readControlSection reads back into the same block.
void writeControlSection(std::string& out, const ControlBlock& block);
void writeMountFile(std::string& out, const MountFile& mounts);
// Floats in the shortest form that reads back as the same float.
void appendFloat(std::string& out, float value);

}  // namespace flight

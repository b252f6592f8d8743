#pragma once
// The part record: the per-part text block of an aircraft model file, twelve lines read
// word by word in a fixed order. Keywords must be the ones the writer puts there; a
// record that ends early, holds a word that is not a number where one belongs, a value
// that is not finite, an index outside its craft, more inputs than a part has, or a name
// that is too long or leaves its folder is refused whole, with the reason. Whether its
// mass suits a body is the part's to judge (hasPositiveMass). Decoding only: nothing
// here opens a file, makes a body or loads a mesh.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sys/token_reader.h"
#include "platform/d3dx/math.h"

namespace flight {

// A craft has at most this many parts; part and parent indices lie below it.
inline constexpr int kMaxCraftParts = 50;
inline constexpr int kMaxPartInputs = 4;
inline constexpr std::size_t kMaxPartNameLength = 63;
// Part kinds a model file may hold.
inline constexpr int kMinModelPartKind = 1;
inline constexpr int kMaxModelPartKind = 5;
// Contact materials.
inline constexpr std::int32_t kMaterialHard = 1;
inline constexpr std::int32_t kMaterialOrdinary = 2;
inline constexpr std::int32_t kMaterialWheel = 3;

inline constexpr std::string_view kNoSoundName = "noSound";

struct PartInput {
    std::int32_t channel = 0;  // control channel 0..7
    std::int32_t weight = 1;
};

// Every value of the record, with the values of a new part.
struct PartRecord {
    // Line 1 after "myType" and the kind.
    std::string name = "body";
    std::int32_t parentIndex = 0;
    std::int32_t partCode = 1;
    std::int32_t subCode = 0;
    std::string soundName = std::string(kNoSoundName);
    // Line 2; angles in radians.
    float inc = 0.0f;
    float di = 0.0f;
    float sweep = 0.0f;
    float density = 20.0f;
    float densityDist = 0.1f;
    float dinc = 0.0f;
    float ddi = 0.0f;
    float ddensity = 20.0f;
    float ddensityDist = 0.1f;
    // Line 3.
    float area = 1.0f;
    float linDamp = 0.5f;
    float angDamp = 0.5f;
    float maxForce = 4000.0f;
    float maxTorque = 4000.0f;
    float darea = 1.0f;
    float dlinDamp = 0.5f;
    float dangDamp = 0.5f;
    float dmaxForce = 4000.0f;
    float dmaxTorque = 4000.0f;
    float liftCo = 2.0f;
    float dragCo = 0.198f;
    float defLiftCo = 2.0f;
    float defDragCo = 0.198f;
    float maxDragCo = 1.0f;
    float defMaxDragCo = 1.0f;
    std::int32_t material = kMaterialOrdinary;
    float engEffect = 0.1f;
    float defEngEffect = 0.1f;
    float surfaceVolume = 0.0f;
    float floatVal = 20.0f;
    float reflectivity = 0.35f;
    // Line 4: flags, any non-zero integer meaning on.
    bool alpha = false;
    bool hide = false;
    bool useColl = false;
    bool distanceCull = false;
    // Lines 5 to 9.
    d3dx::Vector3 offset{};
    d3dx::Vector3 centreOffset{};
    d3dx::Vector3 defCentreOffset{};
    float mass = 1.0f;
    float defMass = 1.0f;
    d3dx::Vector3 inertia{0.1f, 0.1f, 0.1f};
    d3dx::Vector3 defInertia{};
    // Lines 10 to 12.
    bool passive = false;
    std::int32_t inputCount = 0;
    std::array<PartInput, kMaxPartInputs> inputs{};
    std::int32_t mirrorIndex = -1;
    std::int32_t recordSpare = 0;
};

// The record's mass and each inertia component are above 0: ODE can move a body by them
// as they stand.
[[nodiscard]] bool hasPositiveMass(const PartRecord& record);

// "myType" and the kind that open a record: refused unless the word is "myType" and the
// kind one a model file may hold.
[[nodiscard]] bool readPartHeader(sys::TokenReader& in, std::int32_t& kind, std::string& error);

// The record from its name on (after the header). On a refusal `record` is unchanged,
// `error` says why, and the reader stands somewhere inside the record.
[[nodiscard]] bool readPartRecordText(sys::TokenReader& in, PartRecord& record, std::string& error);

// All twelve lines, header included, each ended by a line end. Floats take the shortest
// form that reads back as the same float, so a written record reads back unchanged.
void writePartRecordText(std::string& out, std::int32_t kind, const PartRecord& record);

}  // namespace flight

#pragma once
// Everything about how one aircraft looks and sounds, made from its design: the part plan
// with its meshes and shapes, the painted skin, the thumbnail and the sounds its parts
// name, and the writer that puts them in a folder of their own.
//
// The folder holds, for every part, "<part>.x" (its resting mesh in its part frame) and
// "<part>.shp" (its collision shapes), for propellers and rotors also "<part>2.x" and
// "<part>2.shp" (the spinning disc); "<name>Skin.tga", the one texture all meshes name;
// "<name>Thumb.tga"; "info.txt"; the part sounds; and "plan.txt", the part plan written
// out for people. It holds no model file, no size check and no mount file: those come
// with the flight model, so the folder is no aircraft of its own.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/sound/sound_data.h"
#include "platform/d3dx/image.h"
#include "tools/aircraftgen/aircraft_design.h"
#include "tools/aircraftgen/airframe_builder.h"

namespace aircraftgen {

struct NamedSound {
    std::string fileName;
    sound::SoundData sound;
};

struct AircraftArt {
    Airframe airframe;
    d3dx::ArgbImage skin;
    d3dx::ArgbImage thumbnail;
    std::vector<NamedSound> sounds;
};

[[nodiscard]] AircraftArt makeAircraftArt(const AircraftDesign& design);

// "info.txt": the display name, the power-plant text, then the six ratings.
[[nodiscard]] std::string infoText(const AircraftInfo& info);
// The collision shape file of a part's shapes, in the shape reader's layout.
[[nodiscard]] std::string shapeFileText(const std::vector<ShapeSpec>& shapes, const meshgen::Primitive& mesh);
// The plan as text: category, guns, mounts, then one block per part.
[[nodiscard]] std::string planText(const AircraftPlan& plan);

// Writes the aircraft's files into `folder` (made when missing), each atomically; false
// with the reason when one cannot be written.
[[nodiscard]] bool writeAircraftArt(const std::filesystem::path& folder, const AircraftArt& art, std::string& error);

}  // namespace aircraftgen

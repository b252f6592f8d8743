/*
 * Turns one aircraft design into its look and sound, then writes the result as a folder of files.
 * makeAircraftArt builds the airframe first, since the skin is painted from the airframe and the
 * thumbnail is drawn from the plan with that skin. writeAircraftArt then walks the finished plan
 * and sends meshes, shapes, sounds, images and texts through small write helpers. Those helpers
 * share one error string: the first failure fills it, stops the run and leaves the files written
 * before it in place.
 */
#include "tools/aircraftgen/aircraft_art.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "engine/sound/wave_file.h"
#include "tools/aircraftgen/engine_sounds.h"
#include "tools/aircraftgen/skin_painter.h"
#include "tools/aircraftgen/thumbnail_renderer.h"
#include "tools/assets/asset_file.h"
#include "tools/assets/tga_writer.h"
#include "tools/meshgen/mesh_file.h"
#include "world/collision/collision_model.h"
#include "world/collision/shape_file.h"

namespace aircraftgen {
namespace {

using d3dx::Vector3;

// Empty content counts as a failure just like a failed write, so an encoder that yields no bytes
// ends in an error here and not in an empty file.
bool writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.empty() || !assets::writeFileAtomically(file, bytes)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Copies the text byte for byte, with no newline translation. An empty text is refused, because
// writeBytes rejects empty content.
bool writeText(const std::filesystem::path& file, const std::string& text, std::string& error) {
    return writeBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()), error);
}

// The painter's image and the TGA writer's image are separate types, so size and pixels are copied
// across before encoding.
bool writeTga(const std::filesystem::path& file, const d3dx::ArgbImage& image, std::string& error) {
    assets::ArgbImage tga(image.width, image.height);
    tga.pixels = image.pixels;
    return writeBytes(file, assets::encodeTga32(tga), error);
}

// Four decimals give a tenth of a millimetre for values in metres. snprintf keeps within the 96
// bytes and would cut a longer text short.
std::string vec(Vector3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
}

// Four significant digits, not four decimals: 0.3 stays "0.3", while an engine speed of 12000
// comes out as "1.2e+04".
std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(v));
    return text;
}

// The mesh goes first, and the && skips the shape file when the mesh cannot be written. The shape
// text needs the same mesh, as it also carries that mesh's bounds.
bool writePartFiles(const std::filesystem::path& folder, const std::string& name, const meshgen::Primitive& mesh,
                    const std::vector<ShapeSpec>& shapes, const d3dx::MeshMaterial& material, std::string& error) {
    return meshgen::writeMeshFile(folder / (name + ".x"), mesh, material, error) &&
           writeText(folder / (name + ".shp"), shapeFileText(shapes, mesh), error);
}

}  // namespace

AircraftArt makeAircraftArt(const AircraftDesign& design) {
    AircraftArt art;
    art.airframe = buildAirframe(design);
    art.skin = paintSkin(art.airframe);
    art.thumbnail = renderThumbnail(art.airframe.plan, art.skin);
    for (const std::string& file : art.airframe.plan.soundFiles) {
        if (file == kWindSoundFile) {
            art.sounds.push_back({file, windLoop()});
            continue;
        }
        // The names from engineSoundFile differ for the four kinds, so a file matches at most one
        // of them and gets one loop. A name that matches neither the wind nor an engine adds no
        // sound.
        for (const EngineKind kind : {EngineKind::Piston, EngineKind::Rotary, EngineKind::Jet, EngineKind::Turbine}) {
            if (file == engineSoundFile(kind)) art.sounds.push_back({file, engineLoop(kind)});
        }
    }
    return art;
}

std::string infoText(const AircraftInfo& info) {
    std::string text = info.displayName + "\n" + info.powerPlant + "\n";
    // A rating is followed by a space and the last one by a newline, so 3, 5, 4 gives the line "3
    // 5 4" with no trailing space.
    for (std::size_t i = 0; i < info.ratings.size(); ++i) {
        text += std::to_string(info.ratings[i]);
        text += i + 1 < info.ratings.size() ? " " : "\n";
    }
    return text;
}

// Builds a collision model in memory and lets the shape file writer print it. The model is given
// the bounds of the mesh's vertices, so mesh and shapes have to be in the same part frame.
std::string shapeFileText(const std::vector<ShapeSpec>& shapes, const meshgen::Primitive& mesh) {
    Box3 box;
    for (const d3dx::MeshVertex& v : mesh.vertices) box.add(v.position);
    world::CollisionModel model(world::MeshBounds::fromBox(box.minimum, box.maximum));
    for (const ShapeSpec& s : shapes) {
        if (s.sphere) {
            (void)model.addShape(std::make_unique<world::SphereShape>(s.centre, s.radiusM));
        } else {
            auto generic = std::make_unique<world::GenericShape>();
            generic->setCorners(s.corners);
            (void)model.addShape(std::move(generic));
        }
    }
    return world::writeShapeFile(model);
}

std::string planText(const AircraftPlan& plan) {
    std::ostringstream out;
    out << "aircraft " << plan.name << "\ncategory " << plan.category << "\ncraftKind " << plan.craftKind
        << "\nskin " << plan.skinFile << "\nthumbnail " << plan.thumbnailFile << "\nviewPoint " << vec(plan.viewPointM)
        << "\n";
    for (const Gun& g : plan.guns) out << "gun " << vec(g.muzzleM) << " direction " << vec(g.direction) << "\n";
    for (const Vector3& m : plan.mountPoints) out << "mount " << vec(m) << "\n";
    // The index printed here is the number that the parent and engine entries of other parts refer
    // to, so the parts must stay in plan order.
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        const PlanPart& p = plan.parts[i];
        out << "\npart " << i << " " << p.name << "\n  role " << roleName(p.role) << "\n  parent " << p.parent
            << "\n  offset " << vec(p.offset) << "\n  di " << num(p.diRad) << " inc " << num(p.incRad) << " sweep "
            << num(p.sweepRad) << "\n  axes side " << vec(p.sideAxis) << " up " << vec(p.upAxis) << " forward "
            << vec(p.forwardAxis) << "\n  size " << vec(p.sizeM) << "\n  mass " << num(p.suggestedMassKg)
            << "\n  material " << p.material << (p.hidden ? "\n  hidden" : "") << "\n  sound " << p.soundFile
            << "\n  triangles " << p.mesh.indices.size() / 3 << "\n";
        if (p.planform) {
            out << "  planform span " << num(p.planform->spanM) << " rootChord " << num(p.planform->rootChordM)
                << " tipChord " << num(p.planform->tipChordM) << "\n";
        }
        if (p.hinge) {
            out << "  hinge anchor " << vec(p.hinge->anchorM) << " axis " << vec(p.hinge->axis) << " maxAngle "
                << num(p.hinge->maxAngleDeg) << (p.hinge->retractingGear ? " gear" : "") << "\n  inputs";
            for (const ControlInput& c : p.hinge->inputs) out << " " << c.channel << ":" << c.weight;
            out << "\n";
        }
        if (p.rotor) {
            out << "  rotor axis " << vec(p.rotor->spinAxis) << " diameter " << num(p.rotor->diameterM) << " blades "
                << p.rotor->bladeCount << " engine " << p.rotor->drivingEngine << " spinning "
                << p.rotor->spinningMeshName << "\n";
            // Rotors carry a zero propeller diameter and get no such line. A 0.3 m propeller with
            // a pitch of 6 is written as "prop 11.81x6 in".
            if (p.rotor->propDiameterIn > 0.0f) {
                out << "  prop " << num(p.rotor->propDiameterIn) << "x" << num(p.rotor->propPitchIn) << " in\n";
            }
        }
        if (p.engine) {
            out << "  engine " << engineKindName(p.engine->kind) << " type " << p.engine->engineType << " hp "
                << num(p.engine->horsePower) << " rpm " << num(p.engine->rpm) << " exhaust " << vec(p.engine->exhaustM)
                << "\n";
        }
    }
    return out.str();
}

bool writeAircraftArt(const std::filesystem::path& folder, const AircraftArt& art, std::string& error) {
    std::error_code ec;
    // A folder that is already there is no error, so a second run writes over the files of the
    // first.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const AircraftPlan& plan = art.airframe.plan;
    for (const PlanPart& part : plan.parts) {
        if (!writePartFiles(folder, part.name, part.mesh, part.shapes, plan.material, error)) return false;
        // The spinning mesh takes its file name from the rotor record, so both must be present.
        // Parts without them have just the resting pair of files.
        if (part.spinningMesh && part.rotor &&
            !writePartFiles(folder, part.rotor->spinningMeshName, *part.spinningMesh, part.spinningShapes, plan.material,
                            error)) {
            return false;
        }
    }
    for (const NamedSound& s : art.sounds) {
        if (!writeBytes(folder / s.fileName, sound::encodeWave(s.sound), error)) return false;
    }
    // The chain stops at the first failure, which keeps that failure's message in error. The plan
    // text comes last, so it is written once the files it names have been.
    return writeTga(folder / plan.skinFile, art.skin, error) && writeTga(folder / plan.thumbnailFile, art.thumbnail, error) &&
           writeText(folder / "info.txt", infoText(plan.info), error) &&
           writeText(folder / "plan.txt", planText(plan), error);
}

}  // namespace aircraftgen

/*
 * Loads a level into the scene: textures, placements from two instance files, material types, an
 * optional checkpoint that rewrites the placements, the BSP world, the props, the world and decal
 * layers, and the lighting. The order matters. Ids are assigned while loading so that a checkpoint
 * can match its records to placements, and the checkpoint is applied before props are placed. The
 * world's bounds set centre before placeProps runs, because placedPosition subtracts it.
 * placedPosition and instanceRotation turn the base game's Z-up positions and quaternions into
 * this Y-up frame.
 */
#include "Game/World/level_world.h"

#include "Assets/bsp_world.h"
#include "Assets/strip_extension.h"
#include "Assets/txd_reader.h"
#include "Game/Saves/save_file.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>

namespace Game {

namespace {

// Parameter words a checkpoint leaves as the level file has them, per class.
bool keepsLevelWord(const std::string& className, size_t word) {
    // For example, a Light_Inst keeps words 1 and 6 to 12 from the level file and takes all its
    // other words from the save.
    if (className == "CameraData")
        return word == 1;
    if (className == "Light_Inst")
        return word == 1 || (word >= 6 && word <= 12);
    if (className == "Hunter_Inst")
        return word == 8;
    if (className == "Door_Inst")
        return word == 2;
    return false;
}

// A save record's parameter words: its raw bytes as little-endian 32-bit words (a partial tail is
// not a word).
std::vector<int32_t> parameterWords(const std::vector<uint8_t>& bytes) {
    // Ten bytes give two words. The bytes 01 00 00 80 give 0x80000001, a negative int.
    std::vector<int32_t> words(bytes.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const uint8_t* b = bytes.data() + i * 4;
        words[i] = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                        uint32_t(b[3]) << 24);
    }
    return words;
}

bool finite(const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The middle of the sectors' bounds; sectors with non-finite bounds do not count. Nothing when no
// sector counts.
std::optional<Math::Vector3> boundsCentre(const std::vector<Assets::BspSector>& sectors) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    // Starting at the extremes lets the first finite sector set both corners.
    std::array<float, 3> low{kHuge, kHuge, kHuge}, high{-kHuge, -kHuge, -kHuge};
    bool any = false;
    for (const Assets::BspSector& sector : sectors) {
        if (!finite(sector.boundsMin) || !finite(sector.boundsMax))
            continue;
        any = true;
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], sector.boundsMin[k]);
            high[k] = std::max(high[k], sector.boundsMax[k]);
        }
    }
    if (!any)
        return std::nullopt;
    return Math::Vector3{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
}

void printWorldSummary(const Assets::BspWorld& world) {
    std::cerr << "level: world rw=0x" << std::hex << world.version << std::dec
              << " leaves=" << world.sectorCount << " layoutOk=" << world.layoutMatches
              << " verts=" << world.vertexCount << " tris=" << world.triangleCount
              << " droppedTris=" << world.droppedTriangles << " materials=" << world.materials.size() << "\n";
}

void setLevelLighting(Renderer::Scene& scene, const Math::Vector3& ambient) {
    scene.lightingMode = Renderer::kLightingOriginal;
    scene.sunDirection = {-0.2f, -1.0f, -0.4f};
    scene.sunColour = {1.0f, 0.95f, 0.8f};
    scene.sunIntensity = 4.0f;
    scene.sunShadows = true;
    scene.ambientColour = {ambient.x, ambient.y, ambient.z, 1.0f};
    scene.shadeParams = {1.0f, 0.35f};
    scene.fogColour = {0.008f, 0.01f, 0.02f};
    scene.fogEnabled = false;
    scene.fogNear = 100.0f;
    scene.fogFar = 120.0f;
}

} // namespace

bool isPropInstanceType(const std::string& className) {
    return className == "Base_Inst" || className == "Door_Inst" || className == "Light_Inst";
}

Math::Matrix4 instanceRotation(float qx, float qy, float qz, float qw) {
    const float length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    Math::Matrix4 r;
    // The negated comparison also catches a NaN length; either way the default matrix comes back.
    if (!(length > 0.0f))
        return r;
    // The stored quaternion is in the base game's axes (Z up); this is the same turn with Y up.
    const float x = -qx / length, y = -qz / length, z = qy / length, w = qw / length;
    r.m = {1 - 2 * (y * y + z * z),
           2 * (x * y - z * w),
           2 * (x * z + y * w),
           0,
           2 * (x * y + z * w),
           1 - 2 * (x * x + z * z),
           2 * (y * z - x * w),
           0,
           2 * (x * z - y * w),
           2 * (y * z + x * w),
           1 - 2 * (x * x + y * y),
           0,
           0,
           0,
           0,
           1};
    return r;
}

bool isShadowTextureName(const std::string& name) {
    // The match is case-sensitive and may occur anywhere in the name.
    return Assets::stripExtension(name).find("shadow") != std::string::npos;
}

bool isHiddenTextureName(const std::string& name) {
    // rfind from position 0 is a starts-with test.
    return Assets::stripExtension(name).rfind("inv_", 0) == 0;
}

Math::Vector3 LevelWorld::placedPosition(const Assets::InstRecord& instance) const {
    const auto& p = instance.position;
    // The base game's (x, y, z) becomes (x, z, -y) before centring and scaling. For example, (10,
    // 5, 2) with a zero centre and scale 1 gives (10, 2, -5).
    return {(p[0] - centre.x) * scale, (p[2] - centre.y) * scale, (-p[1] - centre.z) * scale};
}

void LevelWorld::load(Renderer::Scene& scene, const std::string& levelDir,
                      const std::vector<SaveRecord>* checkpoint) {
    loadTextures(levelDir);
    loadInstances(levelDir);
    if (!surfaceMaterials.load(levelDir + "../GLOBAL/DATA/mat.bin")) {
        std::cerr << "level: no material types (levels/GLOBAL/DATA/mat.bin)\n";
        // Clearing the types means nothing partly read from a failed file is used.
        surfaceMaterials.types.clear();
    }
    if (checkpoint)
        applyCheckpoint(*checkpoint);

    // A level without a readable world still places its props at their own size.
    scale = 1.0f;
    auto world = Assets::readBspWorld(levelDir + "scene1.bsp");
    if (world) {
        if (auto middle = boundsCentre(world.value().sectors))
            centre = *middle;
        printWorldSummary(world.value());
    } else {
        std::cerr << "level: world load failed: " << world.error().message << "\n";
    }

    placeProps(scene, levelDir);
    if (world)
        buildLayerMeshes(scene, world.value(), 0);
    // The decal layer is optional; a missing scene2.bsp is passed over without a message.
    if (auto decals = Assets::readBspWorld(levelDir + "scene2.bsp"))
        buildLayerMeshes(scene, decals.value(), 1);
    setLevelLighting(scene, meanPrelight);
}

void LevelWorld::loadTextures(const std::string& levelDir) {
    // A missing or unreadable texture dictionary is reported and skipped, and the other is still
    // loaded.
    for (const char* name : {"pak/modelspc.txd", "pak/scene1pc.txd"}) {
        auto pictures = Assets::loadTxdForLevel(levelDir + name);
        if (!pictures) {
            std::cerr << "level: " << pictures.error().message << "\n";
            continue;
        }
        const size_t before = textures.entries.size();
        textures.add(std::move(pictures.value()));
        std::cerr << "level: " << name << " textures=" << textures.entries.size() - before << "\n";
    }
    textures.setLevelNames({"zt_plating2"});
}

void LevelWorld::loadInstances(const std::string& levelDir) {
    for (const char* name : {"entity.inst", "entity2.inst"}) {
        auto records = Assets::parseInst(levelDir + name);
        if (!records) {
            std::cerr << "level: " << name << ": " << records.error().message << "\n";
            continue;
        }
        for (Assets::InstRecord& record : records.value()) {
            // Ids run in read order across both files. A checkpoint's records are indexed by these
            // ids, so the file order decides which record goes with which placement.
            record.id = nextInstanceId++;
            instances.push_back(std::move(record));
        }
    }
}

void LevelWorld::applyCheckpoint(const std::vector<SaveRecord>& records) {
    std::vector<Assets::InstRecord> kept;
    kept.reserve(instances.size());
    for (Assets::InstRecord& instance : instances) {
        // Placements beyond the save's records keep their level values.
        if (instance.id < 0 || static_cast<size_t>(instance.id) >= records.size()) {
            kept.push_back(std::move(instance));
            continue;
        }
        const SaveRecord& record = records[static_cast<size_t>(instance.id)];
        // The placement is dropped when its record is "NUL" or names a different placement.
        if (record.name == "NUL" || record.subName != instance.name)
            continue; // no longer part of the level
        instance.position = {record.position.x, record.position.y, record.position.z};
        const auto& r = record.values;
        instance.rotation =
            r.size() >= 4 ? std::array<float, 4>{r[0], r[2], -r[1], r[3]} : std::array<float, 4>{0, 0, 0, 1};
        const std::vector<int32_t> words = parameterWords(record.bytes);
        // For example, a Door_Inst with three level words and five saved words takes words 0 and 1
        // from the save, keeps word 2, and appends words 3 and 4.
        for (size_t i = 0; i < words.size(); ++i) {
            if (i >= instance.params.size())
                instance.params.push_back(words[i]);
            else if (!keepsLevelWord(instance.className, i))
                instance.params[i] = words[i];
        }
        kept.push_back(std::move(instance));
    }
    instances = std::move(kept);
}

} // namespace Game

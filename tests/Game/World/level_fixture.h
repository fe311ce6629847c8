#pragma once

#include "Assets/instance_file.h"
#include "tests/support/rw_writer.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Small level files for the level world's tests.
namespace LevelFixture {

using namespace TestSupport::RwWriter;

inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int32_t word(float value) {
    return std::bit_cast<int32_t>(value);
}

// One clump whose root frame carries the model's name; each further atomic gets a child frame.
struct Atomic {
    std::string frameName; // empty: the atomic sits on the root frame
    GeometryDesc geometry;
};

inline Bytes model(const std::string& name, const std::vector<Atomic>& atomics) {
    ClumpDesc clumpDesc;
    clumpDesc.frames[0].nodeName = name;
    for (const Atomic& atomic : atomics) {
        int32_t frame = 0;
        if (!atomic.frameName.empty()) {
            FrameDesc child;
            child.parent = 0;
            child.nodeName = atomic.frameName;
            clumpDesc.frames.push_back(child);
            frame = static_cast<int32_t>(clumpDesc.frames.size() - 1);
        }
        clumpDesc.atomics.push_back({frame, static_cast<int32_t>(clumpDesc.geometries.size())});
        clumpDesc.geometries.push_back(atomic.geometry);
    }
    return clump(clumpDesc);
}

// The props of the tests: a 1 m crate (a hidden collision face besides), a 2.5 m prelit lamp with
// the damage atomics "lamp", "lamp_L0" and "lamp_L1", a door, a sliding gate and a model without
// triangles.
inline Bytes propModels() {
    GeometryDesc crate = uprightQuad(1, 1, "crate");
    crate.materials.push_back({{255, 255, 255, 255}, "INV_col.tga"});
    crate.materialEntries = {-1, -1};
    crate.triangles.push_back({0, 1, 3, 1});
    crate.materials[0].colour = {255, 128, 0, 255};
    GeometryDesc pole = uprightQuad(0.2f, 2.5f, "lamp");
    pole.flags |= 0x08;
    pole.prelit.assign(4, {100, 100, 100, 255});
    GeometryDesc hollow = uprightQuad(1, 1, "");
    hollow.triangles.clear();
    return join({model("crate", {{"", crate}}),
                 model("lamp", {{"", pole}, {"lamp_L0", pole}, {"lamp_L1", pole}}),
                 model("door", {{"", uprightQuad(1, 2, "")}}),
                 model("gate(sd)", {{"", uprightQuad(3, 1, "")}}), model("hollow", {{"", hollow}})});
}

inline Assets::InstRecord instance(const std::string& model, const std::string& name,
                                   const std::string& className, std::array<float, 3> position = {0, 0, 0},
                                   std::array<float, 4> rotation = {0, 0, 0, 1},
                                   std::vector<int32_t> params = {}) {
    Assets::InstRecord r;
    r.typeName = model;
    r.name = name;
    r.className = className;
    r.position = position;
    r.rotation = rotation;
    r.params = std::move(params);
    return r;
}

// Light words: spot type 1, 60 degrees, 12 m, colour (1, 0.8, 0.5), flag byte 1.
inline std::vector<int32_t> spotWords() {
    return {1, 60, 12, word(1.0f), word(0.8f), word(0.5f), 1};
}

} // namespace LevelFixture

/*
 * Turns DFF model files into DffClumps. readDff finds each CLUMP chunk and has Rw::readClump parse
 * it. buildClump then converts each distinct geometry once, names the atomics by rereading the raw
 * frame list, and builds bones from the clump's animation hierarchy and its first usable skin.
 * indexClumps separately maps names to clumps by searching the raw bytes. It picks the clump whose
 * start lies nearest before a match, and tries shorter forms of a name when no whole-word match
 * lands in a clump. ensureRwEngine must succeed before a file is read.
 */
#include "Assets/dff_reader.h"

#include "Assets/read_file.h"
#include "Assets/rw_engine.h"
#include "Rw/clump.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace Assets {

namespace {

// There are four groups of four floats: right, up, at and position. Each group's fourth value is
// 0, except 1 for position.
const RwMatrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

RwMatrix toRwMatrix(const Rw::Matrix& m) {
    return {m.right[0], m.right[1], m.right[2], 0, m.up[0],       m.up[1],       m.up[2],       0,
            m.at[0],    m.at[1],    m.at[2],    0, m.position[0], m.position[1], m.position[2], 1};
}

// Node name of a frame extension: the last node-name chunk that fits, cut at its first zero byte.
std::string frameName(const Rw::Chunk& extension) {
    std::string name;
    Rw::ChunkReader plugins(extension);
    Rw::Chunk plugin;
    while (plugins.next(plugin)) {
        if (plugin.type != Rw::kNodeName)
            continue;
        size_t len = 0;
        while (len < plugin.size && len < kMaxNodeNameBytes && plugin.data[len] != 0)
            ++len;
        name.assign(reinterpret_cast<const char*>(plugin.data), len);
    }
    return name;
}

// A frame list whose first child is a struct of more than 3 bytes: the struct and a reader placed
// behind it.
bool frameListStruct(const Rw::Chunk& list, Rw::Chunk& body, Rw::ChunkReader& rest) {
    // On success, rest is left just past the struct, ready to read the extension chunks that
    // follow it.
    rest = Rw::ChunkReader(list);
    return rest.next(body) && body.type == Rw::kStruct && body.size > 3;
}

// Names are positional by frame index. The list stops short when the extensions run out or a chunk
// that is not an extension appears.
std::vector<std::string> frameNames(Rw::ChunkReader& extensions, uint32_t frameCount) {
    std::vector<std::string> names;
    // Each name takes an extension chunk of at least a header.
    names.reserve(std::min<size_t>(frameCount, extensions.remaining() / Rw::kChunkHeaderSize));
    Rw::Chunk ext;
    for (uint32_t i = 0; i < frameCount && extensions.next(ext) && ext.type == Rw::kExtension; ++i)
        names.push_back(frameName(ext));
    return names;
}

// The named frames of a frame list, in model space through the parents listed before them, given the
// names read behind its struct. None for an empty list or a struct too short for its count.
std::vector<DffNamedFrame> namedFrames(const Rw::Chunk& body, const std::vector<std::string>& names) {
    // Each frame record is 56 bytes: twelve floats for the four rows, a parent index, and one word
    // that is skipped. The size check is done in 64 bits.
    const uint32_t count = Rw::loadU32(body.data);
    if (count == 0 || uint64_t(body.size) < 4 + 56 * uint64_t(count))
        return {};
    std::vector<Rw::Matrix> model(count);
    Rw::Cursor in(body.data + 4, body.size - 4);
    for (uint32_t i = 0; i < count; ++i) {
        Rw::Matrix local;
        for (auto* row : {&local.right, &local.up, &local.at, &local.position})
            *row = {in.f32(), in.f32(), in.f32()};
        uint32_t parent = in.u32();
        in.u32();
        // Only a parent listed earlier is applied. Any parent index not below i leaves the frame
        // in its local space. For example, frame 2 with parent 0 gets local multiplied by
        // model[0].
        model[i] = parent < i ? Rw::multiply(local, model[parent]) : local;
    }
    std::vector<DffNamedFrame> result;
    // frameNames stops at count, so names never outruns model. Frames with empty names are left
    // out.
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty())
            result.push_back({names[i], model[i].position});
    return result;
}

// One frame name per atomic chunk of a clump payload, in file order. With `named`, also the named
// frames of the first frame list, from the same reading of its names.
std::vector<std::string> frameAndAtomicNames(const uint8_t* payload, size_t size,
                                             std::vector<DffNamedFrame>* named) {
    std::vector<std::string> frames, result;
    bool firstList = true;
    Rw::ChunkReader children(payload, size);
    Rw::Chunk chunk;
    while (children.next(chunk)) {
        Rw::Chunk body;
        Rw::ChunkReader rest(nullptr, 0);
        // A later frame list replaces the names only when its count is nonzero. Each atomic
        // resolves against the most recent list seen before it in the file.
        if (chunk.type == Rw::kFrameList && frameListStruct(chunk, body, rest)) {
            const uint32_t count = Rw::loadU32(body.data);
            std::vector<std::string> names;
            if (count > 0)
                names = frameNames(rest, count);
            if (named && firstList)
                *named = namedFrames(body, names);
            firstList = false;
            if (count > 0)
                frames = std::move(names);
        } else if (chunk.type == Rw::kAtomic) {
            Rw::ChunkReader atomic(chunk);
            if (atomic.next(body) && body.type == Rw::kStruct && body.size > 3) {
                uint32_t frame = Rw::loadU32(body.data);
                // A frame index out of range gives an empty name, so each atomic with a struct
                // still yields exactly one entry.
                result.push_back(frame < frames.size() ? frames[frame] : std::string());
            }
        }
    }
    return result;
}

std::vector<DffBone> buildBones(Rw::Clump& clump, bool& localSpace) {
    std::vector<DffBone> bones;
    localSpace = false;
    const Rw::HAnimHierarchy* hierarchy = Rw::findHierarchy(clump);
    if (!hierarchy)
        return bones;
    localSpace = hierarchy->flags & Rw::kHAnimLocalSpaceMatrices;

    const Rw::Skin* skin = nullptr;
    for (const Rw::Atomic& atomic : clump.atomics) {
        if (atomic.geometry && atomic.geometry->skin && atomic.geometry->skin->boneCount > 0 &&
            !atomic.geometry->skin->inverseMatrices.empty()) {
            // The first skin that has bones and inverse matrices serves every bone.
            skin = &*atomic.geometry->skin;
            break;
        }
    }

    Rw::Matrix parent;
    std::vector<Rw::Matrix> stack;
    bones.reserve(hierarchy->nodes.size());
    for (size_t i = 0; i < hierarchy->nodes.size(); ++i) {
        const Rw::HAnimNode& node = hierarchy->nodes[i];
        DffBone bone;
        bone.nodeId = node.id;
        bone.nodeFlags = static_cast<int32_t>(node.flags);
        Rw::Matrix model;
        if (node.frame >= 0) {
            const Rw::Matrix& local = clump.frames[size_t(node.frame)].matrix;
            bone.localMatrix = toRwMatrix(local);
            model = Rw::multiply(local, parent);
        } else {
            bone.localMatrix = kIdentity;
        }
        bone.modelMatrix = toRwMatrix(model);
        // A push saves the current parent before this node becomes the parent. A later pop returns
        // to the saved one, or to a default matrix when nothing is saved.
        if (node.flags & Rw::kHAnimPush)
            stack.push_back(parent);
        parent = model;
        if (node.flags & Rw::kHAnimPop) {
            parent = stack.empty() ? Rw::Matrix{} : stack.back();
            if (!stack.empty())
                stack.pop_back();
        }
        bone.inverseBindMatrix = kIdentity;
        if (skin && i < skin->boneCount && i < skin->inverseMatrices.size()) {
            bone.inverseBindMatrix = skin->inverseMatrices[i];
            // The inverse bind matrix has its fourth components forced to 0, 0, 0, 1, matching
            // kIdentity's layout.
            bone.inverseBindMatrix[3] = bone.inverseBindMatrix[7] = bone.inverseBindMatrix[11] = 0;
            bone.inverseBindMatrix[15] = 1;
        }
        bones.push_back(bone);
    }
    return bones;
}

DffGeometry convertGeometry(const Rw::Geometry& g);

DffClump buildClump(Rw::Clump& clump, const uint8_t* payload, size_t size) {
    DffClump result;
    std::unordered_map<const Rw::Geometry*, std::shared_ptr<const DffGeometry>> converted;
    for (const Rw::Atomic& atomic : clump.atomics) {
        // Atomics that share a geometry pointer share one converted DffGeometry. A null geometry
        // maps to a single empty conversion.
        std::shared_ptr<const DffGeometry>& geometry = converted[atomic.geometry.get()];
        if (!geometry)
            geometry = convertAtomic(atomic).geometry;
        result.atomics.push_back({geometry, {}});
    }
    std::vector<std::string> names = frameAndAtomicNames(payload, size, &result.namedFrames);
    // Names are applied only when there is exactly one per atomic. The raw count covers atomic
    // chunks with structs, while result.atomics comes from the parser, and a mismatch leaves every
    // atomic unnamed.
    if (!names.empty() && names.size() == result.atomics.size())
        for (size_t i = 0; i < names.size(); ++i)
            result.atomics[i].name = std::move(names[i]);
    result.bones = buildBones(clump, result.localSpaceBones);
    return result;
}

bool isWordByte(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct ClumpRange {
    size_t begin, end;
};

// The winning clump of one search, or -1. Ranges are in file order and do not overlap.
int32_t searchClumps(const std::vector<uint8_t>& file, const std::vector<ClumpRange>& ranges,
                     const std::string& needle, bool wholeWord) {
    if (needle.empty() || ranges.empty())
        return -1;
    int32_t best = -1;
    size_t bestDistance = 0;
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto it = file.begin();
    while (true) {
        it = std::search(it, file.end(), searcher);
        if (it == file.end())
            break;
        const size_t at = size_t(it - file.begin());
        // Advancing by one byte means overlapping matches are also found.
        ++it;
        const size_t after = at + needle.size();
        // Only the byte after the match is checked. A word byte before it does not reject the
        // match.
        if (wholeWord && after < file.size() && isWordByte(file[after]))
            continue;
        // upper_bound finds the first range whose end lies past the match. Because the ranges are
        // ordered and disjoint, only that one can hold it, and a match before its begin fell in a
        // gap.
        auto range = std::upper_bound(ranges.begin(), ranges.end(), at,
                                      [](size_t offset, const ClumpRange& r) { return offset < r.end; });
        if (range == ranges.end() || at < range->begin)
            continue;
        const size_t distance = at - range->begin;
        // The match nearest its clump's start wins, and a tie keeps the earlier match. For
        // example, offset 130 in a clump starting at 100 (distance 30) loses to offset 205 in a
        // clump starting at 200 (distance 5).
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int32_t>(range - ranges.begin());
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

DffAtomic convertAtomic(const Rw::Atomic& atomic) {
    DffAtomic result;
    result.geometry = std::make_shared<const DffGeometry>(atomic.geometry ? convertGeometry(*atomic.geometry)
                                                                          : DffGeometry{});
    return result;
}

namespace {

DffGeometry convertGeometry(const Rw::Geometry& g) {
    DffGeometry out;
    const size_t n = size_t(g.vertexCount);
    out.vertices.resize(n);
    const Rw::MorphTarget* target = g.morphTargets.empty() ? nullptr : &g.morphTargets[0];
    // Each attribute is copied only when its array length equals the vertex count; otherwise the
    // vertex keeps DffVertex's defaults.
    const bool normals = (g.flags & Rw::kGeometryNormals) && target && target->normals.size() == n;
    const bool uvs = !g.texCoords.empty() && g.texCoords[0].size() == n;
    out.hasVertexColours = (g.flags & Rw::kGeometryPrelit) && g.prelit.size() == n && n > 0;
    for (size_t i = 0; i < n; ++i) {
        DffVertex& v = out.vertices[i];
        if (target && target->positions.size() == n) {
            v.px = target->positions[i][0];
            v.py = target->positions[i][1];
            v.pz = target->positions[i][2];
        }
        if (normals) {
            v.nx = target->normals[i][0];
            v.ny = target->normals[i][1];
            v.nz = target->normals[i][2];
        }
        if (uvs) {
            v.u = g.texCoords[0][i][0];
            v.v = g.texCoords[0][i][1];
        }
        if (out.hasVertexColours) {
            const auto& c = g.prelit[i];
            v.r = c[0] / 255.0f;
            v.g = c[1] / 255.0f;
            v.b = c[2] / 255.0f;
            v.a = c[3] / 255.0f;
        }
    }
    out.triangles.reserve(g.triangles.size());
    for (const Rw::Triangle& t : g.triangles) {
        // Triangles with a vertex out of range are dropped, and a material index out of range
        // becomes 0.
        if (t.vertices[0] >= n || t.vertices[1] >= n || t.vertices[2] >= n)
            continue;
        uint32_t material = t.material < g.materials.size() ? t.material : 0;
        out.triangles.push_back({t.vertices[0], t.vertices[1], t.vertices[2], material});
    }
    out.materials.reserve(g.materials.size());
    for (const std::optional<Rw::Material>& m : g.materials) {
        DffMaterial material;
        // An empty material slot still gets a default DffMaterial, so triangle material indices
        // stay aligned.
        if (m) {
            for (int k = 0; k < 4; ++k)
                material.colour[k] = m->colour[k] / 255.0f;
            material.texture = m->textureName;
        }
        out.materials.push_back(std::move(material));
    }
    if (g.skin && g.skin->boneCount > 0 && n > 0 && g.skin->indices.size() == n &&
        g.skin->weights.size() == n) {
        out.skinned = true;
        out.boneCount = static_cast<int32_t>(g.skin->boneCount);
        out.boneIndices.reserve(n);
        // The four 8-bit bone indices are packed first-in-lowest-byte, so {1,2,3,4} becomes
        // 0x04030201.
        for (const auto& idx : g.skin->indices)
            out.boneIndices.push_back(uint32_t(idx[0]) | uint32_t(idx[1]) << 8 | uint32_t(idx[2]) << 16 |
                                      uint32_t(idx[3]) << 24);
        out.boneWeights = g.skin->weights;
    }
    return out;
}

} // namespace

std::vector<std::string> atomicFrameNames(const uint8_t* payload, size_t size) {
    return frameAndAtomicNames(payload, size, nullptr);
}

DffResult readDff(const std::string& path, std::vector<uint8_t>* fileBytes) {
    if (!ensureRwEngine())
        return Engine::Status{4, "librw engine not started"};
    ReadResult file = readFile(path);
    if (!file)
        return Engine::Status{3, "failed to open dff " + path};
    const std::vector<uint8_t>& bytes = file.value();
    std::vector<DffClump> clumps;
    Rw::ChunkReader top(bytes.data(), bytes.size());
    Rw::Chunk chunk;
    // Reading stops at the first clump that readClump rejects, keeping the clumps before it.
    while (top.findClamped(Rw::kClump, chunk)) {
        std::optional<Rw::Clump> clump = Rw::readClump(chunk);
        if (!clump)
            break;
        clumps.push_back(buildClump(*clump, chunk.data, chunk.size));
    }
    // The file bytes are handed back only after parsing, for example for indexClumps.
    if (fileBytes)
        *fileBytes = std::move(file.value());
    return clumps;
}

std::unordered_map<std::string, int32_t> indexClumps(const std::vector<uint8_t>& file,
                                                     const std::vector<std::string>& names) {
    std::vector<ClumpRange> ranges;
    Rw::ChunkReader top(file.data(), file.size());
    Rw::Chunk chunk;
    // Only the leading run of CLUMP chunks gets ranges, and the first chunk of another type ends
    // the scan. Each range covers the header plus the payload.
    while (top.next(chunk) && chunk.type == Rw::kClump)
        ranges.push_back({chunk.offset, chunk.offset + Rw::kChunkHeaderSize + chunk.size});

    std::unordered_map<std::string, int32_t> index;
    for (const std::string& name : names) {
        // A repeated name keeps its first result.
        if (index.count(name))
            continue;
        int32_t found = searchClumps(file, ranges, name, true);
        // The cut drops everything from the last '(' onward, or keeps the whole name when there is
        // none. For example, "door_(2)" becomes "door_", and the third try searches for "door".
        std::string cut = name.substr(0, std::min(name.size(), name.rfind('(')));
        // The tries run in order: a whole-word search for the full name, then a plain search for
        // the cut, then the cut without its trailing underscore.
        if (found < 0)
            found = searchClumps(file, ranges, cut, false);
        if (found < 0 && cut.size() > 1 && cut.back() == '_')
            found = searchClumps(file, ranges, cut.substr(0, cut.size() - 1), false);
        if (found >= 0)
            index[name] = found;
    }
    return index;
}

} // namespace Assets

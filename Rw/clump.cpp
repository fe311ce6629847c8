/*
 * Decodes a clump chunk into frames, shared geometries and atomics, and answers tree questions
 * about the frames. readClump reads the frame list, then an optional geometry list, then the
 * atomics. Each atomic either embeds its own geometry or refers to one in the list by index. Frame
 * HAnim data and geometry skins are parsed only while the engine reports the matching plugin
 * registered. A count the bytes cannot back, or a child that fails to parse, makes the whole read
 * return nullopt; frameChildren turns parent indices into a child table that subtree and
 * findHierarchy walk depth-first.
 */
#include "Rw/clump.h"

#include "Rw/engine.h"

#include <algorithm>
#include <span>

namespace Rw {

namespace {

std::array<float, 3> readVector(Cursor& in) {
    return {in.f32(), in.f32(), in.f32()};
}

// Decoders of arrays whose bytes the caller has already checked are all there.
std::array<float, 3> vectorAt(const uint8_t* p) {
    return {loadF32(p), loadF32(p + 4), loadF32(p + 8)};
}

// Applies only the three axes of m, not its position: v = (0, 1, 0) gives m.up.
std::array<float, 3> combine(const std::array<float, 3>& v, const Matrix& m) {
    std::array<float, 3> out;
    for (int k = 0; k < 3; ++k)
        out[k] = v[0] * m.right[k] + v[1] * m.up[k] + v[2] * m.at[k];
    return out;
}

// Stops at the first zero byte or at the end of the content, so a string with no terminator is cut
// at the chunk end.
std::string stringContent(const Chunk& chunk) {
    size_t len = 0;
    while (len < chunk.size && chunk.data[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(chunk.data), len);
}

bool readHAnim(const Chunk& chunk, Frame& frame) {
    Cursor in(chunk);
    in.i32(); // plugin version
    frame.hAnimId = in.i32();
    int32_t nodeCount = in.i32();
    // A negative count or a short header refuses the chunk; a zero count still marks the frame as
    // carrying its id, with no hierarchy.
    if (!in.ok() || nodeCount < 0)
        return false;
    frame.hasHAnim = true;
    if (nodeCount == 0)
        return true;
    HAnimHierarchy hierarchy;
    hierarchy.flags = in.u32();
    hierarchy.keyFrameSize = in.i32();
    // Each node is three words, 12 bytes. The product is taken in 64 bits so a huge count cannot
    // wrap before resize allocates.
    if (!in.ok() || !in.has(uint64_t(nodeCount) * 12))
        return false;
    hierarchy.nodes.resize(size_t(nodeCount));
    for (HAnimNode& node : hierarchy.nodes) {
        node.id = in.i32();
        node.index = in.i32();
        node.flags = in.u32();
    }
    frame.hierarchy = std::move(hierarchy);
    return true;
}

std::optional<std::vector<Frame>> readFrameList(const Chunk& list) {
    ChunkReader children(list);
    Chunk body;
    if (!children.next(body) || body.type != kStruct)
        return std::nullopt;
    Cursor in(body);
    int32_t count = in.i32();
    // Each frame record is 56 bytes: four 12-byte vectors, then a parent word and a flags word.
    // Checking count * 56 up front bounds the allocation by the content size and lets the loop
    // read without further checks.
    if (!in.ok() || count < 0 || !in.has(uint64_t(count) * 56))
        return std::nullopt;
    std::vector<Frame> frames(static_cast<size_t>(count));
    for (Frame& f : frames) {
        f.matrix.right = readVector(in);
        f.matrix.up = readVector(in);
        f.matrix.at = readVector(in);
        f.matrix.position = readVector(in);
        f.parent = in.i32();
        in.u32(); // matrix flags
    }
    // One extension per frame, in frame order; frames past the last one carry no plugin data.
    for (Frame& f : frames) {
        Chunk ext;
        // Extensions must follow the struct back to back; the first child that is missing or of
        // another type ends the loop.
        if (!children.next(ext) || ext.type != kExtension)
            break;
        ChunkReader plugins(ext);
        Chunk plugin;
        // HAnim chunks are passed over unless the plugin is registered; one that fails to parse
        // refuses the whole frame list.
        while (plugins.next(plugin))
            if (plugin.type == kHAnim && hAnimPluginRegistered() && !readHAnim(plugin, f))
                return std::nullopt;
    }
    return frames;
}

std::optional<Material> readMaterial(const Chunk& chunk) {
    ChunkReader children(chunk);
    Chunk body;
    if (!children.next(body) || body.type != kStruct)
        return std::nullopt;
    Cursor in(body);
    Material material;
    in.u32(); // flags
    for (uint8_t& c : material.colour)
        c = in.u8();
    in.u32(); // unused
    bool textured = in.u32() != 0;
    if (!in.ok())
        return std::nullopt;
    Chunk texture;
    // A textured flag with no texture chunk among the remaining children leaves the material
    // untextured, with empty names.
    if (textured && children.find(kTexture, texture)) {
        ChunkReader parts(texture);
        Chunk name;
        material.textured = true;
        if (parts.find(kString, name))
            material.textureName = stringContent(name);
        // This find continues behind the first string, so a texture with a single string gets only
        // its texture name.
        if (parts.find(kString, name))
            material.maskName = stringContent(name);
    }
    return material;
}

bool readMaterialList(const Chunk& list, Geometry& geometry) {
    ChunkReader children(list);
    Chunk body;
    if (!children.next(body) || body.type != kStruct)
        return false;
    Cursor in(body);
    int32_t count = in.i32();
    // Each entry is a 4-byte index; checking count * 4 bounds the reserve by the content size.
    if (!in.ok() || count < 0 || !in.has(uint64_t(count) * 4))
        return false;
    geometry.materials.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t entry = in.i32();
        // A negative entry takes the next material chunk, passing over other chunk types. An index
        // below i copies that earlier entry, so entries -1, -1, 0 give A, B, A. Any other index
        // gives an empty entry.
        if (entry < 0) {
            Chunk chunk;
            if (!children.find(kMaterial, chunk))
                return false;
            std::optional<Material> material = readMaterial(chunk);
            if (!material)
                return false;
            geometry.materials.push_back(std::move(material));
        } else if (entry < i) {
            geometry.materials.push_back(geometry.materials[size_t(entry)]);
        } else {
            geometry.materials.emplace_back();
        }
    }
    return true;
}

// The two skin layouts: the old one puts 4 bytes before each matrix and has no used-bone list.
bool readSkin(const Chunk& chunk, Geometry& geometry) {
    Cursor in(chunk);
    Skin skin;
    // The header is four bytes: bone count, used bone count, max weights, and one byte that is not
    // kept.
    skin.boneCount = in.u8();
    skin.usedBoneCount = in.u8();
    skin.maxWeights = in.u8();
    in.u8();
    if (!in.ok())
        return false;
    const uint64_t n = uint64_t(std::max(0, geometry.vertexCount));
    const uint64_t b = skin.boneCount, u = skin.usedBoneCount;
    // Each vertex has 4 index bytes and 16 weight bytes, 20 in all. The old layout stores 68 bytes
    // per bone, 4 before each 64-byte matrix; the new one stores u used-bone bytes and 64 bytes
    // per bone. With n = 10, b = 2, u = 0: old = 340 and new = 332.
    const uint64_t oldSize = 4 + 20 * n + 68 * b, newSize = 4 + u + 20 * n + 64 * b;
    bool old;
    // An exact old size with no used bones means old. Otherwise a chunk of at least newSize is
    // new, and one of at least oldSize is old. In the example, 340 bytes is old, while 332 to 339
    // bytes, or more than 340, is new.
    if (u == 0 && chunk.size == oldSize)
        old = true;
    else if (chunk.size >= newSize)
        old = false;
    else if (chunk.size >= oldSize)
        old = true;
    else
        return false;
    if (!old) {
        const uint8_t* used = in.bytes(u);
        skin.usedBones.assign(used, used + u);
    }
    // The sizes above leave room for all of it.
    const uint8_t* indices = in.bytes(4 * n);
    const uint8_t* weights = in.bytes(16 * n);
    if (!in.ok())
        return false;
    skin.indices.resize(size_t(n));
    for (auto& index : skin.indices) {
        index = {indices[0], indices[1], indices[2], indices[3]};
        indices += 4;
    }
    skin.weights.resize(size_t(n));
    for (auto& weight : skin.weights) {
        weight = {loadF32(weights), loadF32(weights + 4), loadF32(weights + 8), loadF32(weights + 12)};
        weights += 16;
    }
    skin.inverseMatrices.resize(size_t(b));
    for (auto& matrix : skin.inverseMatrices) {
        if (old)
            in.skip(4);
        const uint8_t* stored = in.bytes(64);
        if (stored == nullptr)
            return false;
        for (size_t k = 0; k < matrix.size(); ++k)
            matrix[k] = loadF32(stored + 4 * k);
    }
    if (!in.ok())
        return false;
    // The skin is stored only once every part has been read, so a refused skin leaves the geometry
    // unchanged.
    geometry.skin = std::move(skin);
    return true;
}

// Parses the geometry struct with one choice of the two layout questions; nullopt when it does not fit.
std::optional<Geometry> parseGeometryStruct(const Chunk& body, bool surfaceProperties, uint32_t texSets,
                                            bool& exact) {
    Cursor in(body);
    Geometry g;
    // The header holds the flags and the triangle, vertex and morph-target counts; the vertex
    // count sizes every per-vertex array below.
    g.flags = in.u32();
    int32_t triangleCount = in.i32();
    g.vertexCount = in.i32();
    int32_t morphCount = in.i32();
    if (!in.ok() || triangleCount < 0 || g.vertexCount < 0 || morphCount < 0)
        return std::nullopt;
    // The 12 surface-property bytes exist in only one layout, which the caller picks. A skip past
    // the end fails the cursor, and the final ok check then refuses the parse.
    if (surfaceProperties)
        in.skip(12);
    const bool native = g.flags & kGeometryNative;
    const uint64_t n = uint64_t(g.vertexCount);
    if (native) {
        g.vertexCount = 0; // platform data is not decoded: no vertices
        triangleCount = 0;
    } else {
        if (g.flags & kGeometryPrelit) {
            // Prelit colours are 4 bytes per vertex, checked before resize so the allocation never
            // exceeds what the content holds.
            if (!in.has(4 * n))
                return std::nullopt;
            g.prelit.resize(size_t(n));
            const uint8_t* p = in.bytes(4 * n);
            for (auto& c : g.prelit) {
                c = {p[0], p[1], p[2], p[3]};
                p += 4;
            }
        }
        // Needs 8 bytes per vertex per set, computed in 64 bits: 100 vertices and 2 sets need 1600
        // bytes.
        if (!in.has(8 * n * texSets))
            return std::nullopt;
        g.texCoords.resize(texSets);
        for (auto& set : g.texCoords) {
            set.resize(size_t(n));
            const uint8_t* p = in.bytes(8 * n);
            for (auto& uv : set) {
                uv = {loadF32(p), loadF32(p + 4)};
                p += 8;
            }
        }
        if (!in.has(8 * uint64_t(triangleCount)))
            return std::nullopt;
        g.triangles.resize(size_t(triangleCount));
        const uint8_t* p = in.bytes(8 * uint64_t(triangleCount));
        for (Triangle& t : g.triangles) {
            t.material = loadU16(p + 4);
            // Of the four stored words, the first becomes the second vertex, the second the first
            // vertex, the third the material and the fourth the third vertex.
            t.vertices = {loadU16(p + 2), loadU16(p), loadU16(p + 6)};
            p += 8;
        }
    }
    // Each morph target starts with 24 bytes: a four-float bounding sphere and two flag words.
    // This check covers only those headers; the position and normal arrays are checked one at a
    // time below.
    if (!in.has(24 * uint64_t(morphCount)))
        return std::nullopt;
    g.morphTargets.resize(size_t(morphCount));
    for (MorphTarget& m : g.morphTargets) {
        for (float& f : m.boundingSphere)
            f = in.f32();
        bool hasPositions = in.i32() != 0;
        bool hasNormals = in.i32() != 0;
        // Native geometry keeps only the sphere. Because vertexCount was zeroed above, the
        // position check below passes without arrays.
        if (native)
            continue;
        // Positions come first, then normals, each 12 bytes per vertex, read only when the
        // target's flag is set.
        for (auto* array : {hasPositions ? &m.positions : nullptr, hasNormals ? &m.normals : nullptr}) {
            if (!array)
                continue;
            if (!in.has(12 * n))
                return std::nullopt;
            array->resize(size_t(n));
            const uint8_t* p = in.bytes(12 * n);
            for (auto& v : *array) {
                v = vectorAt(p);
                p += 12;
            }
        }
    }
    if (!in.ok())
        return std::nullopt;
    // Vertices must have positions: a count that no stored array backs is refused.
    if (g.vertexCount > 0 && (g.morphTargets.empty() || g.morphTargets[0].positions.empty()))
        return std::nullopt;
    // True only when the parse used every byte of the struct; readGeometry prefers such a parse
    // over one that leaves bytes over.
    exact = in.remaining() == 0;
    return g;
}

std::optional<Geometry> readGeometry(const Chunk& chunk) {
    ChunkReader children(chunk);
    Chunk body;
    // At least 16 bytes, so the flags word can be read here, before any parse, to choose what to
    // try.
    if (!children.next(body) || body.type != kStruct || body.size < 16)
        return std::nullopt;
    const uint32_t flags = loadU32(body.data);
    std::array<uint32_t, 2> choices{};
    size_t choiceCount = 1;
    // Bits 16 to 23 of the flags give an explicit set count and the only choice: flags 0x00020004
    // give 2. Without it, both textured bits leave 1 and 2 to try, one bit gives 1 or 2, and none
    // gives 0.
    if (uint32_t n = (flags >> 16) & 0xFF)
        choices = {n, 0};
    else if ((flags & kGeometryTextured) && (flags & kGeometryTextured2)) {
        choices = {1, 2};
        choiceCount = 2;
    } else
        choices = {(flags & kGeometryTextured) ? 1u : (flags & kGeometryTextured2) ? 2u : 0u, 0};
    const std::span<const uint32_t> texSetChoices(choices.data(), choiceCount);
    // Stamps decoding below 0x34000 try the surface bytes first; others try without them first.
    // Both are tried in either case.
    const bool oldSurface = decodeVersion(body.stamp) < 0x34000;

    // Layout questions the version does not settle are decided by which choice fills the struct exactly.
    std::optional<Geometry> firstFit;
    std::optional<Geometry> geometry;
    // Up to four parses run. The first exact one wins; otherwise the first that parsed at all, in
    // this order, is kept. With both textured bits and a newer stamp, the order is (no surface,
    // 1), (no surface, 2), (surface, 1), (surface, 2).
    for (bool surface : {oldSurface, !oldSurface}) {
        for (uint32_t sets : texSetChoices) {
            bool exact = false;
            std::optional<Geometry> g = parseGeometryStruct(body, surface, sets, exact);
            if (g && exact) {
                geometry = std::move(g);
                break;
            }
            if (g && !firstFit)
                firstFit = std::move(g);
        }
        if (geometry)
            break;
    }
    if (!geometry)
        geometry = std::move(firstFit);
    if (!geometry)
        return std::nullopt;

    Chunk list;
    // The material list is required and may lie behind other children. The extension is optional,
    // but a skin that fails to parse refuses the geometry.
    if (!children.find(kMaterialList, list) || !readMaterialList(list, *geometry))
        return std::nullopt;
    Chunk ext;
    if (children.find(kExtension, ext)) {
        ChunkReader plugins(ext);
        Chunk plugin;
        while (plugins.next(plugin))
            if (plugin.type == kSkin && skinPluginRegistered() && !readSkin(plugin, *geometry))
                return std::nullopt;
    }
    return geometry;
}

std::optional<Atomic> readAtomic(const Chunk& chunk, const Clump& clump) {
    ChunkReader children(chunk);
    Chunk body;
    if (!children.next(body) || body.type != kStruct || body.size < 4)
        return std::nullopt;
    Cursor in(body);
    Atomic atomic;
    atomic.frame = in.i32();
    // The geometry index is read only when the struct holds 16 bytes or more; otherwise it is -1,
    // meaning none. The frame index must name a frame already read.
    int32_t geometryIndex = body.size >= 16 ? in.i32() : -1;
    if (atomic.frame < 0 || size_t(atomic.frame) >= clump.frames.size())
        return std::nullopt;
    // A copy of the reader peeks at the next child without consuming it. An embedded geometry
    // chunk right behind the struct wins over the index. An index outside the list leaves the
    // atomic without geometry instead of refusing it.
    ChunkReader peek = children;
    Chunk next;
    if (peek.next(next) && next.type == kGeometry) {
        std::optional<Geometry> embedded = readGeometry(next);
        if (!embedded)
            return std::nullopt;
        atomic.geometry = std::make_shared<const Geometry>(std::move(*embedded));
    } else if (geometryIndex >= 0 && size_t(geometryIndex) < clump.geometries.size()) {
        atomic.geometry = clump.geometries[size_t(geometryIndex)];
    }
    return atomic;
}

} // namespace

// Maps each local axis through the parent's axes, then adds the parent's position to the mapped
// local position. A local position (1, 0, 0) under a parent that only moves by (0, 5, 0) ends at
// (1, 5, 0).
Matrix multiply(const Matrix& local, const Matrix& parent) {
    Matrix out;
    out.right = combine(local.right, parent);
    out.up = combine(local.up, parent);
    out.at = combine(local.at, parent);
    out.position = combine(local.position, parent);
    for (int k = 0; k < 3; ++k)
        out.position[k] += parent.position[k];
    return out;
}

std::optional<Clump> readClump(const Chunk& chunk) {
    ChunkReader children(chunk);
    Chunk body;
    if (!children.next(body) || body.type != kStruct || body.size < 4)
        return std::nullopt;
    // Each atomic needs at least a 12-byte header in what remains, so this check caps the count,
    // and the reserve below, by the content size.
    int32_t atomicCount = static_cast<int32_t>(loadU32(body.data));
    if (atomicCount < 0 || uint64_t(atomicCount) * kChunkHeaderSize > children.remaining())
        return std::nullopt;

    Clump clump;
    Chunk list;
    // The frame list may lie behind other children. The geometry list and the atomics are sought
    // only after it.
    if (!children.find(kFrameList, list))
        return std::nullopt;
    std::optional<std::vector<Frame>> frames = readFrameList(list);
    if (!frames)
        return std::nullopt;
    clump.frames = std::move(*frames);

    // Only a geometry list directly behind the frame list is read, and children takes the copy's
    // position only then. Otherwise the atomics are sought from just behind the frame list.
    ChunkReader peek = children;
    Chunk geometryList;
    if (peek.next(geometryList) && geometryList.type == kGeometryList) {
        children = peek;
        ChunkReader geometries(geometryList);
        Chunk head;
        if (!geometries.next(head) || head.type != kStruct || head.size < 4)
            return std::nullopt;
        int32_t count = static_cast<int32_t>(loadU32(head.data));
        if (count < 0 || uint64_t(count) * kChunkHeaderSize > geometries.remaining())
            return std::nullopt;
        for (int32_t i = 0; i < count; ++i) {
            Chunk g;
            // Geometries must follow the count back to back; any other chunk between them refuses
            // the clump.
            if (!geometries.next(g) || g.type != kGeometry)
                return std::nullopt;
            std::optional<Geometry> geometry = readGeometry(g);
            if (!geometry)
                return std::nullopt;
            clump.geometries.push_back(std::make_shared<const Geometry>(std::move(*geometry)));
        }
    }

    clump.atomics.reserve(size_t(atomicCount));
    for (int32_t i = 0; i < atomicCount; ++i) {
        Chunk a;
        if (!children.find(kAtomic, a))
            return std::nullopt;
        // readAtomic sees the frames and list geometries read so far; it checks indices against
        // them and shares geometries by pointer.
        std::optional<Atomic> atomic = readAtomic(a, clump);
        if (!atomic)
            return std::nullopt;
        clump.atomics.push_back(std::move(*atomic));
    }
    return clump;
}

namespace {

// Every frame's children in list order, in one table: those of frame f are
// children[first[f]] up to children[first[f + 1]].
struct FrameChildren {
    // Holds n + 1 start offsets: first[0] is 0 and first[n] is the total number of children.
    std::vector<uint32_t> first;
    std::vector<int32_t> children;
};

FrameChildren frameChildren(const Clump& clump) {
    const size_t n = clump.frames.size();
    // A parent that is negative, past the last frame, or the frame itself makes that frame a root;
    // in a 5-frame clump, a parent of 7 does.
    const auto parentOf = [&](size_t i) -> int64_t {
        const int32_t p = clump.frames[i].parent;
        return p >= 0 && size_t(p) < n && size_t(p) != i ? p : -1;
    };
    FrameChildren table;
    table.first.assign(n + 1, 0);
    // Each parent's children are counted one slot ahead, then prefix sums turn counts into starts.
    // Parents -1, 0, 0, 1 give counts 0, 2, 1, 0, 0 and first 0, 2, 3, 3, 3, so frame 0 owns
    // children[0..2] and frame 1 owns children[2..3].
    for (size_t i = 0; i < n; ++i)
        if (const int64_t p = parentOf(i); p >= 0)
            ++table.first[size_t(p) + 1];
    for (size_t f = 0; f < n; ++f)
        table.first[f + 1] += table.first[f];
    table.children.resize(table.first[n]);
    // filled is each parent's next free slot; filling in frame index order keeps each parent's
    // children in list order.
    std::vector<uint32_t> filled(table.first.begin(), table.first.end() - 1);
    for (size_t i = 0; i < n; ++i)
        if (const int64_t p = parentOf(i); p >= 0)
            table.children[filled[size_t(p)]++] = int32_t(i);
    return table;
}

std::vector<int32_t> subtree(const FrameChildren& table, int32_t root) {
    const size_t n = table.first.size() - 1;
    std::vector<int32_t> order;
    order.reserve(n);
    std::vector<uint8_t> seen(n, 0);
    // Every frame goes on the stack at most once as a child, and the root once more.
    std::vector<int32_t> stack;
    stack.reserve(table.children.size() + 1);
    stack.push_back(root);
    while (!stack.empty()) {
        int32_t f = stack.back();
        stack.pop_back();
        // Parent links can form a loop, for example frames 1 and 2 naming each other. seen lets
        // each frame into the order once, so the walk still ends.
        if (seen[size_t(f)])
            continue;
        seen[size_t(f)] = 1;
        order.push_back(f);
        // Children are pushed last first, so the first child is popped next and the order is a
        // preorder with children in list order.
        for (uint32_t k = table.first[size_t(f) + 1]; k > table.first[size_t(f)]; --k)
            stack.push_back(table.children[k - 1]);
    }
    return order;
}

} // namespace

std::vector<int32_t> frameSubtree(const Clump& clump, int32_t root) {
    if (root < 0 || size_t(root) >= clump.frames.size())
        return {};
    return subtree(frameChildren(clump), root);
}

const HAnimHierarchy* findHierarchy(Clump& clump) {
    // Most models carry no hierarchy at all: no walk for them.
    const auto hasNodes = [](const Frame& f) { return f.hierarchy && !f.hierarchy->nodes.empty(); };
    if (std::none_of(clump.frames.begin(), clump.frames.end(), hasNodes))
        return nullptr;
    const FrameChildren table = frameChildren(clump);
    // Only frames reachable from frame 0 are searched, so a hierarchy on a frame in another tree
    // is never found.
    for (int32_t f : subtree(table, 0)) {
        std::optional<HAnimHierarchy>& hierarchy = clump.frames[size_t(f)].hierarchy;
        if (!hierarchy || hierarchy->nodes.empty())
            continue;
        hierarchy->parentFrame = f;
        // Each node goes to the first frame below the hierarchy (depth-first) that carries its id:
        // the frames by id, then by walk order.
        struct Carrier {
            int32_t id;
            uint32_t walkIndex;
            int32_t frame;
        };
        std::vector<Carrier> carriers;
        // The hierarchy's own frame comes first in the walk and can carry an id too. For example,
        // if frames 4 and 9 both carry id 12 and 4 is met first, node 12 gets frame 4.
        for (int32_t candidate : subtree(table, f)) {
            const Frame& frame = clump.frames[size_t(candidate)];
            if (frame.hasHAnim)
                carriers.push_back({frame.hAnimId, uint32_t(carriers.size()), candidate});
        }
        const auto before = [](const Carrier& a, const Carrier& b) {
            return a.id != b.id ? a.id < b.id : a.walkIndex < b.walkIndex;
        };
        std::sort(carriers.begin(), carriers.end(), before);
        for (HAnimNode& node : hierarchy->nodes) {
            auto found = std::lower_bound(carriers.begin(), carriers.end(), node.id,
                                          [](const Carrier& c, int32_t id) { return c.id < id; });
            // An id that no carrier holds leaves the node at -1.
            node.frame = found == carriers.end() || found->id != node.id ? -1 : found->frame;
        }
        // The pointer points into clump.frames and lasts only while that vector is neither resized
        // nor destroyed.
        return &*hierarchy;
    }
    return nullptr;
}

} // namespace Rw

/*
 * Writes chunk streams in which every piece is a 12-byte header (type, content size, stamp)
 * followed by its content. Builders for textures, dictionaries, world sectors, materials,
 * geometries, frame lists and clumps nest chunks. Each one opens with a struct chunk of fixed
 * fields, follows it with child chunks and mostly ends with an extension chunk of plugins. The
 * stamp is passed down unchanged, so every chunk in one stream carries the same value. Fields
 * given as -1 are counted from the arrays; other values are written as they stand, so a stream can
 * hold inconsistent counts.
 */
#include "tests/support/rw_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport::RwWriter {

// The size field counts only the content, not the 12-byte header.
Bytes chunk(uint32_t type, const Bytes& content, uint32_t stamp) {
    ByteWriter w;
    w.u32(type).u32(static_cast<uint32_t>(content.size())).u32(stamp).bytes(content);
    return w.take();
}

// Reads the little-endian size at bytes 4–7, adds extra and writes it back without adding content,
// so the header claims more bytes than follow. For example, size 8 with extra 4 becomes 12.
// chunk.at throws std::out_of_range for a buffer shorter than 8 bytes, and the sum wraps modulo
// 2^32.
Bytes overstated(Bytes chunk, uint32_t extra) {
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(chunk.at(4 + size_t(i))) << (8 * i);
    size += extra;
    for (int i = 0; i < 4; ++i)
        chunk[4 + size_t(i)] = uint8_t(size >> (8 * i));
    return chunk;
}

Bytes join(std::initializer_list<Bytes> parts) {
    return join(std::vector<Bytes>(parts));
}

Bytes join(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Type 1 holds the fixed fields of the chunk that contains it.
Bytes structChunk(const Bytes& content, uint32_t stamp) {
    return chunk(0x01, content, stamp);
}

// The text gets a terminating zero and is then padded to a multiple of 4. "abc" takes 4 bytes,
// "abcd" takes 8 and "" takes 4.
Bytes stringChunk(const std::string& text, uint32_t stamp) {
    ByteWriter w;
    w.text(text).u8(0);
    while (w.size() % 4 != 0)
        w.u8(0);
    return chunk(0x02, w.take(), stamp);
}

Bytes extension(const Bytes& plugins, uint32_t stamp) {
    return chunk(0x03, plugins, stamp);
}

// The first character goes in the lowest byte, so the code's bytes appear in the file in the order
// they are written.
uint32_t fourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// At most n-1 characters are kept, so at least one zero follows them and the field always takes
// exactly n bytes.
static void fixedText(ByteWriter& w, const std::string& s, size_t n) {
    std::string t = s.substr(0, n - 1);
    w.text(t).zeros(n - t.size());
}

// The level count is taken from levels.size() and stored as a byte. The palette bytes are written
// as given before the levels. Each level is preceded by its byte length.
Bytes textureNative(const NativeTexture& t, uint32_t stamp) {
    ByteWriter w;
    w.u32(t.platform).u32(t.filter);
    fixedText(w, t.name, 32);
    fixedText(w, t.mask, 32);
    w.u32(t.rasterFormat).u32(t.alphaOrFormat).u16(t.width).u16(t.height);
    w.u8(t.depth).u8(static_cast<uint8_t>(t.levels.size())).u8(t.rasterType).u8(t.compressionOrFlags);
    w.bytes(t.palette);
    for (const Bytes& level : t.levels)
        w.u32(static_cast<uint32_t>(level.size())).bytes(level);
    return chunk(0x15, join({structChunk(w.take(), stamp), extension({}, stamp)}), stamp);
}

// The struct holds the texture count as u16 and then the device id. Textures follow in the given
// order, then an empty extension.
Bytes texDictionary(const std::vector<NativeTexture>& textures, uint16_t deviceId, uint32_t stamp) {
    ByteWriter head;
    head.u16(static_cast<uint16_t>(textures.size())).u16(deviceId);
    std::vector<Bytes> parts{structChunk(head.take(), stamp)};
    for (const NativeTexture& t : textures)
        parts.push_back(textureNative(t, stamp));
    parts.push_back(extension({}, stamp));
    return chunk(0x16, join(parts), stamp);
}

// After the magic come 124 header bytes: the header size, flags, height before width, and the
// block byte count as the linear size. Then depth 0, one mip, 44 reserved bytes, a 32-byte pixel
// format marked by flag 0x4 and carrying the code, and the caps word with 16 zero bytes. The
// blocks follow as given.
Bytes ddsFile(const char (&fourcc)[5], uint32_t width, uint32_t height, const Bytes& blocks) {
    ByteWriter w;
    w.text("DDS ");
    w.u32(124);                                // header size
    w.u32(0x1 | 0x2 | 0x4 | 0x1000 | 0x80000); // caps, height, width, pixel format, linear size
    w.u32(height).u32(width).u32(static_cast<uint32_t>(blocks.size()));
    w.u32(0).u32(1);                                  // depth, mip count
    w.zeros(44);                                      // reserved
    w.u32(32).u32(0x4).u32(fourCC(fourcc)).zeros(20); // pixel format: size, FOURCC flag, code
    w.u32(0x1000).zeros(16);                          // caps: texture
    w.bytes(blocks);
    return w.take();
}

// Count fields of -1 or less are taken from the arrays. Normals, colours and UVs are written once
// per position: missing entries become zero normals, opaque white and (0,0), and extra entries are
// ignored. Triangles are written as their four u16 values in the given order, and trailing is
// appended raw.
Bytes atomicSectorStruct(const WorldSector& s) {
    const size_t v = s.positions.size();
    ByteWriter w;
    w.u32(0); // material list base
    w.u32(static_cast<uint32_t>(s.triangleCountField >= 0 ? s.triangleCountField
                                                          : int64_t(s.triangles.size())));
    w.u32(static_cast<uint32_t>(s.vertexCountField >= 0 ? s.vertexCountField : int64_t(v)));
    for (float f : s.boundsMin)
        w.f32(f);
    for (float f : s.boundsMax)
        w.f32(f);
    w.u32(0).u32(0); // unused words
    for (const auto& p : s.positions)
        w.f32(p[0]).f32(p[1]).f32(p[2]);
    for (size_t k = 0; k < v; ++k) {
        std::array<int8_t, 3> n = k < s.normals.size() ? s.normals[k] : std::array<int8_t, 3>{0, 0, 0};
        w.u8(uint8_t(n[0])).u8(uint8_t(n[1])).u8(uint8_t(n[2])).u8(0);
    }
    for (size_t k = 0; k < v; ++k) {
        std::array<uint8_t, 4> c =
            k < s.colours.size() ? s.colours[k] : std::array<uint8_t, 4>{255, 255, 255, 255};
        w.u8(c[0]).u8(c[1]).u8(c[2]).u8(c[3]);
    }
    for (size_t k = 0; k < v; ++k) {
        std::array<float, 2> uv = k < s.uvs.size() ? s.uvs[k] : std::array<float, 2>{0, 0};
        w.f32(uv[0]).f32(uv[1]);
    }
    for (const auto& t : s.triangles)
        w.u16(t[0]).u16(t[1]).u16(t[2]).u16(t[3]);
    w.bytes(s.trailing);
    return w.take();
}

// Type 9 holds the sector's struct and an empty extension.
Bytes atomicSector(const WorldSector& sector, uint32_t stamp) {
    return chunk(0x09, join({structChunk(atomicSectorStruct(sector), stamp), extension({}, stamp)}), stamp);
}

// The struct's six words are fixed. Children sit between the struct and the extension, in the
// given order.
Bytes planeSector(const std::vector<Bytes>& children, uint32_t stamp) {
    ByteWriter s;
    s.u32(0).f32(0.0f).u32(1).u32(1).f32(0.0f).f32(0.0f);
    std::vector<Bytes> parts{structChunk(s.take(), stamp)};
    parts.insert(parts.end(), children.begin(), children.end());
    parts.push_back(extension({}, stamp));
    return chunk(0x0A, join(parts), stamp);
}

// The struct holds a zero word, the RGBA colour, a zero word, a word that is 1 only when a texture
// is named, and three 1.0 floats. With a texture, a type 6 chunk follows holding the word 0x1106,
// the name, an empty second string and an extension.
Bytes material(const std::string& textureName, std::array<uint8_t, 4> colour, uint32_t stamp) {
    ByteWriter s;
    s.u32(0).u8(colour[0]).u8(colour[1]).u8(colour[2]).u8(colour[3]).u32(0).u32(textureName.empty() ? 0 : 1);
    s.f32(1.0f).f32(1.0f).f32(1.0f);
    std::vector<Bytes> parts{structChunk(s.take(), stamp)};
    if (!textureName.empty()) {
        ByteWriter ts;
        ts.u32(0x1106);
        parts.push_back(chunk(0x06,
                              join({structChunk(ts.take(), stamp), stringChunk(textureName, stamp),
                                    stringChunk("", stamp), extension({}, stamp)}),
                              stamp));
    }
    parts.push_back(extension({}, stamp));
    return chunk(0x07, join(parts), stamp);
}

// The entry count and the number of materials are independent. Each texture name becomes an opaque
// white material.
Bytes materialList(const std::vector<int32_t>& entries, const std::vector<std::string>& textureNames,
                   uint32_t stamp) {
    ByteWriter s;
    s.u32(static_cast<uint32_t>(entries.size()));
    for (int32_t e : entries)
        s.i32(e);
    std::vector<Bytes> parts{structChunk(s.take(), stamp)};
    for (const std::string& name : textureNames)
        parts.push_back(material(name, {255, 255, 255, 255}, stamp));
    return chunk(0x08, join(parts), stamp);
}

Bytes world(const std::vector<Bytes>& children, uint32_t stamp) {
    ByteWriter s;
    s.u32(1);                      // root is a sector
    s.f32(0).f32(0).f32(0);        // inverse origin
    s.u32(0).u32(0).u32(0).u32(0); // triangle, vertex, plane and sector counts
    s.u32(0).u32(0x4000000E);      // collision sector size, format flags
    for (int i = 0; i < 6; ++i)
        s.f32(0); // bounding box
    std::vector<Bytes> parts{structChunk(s.take(), stamp)};
    parts.insert(parts.end(), children.begin(), children.end());
    parts.push_back(extension({}, stamp));
    return chunk(0x0B, join(parts), stamp);
}

// Type 0x116. The old layout writes 0 as the used-bone count and omits the list, writes the word
// 0xADDEADDE before each inverse matrix, and has no trailing words. Otherwise the used bones are
// listed and three zero words end the chunk. Indices and weights are four per vertex, as given.
static Bytes skinChunk(const SkinDesc& s, uint32_t stamp) {
    ByteWriter w;
    w.u8(s.boneCount).u8(s.oldLayout ? 0 : uint8_t(s.usedBones.size())).u8(s.maxWeights).u8(0);
    if (!s.oldLayout)
        w.bytes(s.usedBones);
    for (const auto& i : s.indices)
        w.u8(i[0]).u8(i[1]).u8(i[2]).u8(i[3]);
    for (const auto& wt : s.weights)
        w.f32(wt[0]).f32(wt[1]).f32(wt[2]).f32(wt[3]);
    for (const auto& m : s.inverseMatrices) {
        if (s.oldLayout)
            w.u32(0xADDEADDE);
        for (float f : m)
            w.f32(f);
    }
    if (!s.oldLayout)
        w.u32(0).u32(0).u32(0); // split data: bone limit, no meshes, no runs
    return chunk(0x116, w.take(), stamp);
}

Bytes geometry(const GeometryDesc& g, uint32_t stamp) {
    const size_t n = g.positions.size();
    ByteWriter w;
    // The header holds the flags, the triangle count, the vertex count and a fixed 1. Three 1.0
    // floats follow only when surfaceProperties is set.
    w.u32(g.flags).u32(uint32_t(g.triangles.size())).u32(uint32_t(n)).u32(1);
    if (g.surfaceProperties)
        w.f32(1).f32(1).f32(1);
    // Prelit colours are written only with flag 0x08, one per vertex, with missing ones white.
    if (g.flags & 0x08)
        for (size_t i = 0; i < n; ++i) {
            std::array<uint8_t, 4> c =
                i < g.prelit.size() ? g.prelit[i] : std::array<uint8_t, 4>{255, 255, 255, 255};
            w.u8(c[0]).u8(c[1]).u8(c[2]).u8(c[3]);
        }
    // The number of UV sets comes from bits 16–23 of the flags. When those bits are zero, flag
    // 0x04 gives one set, else 0x80 gives two, else none; flags 0x84 give one set, because 0x04 is
    // checked first. Every set repeats the same uvs.
    uint32_t sets = (g.flags >> 16) & 0xFF;
    if (sets == 0)
        sets = (g.flags & 0x04) ? 1 : (g.flags & 0x80) ? 2 : 0;
    for (uint32_t s = 0; s < sets; ++s)
        for (size_t i = 0; i < n; ++i) {
            std::array<float, 2> uv = i < g.uvs.size() ? g.uvs[i] : std::array<float, 2>{0, 0};
            w.f32(uv[0]).f32(uv[1]);
        }
    // Stored corner order: second, first, material, third.
    for (const auto& t : g.triangles)
        w.u16(t[1]).u16(t[0]).u16(t[3]).u16(t[2]);
    // The last word is 1 only when normals are given. Unlike prelit colours and UVs, normals are
    // written as given, with no padding to the vertex count.
    w.f32(0).f32(0).f32(0).f32(1).u32(1).u32(g.normals.empty() ? 0 : 1);
    for (const auto& p : g.positions)
        w.f32(p[0]).f32(p[1]).f32(p[2]);
    for (const auto& p : g.normals)
        w.f32(p[0]).f32(p[1]).f32(p[2]);

    // The geometry's own material list uses materialEntries for its entries and materials for its
    // chunks, each material with its own colour.
    ByteWriter list;
    list.u32(uint32_t(g.materialEntries.size()));
    for (int32_t e : g.materialEntries)
        list.i32(e);
    std::vector<Bytes> listParts{structChunk(list.take(), stamp)};
    for (const MaterialDesc& m : g.materials)
        listParts.push_back(material(m.texture, m.colour, stamp));
    // The extension holds the skin chunk only when hasSkin is set; otherwise it is empty.
    Bytes plugins = g.hasSkin ? skinChunk(g.skin, stamp) : Bytes{};
    return chunk(
        0x0F,
        join({structChunk(w.take(), stamp), chunk(0x08, join(listParts), stamp), extension(plugins, stamp)}),
        stamp);
}

// The struct holds the frame count, then for each frame its 12 matrix floats, its parent index and
// a zero word. An extension is written only for frames with writeExtension set, so there can be
// fewer extensions than frames. Each extension holds, in order, the HAnim chunk, the node name as
// raw bytes without a terminator, and extraPlugins.
Bytes frameList(const std::vector<FrameDesc>& frames, uint32_t stamp) {
    ByteWriter s;
    s.u32(uint32_t(frames.size()));
    for (const FrameDesc& f : frames) {
        for (float v : f.matrix)
            s.f32(v);
        s.i32(f.parent).u32(0);
    }
    std::vector<Bytes> parts{structChunk(s.take(), stamp)};
    for (const FrameDesc& f : frames) {
        if (!f.writeExtension)
            continue;
        Bytes plugins;
        if (f.hAnim) {
            ByteWriter h;
            // The HAnim chunk holds 0x100, the id and the node count. Only when nodes exist do the
            // flags, the value 36 and an id, index and flags triple per node follow.
            h.i32(0x100).i32(f.hAnimId).i32(int32_t(f.hierarchy.size()));
            if (!f.hierarchy.empty()) {
                h.u32(f.hierarchyFlags).i32(36);
                for (const HAnimNodeDesc& node : f.hierarchy)
                    h.i32(node.id).i32(node.index).u32(node.flags);
            }
            plugins = join({plugins, chunk(0x11E, h.take(), stamp)});
        }
        if (!f.nodeName.empty())
            plugins = join({plugins, chunk(0x0253F2FE, Bytes(f.nodeName.begin(), f.nodeName.end()), stamp)});
        plugins = join({plugins, f.extraPlugins});
        parts.push_back(extension(plugins, stamp));
    }
    return chunk(0x0E, join(parts), stamp);
}

// The clump holds its struct (atomic count, two zero words), the frame list, a type 0x1A geometry
// list led by its count, and one type 0x14 chunk per atomic. Each atomic chunk holds the frame
// index, the geometry index, 5 and 0, followed by an empty extension. A final extension ends the
// clump.
Bytes clump(const ClumpDesc& desc, uint32_t stamp) {
    ByteWriter s;
    s.u32(uint32_t(desc.atomicCountField >= 0 ? desc.atomicCountField : int64_t(desc.atomics.size())))
        .u32(0)
        .u32(0);
    ByteWriter gl;
    gl.u32(uint32_t(desc.geometries.size()));
    std::vector<Bytes> geometries{structChunk(gl.take(), stamp)};
    for (const GeometryDesc& g : desc.geometries)
        geometries.push_back(geometry(g, stamp));
    std::vector<Bytes> parts{structChunk(s.take(), stamp), frameList(desc.frames, stamp),
                             chunk(0x1A, join(geometries), stamp)};
    for (const AtomicDesc& a : desc.atomics) {
        ByteWriter as;
        as.i32(a.frame).i32(a.geometry).u32(5).u32(0);
        parts.push_back(chunk(0x14, join({structChunk(as.take(), stamp), extension({}, stamp)}), stamp));
    }
    parts.push_back(extension({}, stamp));
    return chunk(0x10, join(parts), stamp);
}

// The quad stands in the XY plane from the origin to (width, height), faces +z and is split into
// two triangles that use material 0.
GeometryDesc uprightQuad(float width, float height, const std::string& texture) {
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}};
    g.normals.assign(4, {0, 0, 1});
    g.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.triangles = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    g.materials = {{{255, 255, 255, 255}, texture}};
    return g;
}

Bytes quadClump(const std::string& name, float width, float height, const std::string& texture) {
    ClumpDesc model;
    // Indexing frames[0] requires a default ClumpDesc to hold at least one frame. The single
    // atomic binds frame 0 to geometry 0.
    model.frames[0].nodeName = name;
    model.geometries = {uprightQuad(width, height, texture)};
    model.atomics = {{0, 0}};
    return clump(model);
}

} // namespace TestSupport::RwWriter

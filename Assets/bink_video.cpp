/*
 * Decodes Bink video packets into planar frames built of 8 × 8 blocks. decodeInto takes the planes
 * in stream order: alpha first when present, then luma and the two chroma planes in an order set
 * by the revision. For each plane, decodePlane reads the Huffman trees, refills the value bundles
 * at the start of every block row and draws each block by its type from those bundles and the bit
 * stream. Skipped and motion-copied blocks read the previous frame held in previous, or the plane
 * being drawn while there is none. init must run first; decode and decodeNext then keep previous
 * current, decodeNext by swapping buffers instead of copying.
 */
#include "Assets/bink_video.h"

#include "Assets/bink_limits.h"
#include "Assets/bink_video_tables.h"
#include "Assets/bit_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace Assets {

namespace {

using namespace BinkTables;

// The values are the block type numbers stored in the block-type bundles, so the order must stay
// as it is.
enum BlockType { kSkip, kScaled, kMotion, kRun, kResidue, kIntra, kFill, kInter, kPattern, kRaw };

// Per tree: 2^L entries (L = the longest code) of leaf index and code length, indexed by the next
// L bits of the stream.
struct HuffmanTables {
    struct Entry {
        uint8_t leaf, length;
    };
    std::array<std::vector<Entry>, 16> entries;
    std::array<uint8_t, 16> maxLength{};

    // Every code is written into all 2^(L − length) slots whose low bits equal it, so peeking L
    // bits lands on its leaf whatever bits follow. Example: with L = 4, a 2-bit code c fills slots
    // c, c | 4, c | 8 and c | 12. The last leaf's length is taken as L.
    HuffmanTables() {
        for (int t = 0; t < 16; ++t) {
            const unsigned longest = kTreeLengths[t][15];
            maxLength[t] = uint8_t(longest);
            entries[t].resize(size_t(1) << longest);
            for (int leaf = 0; leaf < 16; ++leaf) {
                const unsigned length = kTreeLengths[t][leaf];
                for (unsigned high = 0; high < (1u << (longest - length)); ++high)
                    entries[t][kTreeCodes[t][leaf] | (high << length)] = {uint8_t(leaf), uint8_t(length)};
            }
        }
    }
};

// Built once, on the first call; init calls it so the build happens before decoding starts.
const HuffmanTables& huffmanTables() {
    static const HuffmanTables tables;
    return tables;
}

// Callers add 511 first, so v is never zero, which would give −1.
int floorLog2(uint32_t v) {
    return 31 - std::countl_zero(v);
}

// A set sign bit after the magnitude makes the value negative.
int32_t signedValue(BitReader& bits, uint32_t magnitude) {
    return bits.readBit() ? -int32_t(magnitude) : int32_t(magnitude);
}

// ---- Pixel operations ------------------------------------------------------------------------

constexpr int kA1 = 2896, kA2 = 2217, kA3 = 3784, kA4 = -5352;

// The product wraps instead of overflowing, then 11 fraction bits are dropped. The constants above
// are therefore multiples of 1 ÷ 2048, so kA1 scales by 2896 ÷ 2048.
inline int mul(int a, int b) {
    return int(uint32_t(a) * uint32_t(b)) >> 11;
}

// One 8-point pass over values Step apart (8 for a column, 1 for a row); munge decides how each
// result is stored.
template <int Step, typename Out, typename Munge> inline void idct8(Out* d, const int* s, Munge munge) {
    const int a0 = s[0] + s[4 * Step], a1 = s[0] - s[4 * Step];
    const int a2 = s[2 * Step] + s[6 * Step], a3 = mul(kA1, s[2 * Step] - s[6 * Step]);
    const int a4 = s[5 * Step] + s[3 * Step], a5 = s[5 * Step] - s[3 * Step];
    const int a6 = s[1 * Step] + s[7 * Step], a7 = s[1 * Step] - s[7 * Step];
    const int b0 = a4 + a6;
    const int b1 = mul(kA3, a5 + a7);
    const int b2 = mul(kA4, a5) - b0 + b1;
    const int b3 = mul(kA1, a6 - a4) - b2;
    const int b4 = mul(kA2, a7) + b3 - b1;
    munge(d[0], a0 + a2 + b0);
    munge(d[1 * Step], a1 + a3 - a2 + b2);
    munge(d[2 * Step], a1 - a3 + a2 + b3);
    munge(d[3 * Step], a0 - a2 - b4);
    munge(d[4 * Step], a0 - a2 + b4);
    munge(d[5 * Step], a1 - a3 + a2 - b3);
    munge(d[6 * Step], a1 + a3 - a2 - b2);
    munge(d[7 * Step], a0 + a2 - b0);
}

// Columns of `block` into `temp`; a column without AC values repeats its DC.
void idctColumns(const int32_t* block, int* temp) {
    for (int i = 0; i < 8; ++i) {
        const int32_t* s = block + i;
        // idct8 would give the same column, since with all AC values zero every term but a0 and
        // a1, both equal to the DC, is zero.
        if ((s[8] | s[16] | s[24] | s[32] | s[40] | s[48] | s[56]) == 0) {
            for (int r = 0; r < 8; ++r)
                temp[i + 8 * r] = s[0];
        } else {
            idct8<8>(temp + i, s, [](int& d, int v) { d = v; });
        }
    }
}

void idctPut(uint8_t* dst, int pitch, int32_t* block) {
    int temp[64];
    idctColumns(block, temp);
    // Rows after columns. Adding 127 and shifting by 8 divides by 256 with rounding, and the byte
    // keeps only the low 8 bits of the result.
    for (int r = 0; r < 8; ++r)
        idct8<1>(dst + r * pitch, temp + 8 * r, [](uint8_t& d, int v) { d = uint8_t((v + 127) >> 8); });
}

void idctAdd(uint8_t* dst, int pitch, int32_t* block) {
    int temp[64];
    idctColumns(block, temp);
    // Adds the rounded result to the pixel already there, modulo 256.
    for (int r = 0; r < 8; ++r)
        idct8<1>(dst + r * pitch, temp + 8 * r, [](uint8_t& d, int v) { d = uint8_t(d + ((v + 127) >> 8)); });
}

// An 8 × 8 block drawn 2× into a columns × rows part (at most 16 × 16) of the plane.
void scale2x(const uint8_t* src, uint8_t* dst, int pitch, int columns, int rows) {
    for (int y = 0; y < rows; ++y) {
        // Each source row serves two output rows, and each source pixel serves two columns.
        const uint8_t* row = src + 8 * (y >> 1);
        uint8_t* out = dst + y * pitch;
        // A full 16-wide area is built in a row buffer and stored at once; a narrower one at the
        // plane's right edge is written pixel by pixel.
        if (columns == 16) {
            uint8_t doubled[16];
            for (int x = 0; x < 8; ++x)
                doubled[2 * x] = doubled[2 * x + 1] = row[x];
            std::memcpy(out, doubled, 16);
        } else {
            for (int x = 0; x < columns; ++x)
                out[x] = row[x >> 1];
        }
    }
}

void addResidue(uint8_t* dst, int pitch, const int16_t* block) {
    // The sum wraps modulo 256.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dst[y * pitch + x] = uint8_t(dst[y * pitch + x] + block[8 * y + x]);
}

void fill(uint8_t* dst, int pitch, uint8_t value, int columns, int rows) {
    for (int y = 0; y < rows; ++y)
        std::memset(dst + y * pitch, value, size_t(columns));
}

// Rows of an 8 × 8 area; the source may be the plane being drawn (the first frame's reference).
void copyBlock(uint8_t* dst, const uint8_t* src, int pitch) {
    // memmove is used because a source row may overlap a destination row when both lie in the same
    // plane.
    for (int y = 0; y < 8; ++y)
        std::memmove(dst + y * pitch, src + y * pitch, 8);
}

// The work list of the coefficient and residue bit planes: (number, mode) entries whose front
// grows backwards. Each number is put at the front at most once and each of the three groups
// appends three entries, so 128 slots starting at 64 cannot overflow.
struct CoefficientList {
    int number[128];
    uint8_t mode[128];
    // front and back start in the middle: prepend grows down from 64, append grows up from it.
    int front = 64, back = 64;
    void append(int n, uint8_t m) {
        number[back] = n;
        mode[back++] = m;
    }
    void prepend(int n) {
        number[--front] = n;
        // Mode 3 marks a single coefficient waiting for its value in a later plane.
        mode[front] = 3;
    }
};

} // namespace

// ---- Frame -----------------------------------------------------------------------------------

void BinkVideoFrame::resize(int32_t w, int32_t h, bool alpha) {
    width = w;
    height = h;
    hasAlpha = alpha;
    // Luma pitch and stored rows are rounded up to whole blocks, chroma to whole blocks of the
    // half-size plane. Example: w = 100 gives a luma pitch of 104 and a chroma pitch of 56.
    const int32_t lumaPitch = 8 * ((w + 7) / 8), lumaRows = 8 * ((h + 7) / 8);
    const int32_t chromaPitch = 8 * ((w + 15) / 16), chromaRows = 8 * ((h + 15) / 16);
    pitch = {lumaPitch, chromaPitch, chromaPitch, alpha ? lumaPitch : 0};
    storedRows = {lumaRows, chromaRows, chromaRows, alpha ? lumaRows : 0};
    size_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        // Without alpha the fourth plane is empty and starts at 0.
        planeStart[i] = i == 3 && !alpha ? 0 : offset;
        offset += size_t(pitch[i]) * size_t(storedRows[i]);
    }
    // Every byte is zero, so a plane that is not decoded reads as zero.
    data.assign(offset, 0);
}

// ---- Decoder ---------------------------------------------------------------------------------

bool BinkVideoDecoder::init(int32_t w, int32_t h, uint8_t rev, uint32_t videoFlags) {
    // The same limits the container applies.
    if (w <= 0 || h <= 0 || w > kBinkMaxDimension || h > kBinkMaxDimension)
        return false;
    huffmanTables();
    width = w;
    height = h;
    revision = rev;
    hasAlpha = (videoFlags & kAlphaFlag) != 0;
    // Revisions after 'g' carry the two chroma planes in the other order (see decodeInto).
    swapChroma = rev > 'g';
    frameCounter = 0;
    lastColourHigh = 0;
    operations = {idctPut, idctAdd, scale2x, addResidue};
    // Left empty, so the first frame's blocks take the plane being drawn as their reference.
    previous = BinkVideoFrame();
    // One byte per luma pixel of whole blocks, the room each bundle gets. Example: 16 × 16 gives 4
    // blocks and 256 bytes per bundle.
    const size_t area = 64 * size_t((w + 7) / 8) * size_t((h + 7) / 8);
    // Left uncleared: a bundle clears only the bytes it reaches (see refill), so a first frame touches
    // a few kilobytes instead of nine bytes per pixel.
    bundleStorage.clear();
    bundleStorage.resize(area * kBundleCount);
    for (int k = 0; k < kBundleCount; ++k) {
        bundles[k] = Bundle();
        bundles[k].start = area * size_t(k);
        bundles[k].end = area * size_t(k + 1);
        // filled = start: none of the bundle's bytes has been cleared yet.
        bundles[k].filled = bundles[k].start;
    }
    return true;
}

uint32_t BinkVideoDecoder::symbol(BitReader& bits, const Tree& tree) const {
    const HuffmanTables& tables = huffmanTables();
    // Peeks the longest code's bits, skips only the matched code's length, and maps the leaf
    // through the tree's symbol order.
    const auto entry = tables.entries[tree.number][bits.peek(tables.maxLength[tree.number])];
    bits.skip(entry.length);
    return tree.symbols[entry.leaf];
}

int16_t BinkVideoDecoder::takeDc(int bundle) {
    const uint8_t bytes[2] = {takeByte(bundle), takeByte(bundle)};
    int16_t v;
    // Two bytes in native order, as refill's put stored them.
    std::memcpy(&v, bytes, 2);
    return v;
}

bool BinkVideoDecoder::readTree(BitReader& bits, Tree& tree) {
    if (bits.bitsLeft() < 4)
        return false;
    // Tree number 0 keeps the symbols in natural order without reading further bits.
    tree.number = uint8_t(bits.read(4));
    for (int i = 0; i < 16; ++i)
        tree.symbols[i] = uint8_t(i);
    if (tree.number == 0)
        return true;
    // Explicit form: 3 bits give the count − 1 of listed symbols, 4 bits each, and the values not
    // listed follow in increasing order. Example: count bits 1 and symbols 5, 2 give 5, 2, 0, 1,
    // 3, 4, 6 … 15.
    if (bits.readBit()) {
        bool named[16] = {};
        int length = int(bits.read(3));
        for (int i = 0; i <= length; ++i) {
            tree.symbols[i] = uint8_t(bits.read(4));
            named[tree.symbols[i]] = true;
        }
        for (int i = 0; i < 16 && length < 15; ++i)
            if (!named[i])
                tree.symbols[++length] = uint8_t(i);
        return true;
    }
    // Merge form: passes + 1 rounds merge runs of 1, 2, 4 and 8 symbols, starting from natural
    // order. Each choice costs one bit, 0 taking from the first run and 1 from the second, until a
    // run is used up; the rest is then copied.
    const int passes = int(bits.read(2));
    std::array<uint8_t, 16> in = tree.symbols, out{};
    for (int pass = 0; pass <= passes; ++pass) {
        const int size = 1 << pass;
        for (int t = 0; t < 16; t += 2 * size) {
            const uint8_t* first = &in[t];
            const uint8_t* second = &in[t + size];
            int left1 = size, left2 = size, o = t;
            while (left1 && left2) {
                if (!bits.readBit()) {
                    out[o++] = *first++;
                    --left1;
                } else {
                    out[o++] = *second++;
                    --left2;
                }
            }
            while (left1--)
                out[o++] = *first++;
            while (left2--)
                out[o++] = *second++;
        }
        in = out;
    }
    tree.symbols = in;
    return true;
}

bool BinkVideoDecoder::refill(BitReader& bits, int index) {
    Bundle& b = bundles[index];
    // A finished bundle (write < 0) or one with unread values is left alone; a new count is read
    // only once every value is taken.
    if (b.write < 0 || size_t(b.write) > b.read)
        return true;
    uint32_t count = bits.read(b.countBits);
    // A count of zero ends the bundle for the rest of the plane.
    if (count == 0) {
        b.write = -1;
        return true;
    }
    const bool typeBundle = index == kBlockTypes || index == kSubBlockTypes;
    // Revision 'k' stores the type bundles' counts XOR a fixed value; a result of zero still ends
    // the bundle.
    if (typeBundle && revision == 'k') {
        count ^= 0xBB;
        if (count == 0) {
            b.write = -1;
            return true;
        }
    }
    const size_t valueBytes = index == kIntraDc || index == kInterDc ? 2 : 1;
    size_t w = size_t(b.write);
    // Refuses a count that would run past the bundle's own slice of bundleStorage.
    if (count * valueBytes > b.end - w)
        return false;
    const size_t stop = w + count * valueBytes;
    uint8_t* store = bundleStorage.data();
    // Bytes reached for the first time start as zero, as if the storage had been cleared: a refill
    // that fails part-way leaves the rest of its range reading as before.
    if (stop > b.filled) {
        std::memset(store + b.filled, 0, stop - b.filled);
        b.filled = stop;
    }

    if (index == kIntraDc || index == kInterDc) {
        // The first value is 11 unsigned bits for intra DC, or 10 bits and a sign for inter DC.
        // Then groups of up to 8 deltas share a 4-bit width, and width 0 repeats the value.
        // Example: count 10 reads the first value, a group of 8 and a group of 1.
        const unsigned firstBits = index == kIntraDc ? 11 : 10;
        if (bits.bitsLeft() < firstBits)
            return false;
        int32_t v = int32_t(bits.read(firstBits));
        if (index == kInterDc && v != 0)
            v = signedValue(bits, uint32_t(v));
        auto put = [&](int32_t value) {
            const int16_t s = int16_t(value);
            std::memcpy(store + w, &s, 2);
            w += 2;
        };
        put(v);
        for (uint32_t left = count - 1; left > 0;) {
            const uint32_t group = std::min<uint32_t>(left, 8);
            const unsigned width = bits.read(4);
            for (uint32_t j = 0; j < group; ++j) {
                if (width) {
                    const uint32_t d = bits.read(width);
                    v += d ? signedValue(bits, d) : 0;
                    // Keeps every value inside the int16_t it is stored as.
                    if (v < -32768 || v > 32767)
                        return false;
                }
                put(v);
            }
            left -= group;
        }
        b.write = ptrdiff_t(w);
        return true;
    }

    if (bits.bitsLeft() < 1)
        return false;
    switch (index) {
    case kBlockTypes:
    case kSubBlockTypes:
        // One bit picks either a single 4-bit value for the whole count or Huffman symbols, where
        // 12 and up repeat the last type kBlockTypeRuns[v − 12] times.
        if (bits.readBit()) {
            std::memset(store + w, int(bits.read(4)), count);
            w = stop;
        } else {
            uint8_t last = 0;
            while (w < stop) {
                const uint32_t v = symbol(bits, b.tree);
                if (v < 12) {
                    last = uint8_t(v);
                    store[w++] = last;
                } else {
                    const size_t run = kBlockTypeRuns[v - 12];
                    if (stop - w < run)
                        return false;
                    std::memset(store + w, last, run);
                    w += run;
                }
            }
        }
        break;
    case kColours: {
        auto colour = [&]() {
            // The high nibble's tree is chosen by the previous colour's high nibble; the low
            // nibble comes from the bundle's own tree.
            lastColourHigh = int32_t(symbol(bits, colourHighTrees[size_t(lastColourHigh)]));
            uint32_t v = uint32_t(lastColourHigh) << 4 | symbol(bits, b.tree);
            // Before revision 'i' the top bit is a sign, giving 128 plus or minus the low 7 bits:
            // 0x05 becomes 133 and 0x85 becomes 123.
            if (revision < 'i') {
                const uint32_t s = v >> 7;
                v = ((v & 0x7F) ^ (0u - s)) + s + 128;
            }
            return uint8_t(v);
        };
        if (bits.readBit()) {
            std::memset(store + w, colour(), count);
            w = stop;
        } else {
            while (w < stop)
                store[w++] = colour();
        }
        break;
    }
    case kPatterns:
        while (w < stop) {
            // Two 4-bit symbols, low nibble first, form one row's 8-pixel mask.
            const uint32_t low = symbol(bits, b.tree);
            store[w++] = uint8_t(low | symbol(bits, b.tree) << 4);
        }
        break;
    case kXOffsets:
    case kYOffsets:
        if (bits.readBit()) {
            // Offsets are a magnitude and a sign stored as a byte, read back as int8_t by
            // motionSource.
            const uint32_t v = bits.read(4);
            std::memset(store + w, uint8_t(v ? signedValue(bits, v) : 0), count);
            w = stop;
        } else {
            while (w < stop) {
                const uint32_t v = symbol(bits, b.tree);
                store[w++] = uint8_t(v ? signedValue(bits, v) : 0);
            }
        }
        break;
    case kRuns:
        if (bits.readBit()) {
            // Stored values are run lengths minus one (see readRunBlock).
            std::memset(store + w, int(bits.read(4)), count);
            w = stop;
        } else {
            while (w < stop)
                store[w++] = uint8_t(symbol(bits, b.tree));
        }
        break;
    default:
        return false;
    }
    b.write = ptrdiff_t(w);
    return true;
}

bool BinkVideoDecoder::motionSource(const uint8_t* reference, ptrdiff_t blockOffset, ptrdiff_t limit,
                                    int pitch, const uint8_t*& source) {
    const int8_t dx = int8_t(takeByte(kXOffsets));
    const int8_t dy = int8_t(takeByte(kYOffsets));
    // The block's top-left moved by dx columns and dy rows. The limit is the top-left of the
    // plane's last block, so any 8 × 8 read from an offset in 0 … limit stays inside the plane's
    // bytes. Example: pitch 64 and 4 block rows give a limit of 1592.
    const ptrdiff_t offset = blockOffset + ptrdiff_t(dy) * pitch + dx;
    if (offset < 0 || offset > limit)
        return false;
    source = reference + offset;
    return true;
}

bool BinkVideoDecoder::readRunBlock(BitReader& bits, uint8_t* dst, int pitch) {
    // A 4-bit index picks one of the scan orders; each entry packs row << 3 | column.
    const uint8_t* pattern = kRunPatterns[bits.read(4)];
    int filled = 0;
    do {
        // Each run covers run pixels of the scan: one colour for all when the next bit is set, one
        // colour each otherwise. A run past 64 pixels is refused.
        const int run = takeByte(kRuns) + 1;
        if (filled + run > 64)
            return false;
        if (bits.readBit()) {
            const uint8_t v = takeByte(kColours);
            for (int j = 0; j < run; ++j, ++pattern)
                dst[(*pattern >> 3) * pitch + (*pattern & 7)] = v;
        } else {
            for (int j = 0; j < run; ++j, ++pattern)
                dst[(*pattern >> 3) * pitch + (*pattern & 7)] = takeByte(kColours);
        }
        filled += run;
    } while (filled < 63);
    // Runs stop once 63 or more pixels are set; at exactly 63 the last pixel takes its own colour.
    if (filled == 63)
        dst[(*pattern >> 3) * pitch + (*pattern & 7)] = takeByte(kColours);
    return true;
}

// Reads a coefficient value of the current bit plane: ±1 at plane 0, else 2^bits + bits bits.
static int32_t coefficientValue(BitReader& bits, int plane) {
    if (plane == 0)
        return bits.readBit() ? -1 : 1;
    // Example: plane 3 reads 3 bits and sets bit 3, giving 8 … 15 before the sign.
    return signedValue(bits, bits.read(unsigned(plane)) | (1u << plane));
}

bool BinkVideoDecoder::readDctBlock(BitReader& bits, int32_t* block, int dcBundle, bool intra) {
    std::memset(block, 0, 64 * sizeof(int32_t));
    block[0] = takeDc(dcBundle);
    if (bits.bitsLeft() < 4)
        return false;
    CoefficientList list;
    // Coefficients are scan numbers: 0 is the DC, 1 … 3 start as single entries, and 4, 24 and 44
    // start groups covering 4 … 23, 24 … 43 and 44 … 63.
    for (int n : {4, 24, 44})
        list.append(n, 0);
    for (int n : {1, 2, 3})
        list.append(n, 3);
    int coded[64];
    int codedCount = 0;
    // A set bit defers the coefficient to the list front for a later plane; a clear one gives it a
    // value at this plane.
    auto handle = [&](int number, int plane) {
        if (bits.readBit()) {
            list.prepend(number);
        } else {
            block[kCoefficientOrder[number]] = coefficientValue(bits, plane);
            coded[codedCount++] = number;
        }
    };
    // Planes run from the 4-bit count − 1 down to 0; a count of 0 reads no planes.
    for (int plane = int(bits.read(4)) - 1; plane >= 0; --plane) {
        // Entries put at the front during a plane are first visited in the next one. Appended
        // entries are still visited in this one, since back is read on each step.
        for (int pos = list.front; pos < list.back;) {
            const int c = list.number[pos];
            const uint8_t mode = list.mode[pos];
            // Cleared entries are passed over, and a clear bit leaves an entry for a later plane.
            if ((c == 0 && mode == 0) || !bits.readBit()) {
                ++pos;
                continue;
            }
            switch (mode) {
            // A group not yet opened: its first four are handled now, and the entry moves on to
            // the next four as mode 1.
            case 0:
                list.number[pos] = c + 4;
                list.mode[pos] = 1;
                for (int i = 0; i < 4; ++i)
                    handle(c + i, plane);
                break;
            // Keeps its own four as mode 2 and appends the three fours after them.
            case 1:
                list.mode[pos] = 2;
                for (int i = 1; i <= 3; ++i)
                    list.append(c + 4 * i, 2);
                break;
            // A group of four: each is handled now and the entry is cleared.
            case 2:
                list.number[pos] = 0;
                list.mode[pos++] = 0;
                for (int i = 0; i < 4; ++i)
                    handle(c + i, plane);
                break;
            // A single deferred coefficient takes its value now.
            default:
                block[kCoefficientOrder[c]] = coefficientValue(bits, plane);
                coded[codedCount++] = c;
                list.number[pos] = 0;
                list.mode[pos++] = 0;
                break;
            }
        }
    }
    // A 4-bit index picks the quantiser row, indexed by scan number. The DC and every coded
    // coefficient are multiplied with wrap-around and shifted down 11 bits; uncoded ones stay
    // zero.
    const int32_t* factors = intra ? kIntraQuantisers[bits.read(4)] : kInterQuantisers[bits.read(4)];
    block[0] = int32_t(uint32_t(block[0]) * uint32_t(factors[0])) >> 11;
    for (int i = 0; i < codedCount; ++i) {
        int32_t& v = block[kCoefficientOrder[coded[i]]];
        v = int32_t(uint32_t(v) * uint32_t(factors[coded[i]])) >> 11;
    }
    return true;
}

namespace {

// Residue values added to a motion-copied block, read as bit planes from the largest mask down
// while the budget lasts.
void readResidue(BitReader& bits, int16_t* block, int budget) {
    CoefficientList list;
    for (int n : {4, 24, 44})
        list.append(n, 0);
    // Unlike the DCT list, coefficients 0 … 3 start as one group of four, and coded holds block
    // positions, not scan numbers.
    list.append(0, 2);
    int coded[64];
    int codedCount = 0;
    // Masks run from 2^(3-bit value) down to 1. Each plane first moves earlier values away from
    // zero by the mask, then codes new ones at ± mask. Every value or refinement costs one from
    // budget, and reading stops once it falls below zero.
    for (int mask = 1 << bits.read(3); mask; mask >>= 1) {
        for (int i = 0; i < codedCount; ++i) {
            if (!bits.readBit())
                continue;
            int16_t& v = block[coded[i]];
            v = int16_t(v < 0 ? v - mask : v + mask);
            if (--budget < 0)
                return;
        }
        auto code = [&](int number) {
            const int position = kCoefficientOrder[number];
            coded[codedCount++] = position;
            block[position] = int16_t(bits.readBit() ? -mask : mask);
            return --budget >= 0;
        };
        for (int pos = list.front; pos < list.back;) {
            const int c = list.number[pos];
            const uint8_t mode = list.mode[pos];
            if ((c == 0 && mode == 0) || !bits.readBit()) {
                ++pos;
                continue;
            }
            switch (mode) {
            // Modes 0 and 2 both handle four coefficients now; mode 0 then moves the entry on as
            // in readDctBlock, while mode 2 clears it.
            case 0:
            case 2:
                if (mode == 0) {
                    list.number[pos] = c + 4;
                    list.mode[pos] = 1;
                } else {
                    list.number[pos] = 0;
                    list.mode[pos++] = 0;
                }
                for (int i = 0; i < 4; ++i) {
                    if (bits.readBit())
                        list.prepend(c + i);
                    else if (!code(c + i))
                        return;
                }
                break;
            case 1:
                list.mode[pos] = 2;
                for (int i = 1; i <= 3; ++i)
                    list.append(c + 4 * i, 2);
                break;
            default:
                list.number[pos] = 0;
                list.mode[pos++] = 0;
                if (!code(c))
                    return;
                break;
            }
        }
    }
}

} // namespace

void BinkVideoDecoder::drawPattern(uint8_t* dst, int pitch) {
    // Two colours, then one mask per row; bit x picks the colour of column x.
    const uint8_t colours[2] = {takeByte(kColours), takeByte(kColours)};
    for (int y = 0; y < 8; ++y) {
        const uint8_t bitsOfRow = takeByte(kPatterns);
        for (int x = 0; x < 8; ++x)
            dst[y * pitch + x] = colours[(bitsOfRow >> x) & 1];
    }
}

void BinkVideoDecoder::drawRaw(uint8_t* dst, int pitch) {
    Bundle& colours = bundles[kColours];
    // When the next 64 bytes all lie below filled they are copied row by row; otherwise they are
    // taken one at a time.
    if (colours.read + 64 <= colours.filled) {
        for (int y = 0; y < 8; ++y)
            std::memcpy(dst + y * pitch, &bundleStorage[colours.read + size_t(8 * y)], 8);
        colours.read += 64;
        return;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            dst[y * pitch + x] = takeByte(kColours);
}

bool BinkVideoDecoder::drawScaled(BitReader& bits, uint8_t* dst, int pitch, int columns, int rows) {
    // Every sub-block type is drawn at 8 × 8 with pitch 8 into small and doubled afterwards; fill
    // alone writes the full area directly.
    alignas(16) uint8_t small[64];
    alignas(16) int32_t coefficients[64];
    switch (takeByte(kSubBlockTypes)) {
    case kRun:
        if (!readRunBlock(bits, small, 8))
            return false;
        break;
    case kIntra:
        if (!readDctBlock(bits, coefficients, kIntraDc, true))
            return false;
        operations.idctPut(small, 8, coefficients);
        break;
    case kFill:
        fill(dst, pitch, takeByte(kColours), columns, rows);
        return true;
    case kPattern:
        drawPattern(small, 8);
        break;
    case kRaw:
        drawRaw(small, 8);
        break;
    default:
        return false;
    }
    operations.scale2x(small, dst, pitch, columns, rows);
    return true;
}

bool BinkVideoDecoder::drawBlock(BitReader& bits, int type, uint8_t* dst, int pitch, const uint8_t* reference,
                                 ptrdiff_t blockOffset, ptrdiff_t referenceLimit, int columns, int rows) {
    const uint8_t* source = nullptr;
    alignas(16) int32_t coefficients[64];
    switch (type) {
    case kSkip:
        // Same position in the reference; nothing is read from the stream.
        copyBlock(dst, reference + blockOffset, pitch);
        return true;
    case kScaled:
        return drawScaled(bits, dst, pitch, columns, rows);
    case kMotion:
        if (!motionSource(reference, blockOffset, referenceLimit, pitch, source))
            return false;
        copyBlock(dst, source, pitch);
        return true;
    case kRun:
        return readRunBlock(bits, dst, pitch);
    case kResidue: {
        if (!motionSource(reference, blockOffset, referenceLimit, pitch, source))
            return false;
        copyBlock(dst, source, pitch);
        int16_t residue[64] = {};
        // The 7-bit budget limits how many residue values and refinements are read.
        readResidue(bits, residue, int(bits.read(7)));
        operations.addResidue(dst, pitch, residue);
        return true;
    }
    case kIntra:
        if (!readDctBlock(bits, coefficients, kIntraDc, true))
            return false;
        operations.idctPut(dst, pitch, coefficients);
        return true;
    case kFill:
        fill(dst, pitch, takeByte(kColours), 8, 8);
        return true;
    case kInter:
        if (!motionSource(reference, blockOffset, referenceLimit, pitch, source))
            return false;
        copyBlock(dst, source, pitch);
        // Uses the inter DC bundle and quantisers; the result is added to the motion-copied
        // pixels.
        if (!readDctBlock(bits, coefficients, kInterDc, false))
            return false;
        operations.idctAdd(dst, pitch, coefficients);
        return true;
    case kPattern:
        drawPattern(dst, pitch);
        return true;
    case kRaw:
        drawRaw(dst, pitch);
        return true;
    default:
        return false;
    }
}

bool BinkVideoDecoder::decodePlane(BitReader& bits, BinkVideoFrame& frame, int planeIndex, bool chroma) {
    const int pitch = frame.pitch[planeIndex];
    const int rowsStored = frame.storedRows[planeIndex];
    // Block counts come from the padded pitch and stored rows.
    const int bw = pitch / 8, bh = rowsStored / 8;
    uint8_t* plane = frame.plane(planeIndex);

    // Revision 'k' may code a whole plane as one value. Only the visible size (half for chroma) is
    // filled, and the stream resumes at the next 32-bit boundary.
    if (revision == 'k' && bits.readBit()) {
        const uint8_t value = uint8_t(bits.read(8));
        const int fillWidth = chroma ? width / 2 : width, fillHeight = chroma ? height / 2 : height;
        fill(plane, pitch, value, fillWidth, fillHeight);
        bits.alignTo32();
        return true;
    }

    // Planes narrower than 8 count as one block column.
    const uint32_t planeWidth = uint32_t(std::max(chroma ? width / 2 : width, 8));
    const uint32_t widthBlocks = (planeWidth + 7) / 8;
    // Each bundle's count field is floorLog2(limit + 511) + 1 bits wide, listed in bundle order.
    // Example: 40 blocks per row give floorLog2(551) + 1 = 10 bits.
    const unsigned perRow = unsigned(floorLog2(widthBlocks + 511) + 1);
    const unsigned counts[kBundleCount] = {perRow,
                                           unsigned(floorLog2(widthBlocks / 2 + 511) + 1),
                                           unsigned(floorLog2(64 * uint32_t(bw) + 511) + 1),
                                           unsigned(floorLog2(8 * uint32_t(bw) + 511) + 1),
                                           perRow,
                                           perRow,
                                           perRow,
                                           perRow,
                                           unsigned(floorLog2(48 * uint32_t(bw) + 511) + 1)};
    for (int k = 0; k < kBundleCount; ++k) {
        Bundle& b = bundles[k];
        b.countBits = counts[k];
        // The high-nibble colour trees come just before the colour bundle's own tree, and the
        // colour chain restarts each plane.
        if (k == kColours) {
            for (Tree& tree : colourHighTrees)
                if (!readTree(bits, tree))
                    return false;
            lastColourHigh = 0;
        }
        // DC bundles carry no tree.
        if (k != kIntraDc && k != kInterDc && !readTree(bits, b.tree))
            return false;
        // Every bundle starts the plane empty.
        b.write = ptrdiff_t(b.start);
        b.read = b.start;
    }

    // Without a previous frame the plane being drawn is its own reference.
    const uint8_t* reference = previous.data.empty() ? plane : previous.plane(planeIndex);
    const ptrdiff_t referenceLimit = (ptrdiff_t(bh - 1) * pitch + bw - 1) * 8;
    for (int by = 0; by < bh; ++by) {
        // Bundles are refilled at the start of each block row; refill reads only for those already
        // used up.
        for (int k = 0; k < kBundleCount; ++k)
            if (!refill(bits, k))
                return false;
        for (int bx = 0; bx < bw; ++bx) {
            const int type = takeByte(kBlockTypes);
            // A scaled block covers 2 × 2 blocks and is drawn only at an even column and row.
            // Elsewhere its type marks a covered cell, which is passed over together with the one
            // to its right.
            if (type == kScaled && ((bx | by) & 1)) {
                ++bx;
                continue;
            }
            const ptrdiff_t offset = ptrdiff_t(8 * by) * pitch + 8 * bx;
            // At the right and bottom edge a scaled block is cut to what the padded plane holds.
            const int columns = std::min(16, pitch - 8 * bx), rows = std::min(16, rowsStored - 8 * by);
            if (!drawBlock(bits, type, plane + offset, pitch, reference, offset, referenceLimit, columns,
                           rows))
                return false;
            if (type == kScaled)
                ++bx;
        }
    }
    bits.alignTo32();
    return true;
}

bool BinkVideoDecoder::decode(const uint8_t* packet, size_t size, BinkVideoFrame& frame) {
    if (!decodeInto(packet, size, frame))
        return false;
    // The whole frame is copied to become the next reference.
    previous = frame;
    return true;
}

const BinkVideoFrame* BinkVideoDecoder::decodeNext(const uint8_t* packet, size_t size) {
    if (!decodeInto(packet, size, next))
        return nullptr;
    // next receives the old reference's buffers for reuse; the returned frame belongs to the
    // decoder and changes with the next decode.
    std::swap(previous, next);
    return &previous;
}

bool BinkVideoDecoder::decodeInto(const uint8_t* packet, size_t size, BinkVideoFrame& frame) {
    if (width <= 0)
        return false;
    // Resized, and so zeroed, before the packet checks: a refused packet still leaves a blank
    // frame.
    frame.resize(width, height, hasAlpha);
    if (packet == nullptr || size >= kMaxPacketBytes)
        return false;
    BitReader bits(packet, size);
    const size_t end = size * 8;
    // From revision 'i' a 32-bit word comes before the first plane and after the alpha plane.
    if (revision >= 'i')
        bits.skip(32);
    if (hasAlpha) {
        if (!decodePlane(bits, frame, 3, false))
            return false;
        if (revision >= 'i')
            bits.skip(32);
    }
    for (int plane = 0; plane < 3; ++plane) {
        const int index = plane == 0 ? 0 : (swapChroma ? 3 - plane : plane);
        if (!decodePlane(bits, frame, index, plane != 0))
            return false;
        // Once the stream is used up after luma or the first chroma plane, the planes not yet
        // decoded stay zero.
        if (plane < 2 && bits.position() >= end)
            break;
    }
    // Counts successfully decoded frames.
    ++frameCounter;
    return true;
}

} // namespace Assets

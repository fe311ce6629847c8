/*
 * Serialises a picture description into one Bink video packet, bit by bit, so tests can feed known
 * streams to a decoder. writeBinkVideoPacket orders the planes and hands each to writePlane.
 * writePlane sends the plane's tree headers, then uses blockValues to collect, per block row, the
 * values each bundle needs and the bits blocks read inline (coefficients, residues, run flags). It
 * then interleaves bundle refills, sent through PlaneWriter, with each row's inline bits. One
 * BitWriter is threaded through every step, so call order is stream order; the random generators
 * keep their values within the limits the writer checks with require.
 */
#include "tests/support/bink_video_writer.h"

#include "Assets/bink_video_tables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace TestSupport {

namespace {

using namespace Assets::BinkTables;

// Block types; each value is what goes into the types and sub-types bundles, so the order matters.
enum { kSkip, kScaled, kMotion, kRun, kResidue, kIntra, kFill, kInter, kPattern, kRaw };
// Bundle indices in stream order; kBundles (9) sizes every per-bundle array.
enum { kTypes, kSubTypes, kColours, kPatterns, kXOff, kYOff, kIntraDc, kInterDc, kRuns, kBundles };

void require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("bink video writer: ") + what);
}

// Significant bits: 0 for 0, 3 for 5.
unsigned bitLength(uint32_t v) {
    return v == 0 ? 0 : unsigned(32 - std::countl_zero(v));
}

// A sent tree: its number and map (leaf → value), to code values.
struct SentTree {
    uint8_t number = 0;
    // map[leaf] is the value that leaf codes; identity until writeTree reorders it.
    std::array<uint8_t, 16> map{};

    // Finds the leaf holding value by linear scan and writes that leaf's code; a value absent from
    // the map, such as anything above 15, throws.
    void code(BitWriter& out, uint32_t value) const {
        for (int leaf = 0; leaf < 16; ++leaf)
            if (map[leaf] == value) {
                out.bits(kTreeCodes[number][leaf], kTreeLengths[number][leaf]);
                return;
            }
        require(false, "value not in the tree's map");
    }
};

// Writes a tree header and returns the tree it describes. Tree 0 sends only its 4-bit number and
// keeps the identity map; otherwise a 1 flag selects a list of named symbols and a 0 flag selects
// seeded merge passes over the identity order.
SentTree writeTree(BitWriter& out, const BinkTreeHeader& header) {
    SentTree tree;
    tree.number = header.number;
    for (int i = 0; i < 16; ++i)
        tree.map[i] = uint8_t(i);
    out.bits(header.number, 4);
    if (header.number == 0)
        return tree;
    if (!header.named.empty()) {
        // The count goes as size - 1 in 3 bits, so 1 to 8 symbols fit.
        require(header.named.size() <= 8, "at most 8 named symbols");
        out.bit(true).bits(uint32_t(header.named.size() - 1), 3);
        std::vector<uint8_t> map;
        for (uint8_t s : header.named) {
            out.bits(s, 4);
            map.push_back(s);
        }
        // Symbols not named follow in ascending order: named {5, 2} gives 5, 2, 0, 1, 3, 4, 6,
        // ..., 15.
        for (uint8_t s = 0; s < 16 && map.size() < 16; ++s)
            if (std::find(header.named.begin(), header.named.end(), s) == header.named.end())
                map.push_back(s);
        std::copy(map.begin(), map.end(), tree.map.begin());
        return tree;
    }
    // The field holds the last pass index, so 3 means four merges, of runs 1, 2, 4 and 8, which
    // spans all 16 leaves.
    require(header.passes <= 3, "at most 4 merge passes");
    out.bit(false).bits(header.passes, 2);
    // Seeding from the header makes the merge bits, and so the map, repeatable.
    std::mt19937 choices(header.mergeSeed);
    std::array<uint8_t, 16> in = tree.map;
    // Each pass merges neighbouring runs of size 2^pass: while both runs have items, a choice bit
    // picks the next value (1 takes the second run's), and leftovers are copied without bits. At
    // pass 0, bit 1 turns the pair 0, 1 into 1, 0.
    for (int pass = 0; pass <= header.passes; ++pass) {
        const size_t size = size_t(1) << pass;
        std::array<uint8_t, 16> merged{};
        for (size_t t = 0; t < 16; t += 2 * size) {
            size_t a = t, b = t + size, o = t;
            while (a < t + size && b < t + 2 * size) {
                const bool second = (choices() & 1) != 0;
                out.bit(second);
                merged[o++] = second ? in[b++] : in[a++];
            }
            while (a < t + size)
                merged[o++] = in[a++];
            while (b < t + 2 * size)
                merged[o++] = in[b++];
        }
        in = merged;
    }
    tree.map = in;
    return tree;
}

// Copies bit i from bit i % 8 of byte i / 8, so the bits land at out's current position with no
// byte alignment.
void appendBits(BitWriter& out, const BitWriter& from) {
    for (size_t i = 0; i < from.bitCount(); ++i)
        out.bit((from.bytes()[i / 8] >> (i % 8)) & 1);
}

// Magnitude in width bits, then a sign bit only when non-zero: -3 in 4 bits is 0011 then 1, and 0
// is just 0000.
void signedField(BitWriter& out, int32_t v, unsigned width) {
    out.bits(uint32_t(std::abs(v)), width);
    if (v != 0)
        out.bit(v < 0);
}

// Bit planes of a coefficient list (DCT blocks) or residue (masks): walks the decoder's work list,
// deciding each bit from the values. `value(n)` is the value of coefficient number n.
struct ListCoder {
    int number[128];
    // Mode 0 is a group of 20, 1 a group of 16, 2 a group of 4, 3 one coefficient; number 0 with
    // mode 0 marks a spent slot.
    uint8_t mode[128];
    // Starting mid-array leaves 64 slots for prepending and 64 for appending.
    int front = 64, back = 64;
    void append(int n, uint8_t m) {
        number[back] = n;
        mode[back++] = m;
    }
};

// Magnitude threshold of a group entry: the numbers it still covers.
bool anySignificant(const std::function<bool(int)>& significant, int first, int count) {
    // Callers clip count so first + count never passes 64.
    for (int n = first; n < first + count; ++n)
        if (significant(n))
            return true;
    return false;
}

// Codes AC coefficients 1 to 63 as bit planes from the highest down; coefficient 0 is skipped
// because blockValues sends the DC through a bundle.
void writeCoefficients(BitWriter& out, const std::array<int32_t, 64>& values, uint8_t quantiser) {
    unsigned planes = 0;
    for (int n = 1; n < 64; ++n) {
        require(std::abs(values[n]) < (1 << 15), "coefficient too large");
        planes = std::max(planes, bitLength(uint32_t(std::abs(values[n]))));
    }
    out.bits(planes, 4);
    ListCoder list;
    // Groups 4-23, 24-43 and 44-63 plus single entries 1, 2 and 3 cover every coefficient from 1
    // to 63.
    for (int n : {4, 24, 44})
        list.append(n, 0);
    for (int n : {1, 2, 3})
        list.append(n, 3);
    bool coded[64] = {};
    for (int plane = int(planes) - 1; plane >= 0; --plane) {
        auto significant = [&](int n) { return !coded[n] && std::abs(values[n]) >= (1 << plane); };
        // A coefficient is coded at the first plane where it is significant, so its top bit is
        // implied and only lower bits and the sign follow: 5 at plane 2 writes 01 and a sign, and
        // at plane 0 only the sign goes.
        auto value = [&](int n) {
            const uint32_t m = uint32_t(std::abs(values[n]));
            if (plane == 0) {
                out.bit(values[n] < 0);
            } else {
                out.bits(m - (1u << plane), unsigned(plane));
                out.bit(values[n] < 0);
            }
            coded[n] = true;
        };
        // In an active group, bit 0 codes the coefficient now; bit 1 prepends it as a single entry
        // before front, which this walk has passed, so it is next tested on the following plane.
        auto handle = [&](int n) {
            if (significant(n)) {
                out.bit(false);
                value(n);
            } else {
                out.bit(true);
                list.number[--list.front] = n;
                list.mode[list.front] = 3;
            }
        };
        // Walks from the front as it stood at the start of the plane; back is reread each step, so
        // entries appended now are reached in this plane.
        for (int pos = list.front; pos < list.back;) {
            const int c = list.number[pos];
            const uint8_t m = list.mode[pos];
            if (c == 0 && m == 0) {
                ++pos;
                continue;
            }
            const int span = m == 0 ? 20 : m == 1 ? 16 : m == 2 ? 4 : 1;
            // One activity bit per live entry; inactive entries stay for the next plane.
            const bool act = anySignificant(significant, c, std::min(span, 64 - c));
            out.bit(act);
            if (!act) {
                ++pos;
                continue;
            }
            switch (m) {
            // The slot becomes a 16-group at c + 4 and pos stays, so it is tested again at once:
            // for c = 4, coefficients 4-7 are handled and then 8-23 tested.
            case 0:
                list.number[pos] = c + 4;
                list.mode[pos] = 1;
                for (int i = 0; i < 4; ++i)
                    handle(c + i);
                break;
            // The 16-group splits into four 4-groups: this slot keeps c, c + 4, c + 8 and c + 12
            // are appended, and the slot is retested as a 4-group.
            case 1:
                list.mode[pos] = 2;
                for (int i = 1; i <= 3; ++i)
                    list.append(c + 4 * i, 2);
                break;
            case 2:
                list.number[pos] = 0;
                list.mode[pos++] = 0;
                for (int i = 0; i < 4; ++i)
                    handle(c + i);
                break;
            // A single entry is active only when its coefficient is significant, so it is coded
            // and spent.
            default:
                value(c);
                list.number[pos] = 0;
                list.mode[pos++] = 0;
                break;
            }
        }
    }
    out.bits(quantiser, 4);
}

// Codes 64 residue values as masks from the top bit down under a budget of set bits. At each mask,
// coefficients already found get a refinement bit, then the group walk (as in writeCoefficients,
// with 0-3 as one 4-group) finds new ones and sends only their sign. Each set refinement bit and
// each new coefficient spends one unit, and overspending stops the writer mid-stream. For a lone
// 5: budget 2, first 2; mask 4 finds it (budget 1), mask 2 sends 0, mask 1 sends 1 (budget 0).
void writeResidue(BitWriter& out, const std::array<int16_t, 64>& values, int budgetWanted) {
    unsigned top = 0;
    int needed = 0;
    for (int n = 0; n < 64; ++n) {
        require(std::abs(values[n]) < 256, "residue too large");
        top = std::max(top, bitLength(uint32_t(std::abs(values[n]))));
        needed += std::popcount(uint32_t(std::abs(values[n])));
    }
    // A negative budgetWanted sends the exact set-bit count, which the walk never exceeds; a
    // smaller budget truncates the residue.
    const int budgetField = budgetWanted < 0 ? needed : budgetWanted;
    require(budgetField < 128, "residue budget above 127");
    out.bits(uint32_t(budgetField), 7);
    // first is the top bit's index; an all-zero residue still runs one mask of 1 and sends only
    // inactive bits.
    const unsigned first = top == 0 ? 0 : top - 1;
    require(first < 8, "residue mask");
    out.bits(first, 3);
    int budget = budgetField;
    ListCoder list;
    for (int n : {4, 24, 44})
        list.append(n, 0);
    list.append(0, 2);
    std::vector<int> coded;
    bool done[64] = {};
    for (int mask = 1 << first; mask; mask >>= 1) {
        // Coefficients are refined in the order they were found; those found at this mask are
        // first refined at the next one.
        for (int n : coded) {
            const bool set = (std::abs(values[n]) & mask) != 0;
            out.bit(set);
            if (set && --budget < 0)
                return;
        }
        auto significant = [&](int n) { return !done[n] && std::abs(values[n]) >= mask; };
        // New coefficients send only a sign, with the current mask as their top bit; false means
        // the budget is overspent.
        auto code = [&](int n) {
            out.bit(values[n] < 0);
            done[n] = true;
            coded.push_back(n);
            return --budget >= 0;
        };
        for (int pos = list.front; pos < list.back;) {
            const int c = list.number[pos];
            const uint8_t m = list.mode[pos];
            if (c == 0 && m == 0) {
                ++pos;
                continue;
            }
            const int span = m == 0 ? 20 : m == 1 ? 16 : m == 2 ? 4 : 1;
            const bool act = anySignificant(significant, c, std::min(span, 64 - c));
            out.bit(act);
            if (!act) {
                ++pos;
                continue;
            }
            switch (m) {
            // A 20-group becomes a 16-group at c + 4 and is retested, while a 4-group is spent;
            // both then handle their four coefficients the same way.
            case 0:
            case 2:
                if (m == 0) {
                    list.number[pos] = c + 4;
                    list.mode[pos] = 1;
                } else {
                    list.number[pos] = 0;
                    list.mode[pos++] = 0;
                }
                for (int i = 0; i < 4; ++i) {
                    if (significant(c + i)) {
                        out.bit(false);
                        if (!code(c + i))
                            return;
                    } else {
                        out.bit(true);
                        list.number[--list.front] = c + i;
                        list.mode[list.front] = 3;
                    }
                }
                break;
            case 1:
                list.mode[pos] = 2;
                for (int i = 1; i <= 3; ++i)
                    list.append(c + 4 * i, 2);
                break;
            // The single entry is spent, then coded; overspending the budget ends the walk.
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

// Everything one plane's block row takes from the bundles, and the bits its blocks read inline.
struct RowValues {
    // Values per bundle, in block order, that this row's blocks take.
    std::array<std::vector<int32_t>, kBundles> values;
    // Bits the row's blocks read straight from the stream; writePlane appends them after the row's
    // refills.
    BitWriter inline_;
};

// Adds one block's data under type (the sub-type for scaled blocks); kScaled itself or any unknown
// type throws.
void blockValues(const BinkBlock& block, uint8_t type, RowValues& row) {
    auto& v = row.values;
    size_t colour = 0;
    auto takeColour = [&]() {
        // Colours are taken in order; running out throws, while extra ones are ignored.
        require(colour < block.colours.size(), "block has too few colours");
        v[kColours].push_back(block.colours[colour++]);
    };
    auto motion = [&]() {
        v[kXOff].push_back(block.dx);
        v[kYOff].push_back(block.dy);
    };
    switch (type) {
    case kSkip:
        break;
    case kMotion:
        motion();
        break;
    case kRun: {
        // Run blocks send a 4-bit pattern inline, then per run its length - 1 to the runs bundle,
        // an inline one-colour flag, and one colour or one per pixel; a 63-pixel total takes one
        // more colour for the last pixel.
        row.inline_.bits(block.runPattern, 4);
        int filled = 0;
        for (const BinkRun& run : block.runs) {
            require(run.length >= 1 && run.length <= 16, "run length 1 to 16");
            v[kRuns].push_back(run.length - 1);
            row.inline_.bit(run.oneColour);
            for (int j = 0; j < (run.oneColour ? 1 : run.length); ++j)
                takeColour();
            filled += run.length;
        }
        // Runs that pass 64 are written as given: the decoder must refuse them.
        if (filled == 63)
            takeColour();
        break;
    }
    case kResidue:
        motion();
        writeResidue(row.inline_, block.residue, block.residueBudget);
        break;
    // Intra and inter DCs use separate bundles; inter blocks also take a motion offset.
    case kIntra:
    case kInter:
        if (type == kInter)
            motion();
        v[type == kIntra ? kIntraDc : kInterDc].push_back(block.dc);
        writeCoefficients(row.inline_, block.coefficients, block.quantiser);
        break;
    case kFill:
        takeColour();
        break;
    // Two colours, then each pattern byte as one patterns value.
    case kPattern:
        takeColour();
        takeColour();
        for (uint8_t p : block.pattern)
            v[kPatterns].push_back(p);
        break;
    case kRaw:
        for (int i = 0; i < 64; ++i)
            takeColour();
        break;
    default:
        require(false, "bad block type");
    }
}

struct PlaneWriter {
    char revision;
    const BinkPlane& plane;
    BitWriter& out;
    // Indexed by bundle; the two DC entries stay unused.
    std::array<SentTree, kBundles> trees;
    // Trees for a colour's high nibble, chosen by the previous colour's high nibble.
    std::array<SentTree, 16> highTrees;
    // High nibble of the last colour in this plane, 0 before the first; it carries across refills.
    unsigned lastHigh = 0;

    uint32_t storedColour(uint32_t shown) const {
        if (revision >= 'i')
            return shown;
        // Sign-magnitude around 128: 128 + m for bit 7 clear, 128 − m for bit 7 set.
        require(shown != 0, "colour 0 cannot be sent before revision 'i'");
        // 200 is stored as 72 (128 + 72), 100 as 0x80 | 28, 128 as 0; 0 would need magnitude 128,
        // which seven bits cannot hold.
        return shown >= 128 ? shown - 128 : 0x80 | (128 - shown);
    }

    // High nibble through the tree picked by the previous high nibble, then the low nibble through
    // the colours tree.
    void colour(uint32_t shown) {
        const uint32_t v = storedColour(shown);
        highTrees[lastHigh].code(out, v >> 4);
        lastHigh = v >> 4;
        trees[kColours].code(out, v & 15);
    }

    void writeCount(int bundle, unsigned countBits, uint32_t count) {
        require(count < (1u << countBits), "refill count too large for its field");
        // Revision 'k' XORs block-type counts with 0xBB, so 0 is stored as 0xBB; 0xBB itself would
        // be stored as 0, which is refused.
        if (revision == 'k' && (bundle == kTypes || bundle == kSubTypes)) {
            require(count != 0xBB, "block-type count 0xBB cannot be sent in revision 'k'");
            count = count == 0 ? 0xBB : count ^ 0xBB;
        }
        out.bits(count, countBits);
    }

    // Sends the count, then nothing for an empty list, otherwise each bundle's own form; the
    // one-value form, flagged by a bit, is used only when the plane allows it and all values are
    // equal.
    void writeRefill(int bundle, unsigned countBits, const std::vector<int32_t>& values) {
        writeCount(bundle, countBits, uint32_t(values.size()));
        if (values.empty())
            return;
        const bool allSame = plane.oneValueForms && std::all_of(values.begin(), values.end(),
                                                                [&](int32_t x) { return x == values[0]; });
        const SentTree& tree = trees[bundle];
        switch (bundle) {
        case kTypes:
        case kSubTypes:
            out.bit(allSame);
            if (allSame) {
                out.bits(uint32_t(values[0]), 4);
                break;
            }
            {
                // Types are run-coded against the last literal (0 at each refill's start): symbols
                // 12 to 15 stand for the runs in kBlockTypeRuns[0..3], the highest code whose run
                // fits is chosen, and runs leave last unchanged.
                int32_t last = 0;
                for (size_t i = 0; i < values.size();) {
                    size_t same = 0;
                    while (i + same < values.size() && values[i + same] == last)
                        ++same;
                    int code = -1;
                    for (int c = 3; c >= 0 && code < 0; --c)
                        if (same >= kBlockTypeRuns[c])
                            code = c;
                    if (code >= 0) {
                        tree.code(out, uint32_t(12 + code));
                        i += kBlockTypeRuns[code];
                    } else {
                        tree.code(out, uint32_t(values[i]));
                        last = values[i++];
                    }
                }
            }
            break;
        case kColours:
            out.bit(allSame);
            if (allSame)
                colour(uint32_t(values[0]));
            else
                for (int32_t c : values)
                    colour(uint32_t(c));
            break;
        // Each byte goes as its low nibble, then its high nibble, both through the patterns tree.
        case kPatterns:
            for (int32_t p : values) {
                tree.code(out, uint32_t(p) & 15);
                tree.code(out, uint32_t(p) >> 4);
            }
            break;
        // One-value form is a 4-bit signed field; otherwise each magnitude goes through the tree,
        // which limits it to 15, plus a sign for non-zero values.
        case kXOff:
        case kYOff:
            out.bit(allSame);
            if (allSame) {
                signedField(out, values[0], 4);
            } else {
                for (int32_t x : values) {
                    tree.code(out, uint32_t(std::abs(x)));
                    if (x != 0)
                        out.bit(x < 0);
                }
            }
            break;
        case kIntraDc:
        case kInterDc: {
            // The first DC goes whole: intra as 11 unsigned bits, inter as a 10-bit signed field.
            if (bundle == kIntraDc) {
                require(values[0] >= 0 && values[0] < 2048, "first intra DC out of 11 bits");
                out.bits(uint32_t(values[0]), 11);
            } else {
                require(std::abs(values[0]) < 1024, "first inter DC out of 10 bits");
                signedField(out, values[0], 10);
            }
            // Later DCs go as differences in groups of up to 8, each led by a 4-bit width. For
            // 100, 103, 101: 100 in 11 bits, width 2, then 11 with sign 0 and 10 with sign 1;
            // width 0 sends no more bits.
            for (size_t i = 1; i < values.size(); i += 8) {
                const size_t end = std::min(values.size(), i + 8);
                unsigned width = 0;
                for (size_t j = i; j < end; ++j)
                    width = std::max(width, bitLength(uint32_t(std::abs(values[j] - values[j - 1]))));
                require(width < 16, "DC step too large");
                out.bits(width, 4);
                if (width)
                    for (size_t j = i; j < end; ++j)
                        signedField(out, values[j] - values[j - 1], width);
            }
            break;
        }
        case kRuns:
            out.bit(allSame);
            if (allSame)
                out.bits(uint32_t(values[0]), 4);
            else
                for (int32_t r : values)
                    tree.code(out, uint32_t(r));
            break;
        }
    }
};

// Revision 'k' may send a plane as flat, with one 8-bit value and no trees or blocks; otherwise
// trees, row values and interleaved refills follow, and the plane ends on a 32-bit boundary.
void writePlane(BitWriter& out, char revision, const BinkPlane& plane, int planeWidth, int bw, int bh) {
    if (revision == 'k') {
        out.bit(plane.flat);
        if (plane.flat) {
            out.bits(plane.flatValue, 8);
            out.alignTo32();
            return;
        }
    }
    require(plane.blocks.size() == size_t(bw) * size_t(bh), "one block per grid position");
    PlaneWriter writer{revision, plane, out, {}, {}, 0};
    // Tree order is types, sub-types, the 16 high-nibble trees, colours, patterns, x and y
    // offsets, runs; DC bundles have no tree.
    for (int k = 0; k < kBundles; ++k) {
        if (k == kColours)
            for (int t = 0; t < 16; ++t)
                writer.highTrees[size_t(t)] = writeTree(out, plane.colourHighTrees[size_t(t)]);
        if (k != kIntraDc && k != kInterDc)
            writer.trees[size_t(k)] = writeTree(out, plane.trees[size_t(k)]);
    }

    // What each row takes.
    std::vector<RowValues> rows(static_cast<size_t>(bh));
    for (int by = 0; by < bh; ++by) {
        RowValues& row = rows[size_t(by)];
        for (int bx = 0; bx < bw; ++bx) {
            // Top-left of the 2 x 2 cell holding this position.
            const int anchorX = bx & ~1, anchorY = by & ~1;
            const BinkBlock& anchor = plane.blocks[size_t(anchorY) * size_t(bw) + size_t(anchorX)];
            // A scaled block's bottom row adds just one kScaled type and skips its second column;
            // the top row's second column was skipped when the block itself was written.
            if (anchor.type == kScaled && (anchorX != bx || anchorY != by)) {
                require(bx == anchorX, "scaled block must sit at an even column");
                row.values[kTypes].push_back(kScaled);
                ++bx;
                continue;
            }
            const BinkBlock& block = plane.blocks[size_t(by) * size_t(bw) + size_t(bx)];
            row.values[kTypes].push_back(block.type);
            // A scaled block sends its type, sub-type and data once, then skips the next column.
            if (block.type == kScaled) {
                require(bx % 2 == 0 && by % 2 == 0, "scaled block must sit at an even column and row");
                row.values[kSubTypes].push_back(block.subType);
                require(block.subType == kRun || block.subType == kIntra || block.subType == kFill ||
                            block.subType == kPattern || block.subType == kRaw,
                        "bad scaled sub-type");
                blockValues(block, block.subType, row);
                ++bx;
            } else {
                blockValues(block, block.type, row);
            }
        }
    }

    // Block columns of the pixel width, at least one: 320 pixels gives 40.
    const unsigned widthBlocks = unsigned((std::max(planeWidth, 8) + 7) / 8);
    // countBits(40) is bitLength(551) = 10, and even a count of 0 gets 9 bits.
    auto countBits = [](uint32_t n) { return bitLength(n + 511); };
    const unsigned perRow = countBits(widthBlocks);
    // Sub-types size by half the columns, colours by 64 per block, patterns by 8 and runs by 48;
    // the rest by the plane's columns.
    const unsigned bits[kBundles] = {perRow,
                                     countBits(widthBlocks / 2),
                                     countBits(64 * unsigned(bw)),
                                     countBits(8 * unsigned(bw)),
                                     perRow,
                                     perRow,
                                     perRow,
                                     perRow,
                                     countBits(48 * unsigned(bw))};
    // Refills wait until the values already sent have all been consumed by earlier rows.
    std::array<size_t, kBundles> written{}, consumed{};
    std::array<bool, kBundles> exhausted{};
    for (int by = 0; by < bh; ++by) {
        for (int k = 0; k < kBundles; ++k) {
            // A bundle with unread values, or one closed by an empty refill, sends nothing this
            // row.
            if (exhausted[size_t(k)] || written[size_t(k)] > consumed[size_t(k)])
                continue;
            // Send this row's values, or those of the next row that takes any.
            int source = by;
            // If this row takes none, the next row that does is sent early: a bundle used only in
            // row 2 of 4 is refilled at row 0, skipped at rows 1 and 2, and closed at row 3.
            while (source < bh && rows[size_t(source)].values[size_t(k)].empty())
                ++source;
            // No later row takes values, so one empty refill ends the bundle.
            if (source == bh) {
                writer.writeRefill(k, bits[k], {});
                exhausted[size_t(k)] = true;
                continue;
            }
            const auto& values = rows[size_t(source)].values[size_t(k)];
            writer.writeRefill(k, bits[k], values);
            written[size_t(k)] += values.size();
        }
        appendBits(out, rows[size_t(by)].inline_);
        for (int k = 0; k < kBundles; ++k)
            consumed[size_t(k)] += rows[size_t(by)].values[size_t(k)].size();
    }
    out.alignTo32();
}

} // namespace

// An alpha plane (index 3) comes first when present, then luma, then chroma at half the pixel
// width; from revision 'i', a 32-bit word leads and a 32-bit zero follows the alpha plane.
std::vector<uint8_t> writeBinkVideoPacket(char revision, int width, int height,
                                          const BinkVideoPicture& picture) {
    const bool alpha = picture.planes.size() == 4;
    require(picture.planes.size() == 3 || alpha, "three or four planes");
    BitWriter out;
    if (revision >= 'i')
        out.bits(0x5EED, 32);
    auto plane = [&](int index) {
        const bool chroma = index == 1 || index == 2;
        writePlane(out, revision, picture.planes[size_t(index)], chroma ? width / 2 : width,
                   binkBlocksWide(width, chroma), binkBlocksHigh(height, chroma));
    };
    if (alpha) {
        plane(3);
        if (revision >= 'i')
            out.bits(0, 32);
    }
    plane(0);
    // From revision 'h' on the stream carries Cr before Cb.
    plane(revision > 'g' ? 2 : 1);
    plane(revision > 'g' ? 1 : 2);
    return out.bytes();
}

// Every block gets one colour; other fields keep BinkBlock's defaults.
BinkPlane binkFillPlane(int blocks, uint8_t colour) {
    BinkPlane plane;
    plane.blocks.resize(size_t(blocks));
    for (BinkBlock& b : plane.blocks)
        b.colours = {colour};
    return plane;
}

// ---- Random pictures -------------------------------------------------------------------------

BinkTreeHeader randomBinkTreeHeader(std::mt19937& random, uint8_t number) {
    // Half the time 1 to 8 distinct named symbols, otherwise 0 to 3 merge passes with a random
    // seed, all within writeTree's limits.
    BinkTreeHeader header;
    header.number = number;
    if (random() % 2) {
        std::vector<uint8_t> all(16);
        for (int i = 0; i < 16; ++i)
            all[size_t(i)] = uint8_t(i);
        std::shuffle(all.begin(), all.end(), random);
        all.resize(1 + random() % 8);
        header.named = all;
    } else {
        header.passes = uint8_t(random() % 4);
        header.mergeSeed = random();
    }
    return header;
}

namespace {

// Index i comes with chance weights[i] / total: for {1, 3}, pick 0 gives 0 and picks 1 to 3 give
// 1.
int weighted(std::mt19937& random, const int* weights, int count) {
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += weights[i];
    int pick = int(random() % uint32_t(total));
    for (int i = 0; i < count; ++i) {
        if (pick < weights[i])
            return i;
        pick -= weights[i];
    }
    return count - 1;
}

// Never 0, which storedColour rejects before revision 'i'.
uint8_t anyColour(std::mt19937& random) {
    return uint8_t(1 + random() % 255);
}

void randomContent(std::mt19937& random, BinkBlock& block, uint8_t type) {
    switch (type) {
    case kRun: {
        block.runPattern = uint8_t(random() % 16);
        // Lengths are cut to what target leaves, so runs total 63 or 64.
        const int target = 63 + int(random() % 2);
        int filled = 0;
        while (filled < 63) {
            BinkRun run;
            run.length = uint8_t(std::min<int>(target - filled, 1 + int(random() % 16)));
            run.oneColour = random() % 2;
            for (int j = 0; j < (run.oneColour ? 1 : run.length); ++j)
                block.colours.push_back(anyColour(random));
            filled += run.length;
            block.runs.push_back(run);
        }
        if (filled == 63)
            block.colours.push_back(anyColour(random));
        break;
    }
    case kIntra:
    case kInter: {
        // Intra DC fits 11 unsigned bits; inter DC lies in -1023 to 1023.
        block.dc = type == kIntra ? int32_t(random() % 2048) : int32_t(random() % 2047) - 1023;
        // Up to 11 coefficients at positions 1 to 63, which may repeat, with magnitudes below
        // 2^maxBits.
        const int count = int(random() % 12);
        const int maxBits = 1 + int(random() % 11);
        for (int i = 0; i < count; ++i) {
            const int n = 1 + int(random() % 63);
            block.coefficients[size_t(n)] = int32_t(random() % (1u << maxBits)) * (random() % 2 ? 1 : -1);
        }
        block.quantiser = uint8_t(random() % 16);
        break;
    }
    case kFill:
        block.colours = {anyColour(random)};
        break;
    case kPattern:
        block.colours = {anyColour(random), anyColour(random)};
        for (uint8_t& p : block.pattern)
            p = uint8_t(random());
        break;
    case kRaw:
        for (int i = 0; i < 64; ++i)
            block.colours.push_back(anyColour(random));
        break;
    case kResidue: {
        // Up to 9 entries in -15 to 15; positions may repeat.
        const int count = int(random() % 10);
        for (int i = 0; i < count; ++i)
            block.residue[random() % 64] = int16_t(int(random() % 31) - 15);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Scaled blocks are placed only at even positions and mark their 2 x 2 cell as covered, so the
// other positions in that cell stay default blocks, which writePlane never reads.
BinkPlane randomBinkPlane(std::mt19937& random, int bw, int bh, const BinkRandomPlaneOptions& options) {
    BinkPlane plane;
    for (int k = 0; k < kBundles; ++k)
        plane.trees[size_t(k)] = randomBinkTreeHeader(random, uint8_t(random() % 16));
    for (auto& tree : plane.colourHighTrees)
        tree = randomBinkTreeHeader(random, uint8_t(random() % 16));
    plane.oneValueForms = random() % 4 != 0;
    plane.blocks.resize(size_t(bw) * size_t(bh));
    const int motionWidth = options.motionWidth ? options.motionWidth : 8 * bw;
    const int motionHeight = options.motionHeight ? options.motionHeight : 8 * bh;
    std::vector<bool> covered(plane.blocks.size());
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const size_t at = size_t(by) * size_t(bw) + size_t(bx);
            if (covered[at])
                continue;
            BinkBlock& block = plane.blocks[at];
            int weights[10];
            std::copy(options.typeWeights, options.typeWeights + 10, weights);
            // With referenceAllowed false, skip, motion, residue and inter blocks are excluded.
            if (!options.referenceAllowed)
                weights[kSkip] = weights[kMotion] = weights[kResidue] = weights[kInter] = 0;
            if (bx % 2 || by % 2)
                weights[kScaled] = 0;
            // Motion reads must stay inside the area both decoders hold alike.
            const int x = 8 * bx, y = 8 * by;
            // A moving block must lie inside the motion area, and the clamps keep the moved block
            // inside too: at x = 0, dx is at least 0.
            const bool canMove = x + 8 <= motionWidth && y + 8 <= motionHeight;
            if (!canMove)
                weights[kMotion] = weights[kResidue] = weights[kInter] = weights[kSkip] = 0;
            block.type = uint8_t(weighted(random, weights, 10));
            if (block.type == kMotion || block.type == kResidue || block.type == kInter) {
                block.dx = int8_t(std::clamp(int(random() % 31) - 15, -x, motionWidth - 8 - x));
                block.dy = int8_t(std::clamp(int(random() % 31) - 15, -y, motionHeight - 8 - y));
            }
            if (block.type == kScaled) {
                static const uint8_t subTypes[5] = {kRun, kIntra, kFill, kPattern, kRaw};
                block.subType = subTypes[weighted(random, options.scaledWeights, 5)];
                randomContent(random, block, block.subType);
                // Positions past the grid edge are skipped, so a scaled block on the last column
                // or row marks only what exists.
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        if (by + dy < bh && bx + dx < bw)
                            covered[size_t(by + dy) * size_t(bw) + size_t(bx + dx)] = true;
            } else {
                randomContent(random, block, block.type);
            }
        }
    return plane;
}

} // namespace TestSupport

#pragma once

#include "tests/support/bink_writer.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace TestSupport {

// A tree description: the tree number and how its 16-entry symbol map is sent. Tree 0 always
// uses the identity map. Otherwise `named` (1 to 8 symbols) sends the start of the map
// explicitly, or, when empty, `passes` + 1 merge passes (0 to 3) rearrange the identity with
// choice bits drawn from `mergeSeed`.
struct BinkTreeHeader {
    uint8_t number = 0;
    std::vector<uint8_t> named;
    uint8_t passes = 0;
    uint32_t mergeSeed = 1;
};

// One run of a run block: `length` pixels (1 to 16) of one colour, or of a colour each.
struct BinkRun {
    uint8_t length = 1;
    bool oneColour = true;
};

// One 8 × 8 block (or a 16 × 16 scaled block: type 1 with `subType`). Only the fields of its
// type are written.
struct BinkBlock {
    uint8_t type = 6;
    uint8_t subType = 6;
    std::vector<uint8_t> colours;     // in the order the block takes them
    std::array<uint8_t, 8> pattern{}; // pattern blocks: one byte per row
    int8_t dx = 0, dy = 0;            // motion, residue and inter blocks
    uint8_t runPattern = 0;
    std::vector<BinkRun> runs;              // filling 63 or 64 positions
    int32_t dc = 0;                         // intra and inter blocks
    std::array<int32_t, 64> coefficients{}; // by coefficient number (1 to 63; |v| < 2^15)
    uint8_t quantiser = 0;
    std::array<int16_t, 64> residue{}; // residue blocks, by coefficient number (|v| < 2^8)
    int residueBudget = -1;            // −1: exactly what the values need
};

// One plane of a frame. `blocks` covers the plane's block grid row by row; a scaled block sits at
// an even column and row and the other three positions it covers are ignored.
struct BinkPlane {
    bool flat = false; // revision 'k': the whole plane one value
    uint8_t flatValue = 0;
    std::vector<BinkBlock> blocks;
    std::array<BinkTreeHeader, 9> trees{}; // per bundle (the two DC entries are not sent)
    std::array<BinkTreeHeader, 16> colourHighTrees{};
    bool oneValueForms = true; // send a refill whose values are all equal in the one-value form
};

struct BinkVideoPicture {
    std::vector<BinkPlane> planes; // Y, Cb, Cr and, with an alpha plane, alpha
};

// The video packet of one frame for a movie of width × height and the given revision letter.
std::vector<uint8_t> writeBinkVideoPacket(char revision, int width, int height,
                                          const BinkVideoPicture& picture);

// Block grid of a plane: luma and alpha in 8-pixel blocks, chroma in 8-pixel blocks of the halved
// size (⌈width/16⌉ × ⌈height/16⌉).
inline int binkBlocksWide(int width, bool chroma) {
    return chroma ? (width + 15) / 16 : (width + 7) / 8;
}
inline int binkBlocksHigh(int height, bool chroma) {
    return chroma ? (height + 15) / 16 : (height + 7) / 8;
}

// A plane of `blocks` fill blocks of one colour (trees 0, one-value forms).
BinkPlane binkFillPlane(int blocks, uint8_t colour);

// Random pictures for decoder cross-checks and benchmarks.
struct BinkRandomPlaneOptions {
    bool referenceAllowed = true;          // skip, motion, residue and inter blocks (not in a first frame)
    int motionWidth = 0, motionHeight = 0; // area motion may read from (0: the block grid)
    int typeWeights[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int scaledWeights[5] = {1, 1, 1, 1, 1}; // sub-types run, intra, fill, pattern, raw
};
BinkPlane randomBinkPlane(std::mt19937& random, int blocksWide, int blocksHigh,
                          const BinkRandomPlaneOptions& options);
BinkTreeHeader randomBinkTreeHeader(std::mt19937& random, uint8_t number);

} // namespace TestSupport

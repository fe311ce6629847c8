#pragma once

#include "Assets/uninitialized_allocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Assets {

class BitReader;

// One decoded cut-scene picture: planar YUV 4:2:0 (Y, Cb, Cr) and, when the file has one, an alpha
// plane. Each plane's storage covers the whole 8 × 8 block grid, so it can be larger than the
// visible picture.
struct BinkVideoFrame {
    std::vector<uint8_t> data;           // all planes
    std::array<size_t, 4> planeStart{};  // offset of each plane in `data` (alpha: 0 when absent)
    std::array<int32_t, 4> pitch{};      // bytes per stored row
    std::array<int32_t, 4> storedRows{}; // rows of storage
    int32_t width = 0, height = 0;       // visible size
    bool hasAlpha = false;

    uint8_t* plane(int index) { return data.data() + planeStart[index]; }
    const uint8_t* plane(int index) const { return data.data() + planeStart[index]; }

    // Sizes the storage for a picture of width × height and zeroes it.
    void resize(int32_t width, int32_t height, bool alpha);

    // RGBA8 of the visible picture into `rgba` (width × height × 4 bytes); alpha is always 255.
    static void toRgba(const BinkVideoFrame& frame, uint8_t* rgba);
};

// Decoder of the video packets of a Bink cut-scene (revisions 'd' to 'k'). Frames must be decoded in
// order by one thread at a time: blocks copy from the last good frame.
class BinkVideoDecoder {
public:
    struct Tree {
        uint8_t number = 0;
        std::array<uint8_t, 16> symbols{}; // leaf index → value
    };

    // A value stream of one plane. `write` is where the next value read from the bitstream goes
    // (-1 when the stream is exhausted for this plane), `read` the next value a block takes; both
    // are byte offsets into the decoder's bundle storage. The storage is not cleared when it is
    // sized: bytes from `filled` to `end` have never been written and read as zero.
    struct Bundle {
        unsigned countBits = 0;
        Tree tree;
        size_t start = 0, end = 0;
        ptrdiff_t write = -1;
        size_t read = 0;
        size_t filled = 0;
    };

    enum BundleIndex {
        kBlockTypes,
        kSubBlockTypes,
        kColours,
        kPatterns,
        kXOffsets,
        kYOffsets,
        kIntraDc,
        kInterDc,
        kRuns,
        kBundleCount
    };

    struct Operations {
        void (*idctPut)(uint8_t* dst, int pitch, int32_t* block) = nullptr;
        void (*idctAdd)(uint8_t* dst, int pitch, int32_t* block) = nullptr;
        void (*scale2x)(const uint8_t* src, uint8_t* dst, int pitch, int columns, int rows) = nullptr;
        void (*addResidue)(uint8_t* dst, int pitch, const int16_t* block) = nullptr;
    };

    static constexpr uint32_t kAlphaFlag = 0x00100000;
    static constexpr size_t kMaxPacketBytes = size_t(1) << 28;

    int32_t width = 0, height = 0;
    uint8_t revision = 0;
    bool hasAlpha = false;
    bool swapChroma = false;
    int32_t frameCounter = 0;
    std::array<Bundle, kBundleCount> bundles{};
    std::array<Tree, 16> colourHighTrees{};
    int32_t lastColourHigh = 0;
    Operations operations;
    BinkVideoFrame previous;
    BinkVideoFrame next; // where decodeNext draws; the frame before `previous` until then
    std::vector<uint8_t, UninitializedAllocator<uint8_t>> bundleStorage;

    // False for a size that is not positive or too large to address.
    bool init(int32_t width, int32_t height, uint8_t revision, uint32_t videoFlags);
    // One frame. The packet needs kBitReaderPadding readable bytes after `size` (the container's
    // copy has them). False on any error; `frame` is then undefined and `previous` unchanged.
    bool decode(const uint8_t* packet, size_t size, BinkVideoFrame& frame);
    // As decode, into the decoder's own storage: the frame returned is `previous`, valid until the
    // next call. Null on any error, `previous` then unchanged.
    const BinkVideoFrame* decodeNext(const uint8_t* packet, size_t size);

private:
    bool decodeInto(const uint8_t* packet, size_t size, BinkVideoFrame& frame);
    bool decodePlane(BitReader& bits, BinkVideoFrame& frame, int planeIndex, bool chroma);
    bool readTree(BitReader& bits, Tree& tree);
    bool refill(BitReader& bits, int bundle);
    bool drawBlock(BitReader& bits, int type, uint8_t* dst, int pitch, const uint8_t* reference,
                   ptrdiff_t blockOffset, ptrdiff_t referenceLimit, int columns, int rows);
    bool drawScaled(BitReader& bits, uint8_t* dst, int pitch, int columns, int rows);
    void drawPattern(uint8_t* dst, int pitch);
    void drawRaw(uint8_t* dst, int pitch);
    bool readRunBlock(BitReader& bits, uint8_t* dst, int pitch);
    bool readDctBlock(BitReader& bits, int32_t* block, int dcBundle, bool intra);
    bool motionSource(const uint8_t* reference, ptrdiff_t blockOffset, ptrdiff_t limit, int pitch,
                      const uint8_t*& source);
    uint32_t symbol(BitReader& bits, const Tree& tree) const;

    uint8_t takeByte(int bundle) {
        const size_t at = bundles[bundle].read++;
        return at < bundles[bundle].filled ? bundleStorage[at] : 0;
    }
    int16_t takeDc(int bundle);
};

} // namespace Assets

/*
 * Turns a texture dictionary file into decoded RGBA images, and sorts images by how they use
 * alpha. readTxd checks the engine, reads the whole file, finds the dictionary chunk, parses it
 * and decodes the base level of each texture that has a raster. With keep set, it then hands the
 * parsed dictionary to Rw as the current one, which keptTexDictionary returns. alphaStats scans
 * alpha in up to three stages over consecutive pixel ranges: AVX2 blocks of 32 when built in and
 * present, SSE2 blocks of 16, then a scalar tail, all feeding one partial count and one lowest
 * value.
 */
#include "Assets/txd_reader.h"

#include "Assets/avx2_paths.h"
#include "Assets/read_file.h"
#include "Assets/rw_engine.h"
#include "Rw/engine.h"
#include "Rw/tex_dictionary.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace Assets {

namespace {

TxdImage decodeTexture(const Rw::Texture& texture) {
    const Rw::Raster& raster = texture.raster;
    TxdImage image;
    image.name = texture.name;
    // A raster whose level list is empty still reports one level.
    image.mipLevels = std::max<int32_t>(1, static_cast<int32_t>(raster.levels.size()));
    image.rasterFormat = static_cast<int32_t>(raster.format);
    image.width = raster.width;
    image.height = raster.height;
    Rw::decodeBaseLevel(raster, image.pixels);
    return image;
}

} // namespace

// Checks run in a fixed order: engine (status 4), then file (3), then chunk and parse (4).
// Textures without a raster are skipped, so the result can hold fewer images than the dictionary
// has textures.
TxdResult readTxd(const std::string& path, bool keep) {
    if (!ensureRwEngine())
        return Engine::Status{4, "librw engine not started"};
    ReadResult file = readFile(path);
    if (!file)
        return Engine::Status{3, "failed to open txd " + path};
    const std::vector<uint8_t>& bytes = file.value();
    // Built once, so a missing dictionary chunk and a failed parse give the same status.
    const Engine::Status parseError{4, "failed to parse txd " + path};

    Rw::ChunkReader top(bytes.data(), bytes.size());
    Rw::Chunk chunk;
    if (!top.findClamped(Rw::kTexDictionary, chunk))
        return parseError;
    std::optional<Rw::TexDictionary> dictionary = Rw::readTexDictionary(chunk);
    if (!dictionary)
        return parseError;

    std::vector<TxdImage> images;
    images.reserve(dictionary->textures.size());
    for (const Rw::Texture& texture : dictionary->textures)
        if (texture.hasRaster)
            images.push_back(decodeTexture(texture));
    // Materials keep only texture names, so only the current dictionary is kept alive.
    if (keep)
        Rw::setCurrentTexDictionary(std::make_shared<const Rw::TexDictionary>(std::move(*dictionary)));
    return images;
}

// Decodes without touching the current dictionary.
TxdResult loadTxd(const std::string& path) {
    return readTxd(path, false);
}
// Decodes and makes this dictionary the current one, releasing the previous one.
TxdResult loadTxdForLevel(const std::string& path) {
    return readTxd(path, true);
}

std::shared_ptr<const Rw::TexDictionary> keptTexDictionary() {
    return Rw::currentTexDictionary();
}

namespace {

#if defined(__SSE2__) || defined(_M_X64)

// The alpha bytes of 16 pixels at a time packed into one register: per block, the lowest alpha and
// the number of partial ones (16..239) in byte counters, summed before they can wrap.
void alphaStatsBlocks(const uint8_t* pixels, size_t blocks, size_t& partial, uint8_t& lowest) {
    // Each 4-byte pixel loaded as a little-endian 32-bit lane has alpha in its top byte, so
    // shifting right by 24 leaves it in the low byte. The signed and unsigned packs keep 0..255
    // unchanged and gather the 16 alphas into 16 bytes. Subtracting 16 wraps 0..15 to 240..255 and
    // 240..255 to 224..239, so min(shifted, 223) == shifted holds only for 16..239. The compare
    // gives -1 per match, and subtracting it adds 1. For example, alpha 10 becomes 250 and is not
    // counted, while alpha 200 becomes 184 and is.
    const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi8(16),
                  partialTop = _mm_set1_epi8(char(223));
    __m128i lowestBytes = _mm_set1_epi8(char(255));
    for (size_t done = 0; done < blocks;) {
        // Each byte counter gains at most 1 per block, so a run of 255 blocks cannot wrap it.
        const size_t run = std::min<size_t>(blocks - done, 255);
        __m128i counters = zero;
        for (size_t b = 0; b < run; ++b, pixels += 64) {
            auto alphas = [&](int at) {
                return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + at)), 24);
            };
            const __m128i a = _mm_packus_epi16(_mm_packs_epi32(alphas(0), alphas(16)),
                                               _mm_packs_epi32(alphas(32), alphas(48)));
            lowestBytes = _mm_min_epu8(lowestBytes, a);
            const __m128i shifted = _mm_sub_epi8(a, sixteen); // 16..239 becomes 0..223
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(_mm_min_epu8(shifted, partialTop), shifted));
        }
        // Summing against zero adds each half's eight byte counters into a 64-bit lane; the most
        // is 8 × 255, which fits the 32 bits read.
        const __m128i sums = _mm_sad_epu8(counters, zero);
        partial += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        done += run;
    }
    alignas(16) uint8_t lowestLanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lowestLanes), lowestBytes);
    // The result is combined with the caller's lowest value rather than replacing it, so
    // successive stages accumulate.
    for (uint8_t v : lowestLanes)
        lowest = std::min(lowest, v);
}

#endif

#ifdef TAVOMIRE_AVX2

// The alpha bytes of eight pixels, each in the low byte of its 32-bit lane.
TAVOMIRE_AVX2_TARGET __m256i alphasOfEight(const uint8_t* pixels) {
    return _mm256_srli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), 24);
}

// As alphaStatsBlocks, 32 pixels at a time. The packs interleave the lanes' pixels, which neither the
// lowest value nor the count minds.
TAVOMIRE_AVX2_TARGET void alphaStatsBlocksAvx2(const uint8_t* pixels, size_t blocks, size_t& partial,
                                               uint8_t& lowest) {
    const __m256i zero = _mm256_setzero_si256(), sixteen = _mm256_set1_epi8(16),
                  partialTop = _mm256_set1_epi8(char(223));
    __m256i lowestBytes = _mm256_set1_epi8(char(255));
    for (size_t done = 0; done < blocks;) {
        const size_t run = std::min<size_t>(blocks - done, 255);
        __m256i counters = zero;
        // 128 bytes per block: 32 pixels, with the same 255-block run limit and the same wrap
        // trick as the SSE2 path.
        for (size_t b = 0; b < run; ++b, pixels += 128) {
            const __m256i a = _mm256_packus_epi16(
                _mm256_packs_epi32(alphasOfEight(pixels), alphasOfEight(pixels + 32)),
                _mm256_packs_epi32(alphasOfEight(pixels + 64), alphasOfEight(pixels + 96)));
            lowestBytes = _mm256_min_epu8(lowestBytes, a);
            const __m256i shifted = _mm256_sub_epi8(a, sixteen); // 16..239 becomes 0..223
            counters =
                _mm256_sub_epi8(counters, _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, partialTop), shifted));
        }
        alignas(32) uint64_t sums[4];
        // The four 64-bit sums each cover eight byte counters of one quarter.
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums), _mm256_sad_epu8(counters, zero));
        partial += size_t(sums[0] + sums[1] + sums[2] + sums[3]);
        done += run;
    }
    alignas(32) uint8_t lowestLanes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowestLanes), lowestBytes);
    for (uint8_t v : lowestLanes)
        lowest = std::min(lowest, v);
}

#endif

} // namespace

// n counts whole pixels, so trailing bytes past a multiple of 4 are ignored, and an empty image is
// opaque. For example, n = 100 with AVX2 gives 96 pixels in 3 blocks, 0 SSE2 blocks and 4 scalar
// pixels. Without AVX2, SSE2 takes 6 blocks (96 pixels) and the scalar loop takes 4.
int alphaStats(const TxdImage& image) {
    const size_t n = image.pixels.size() / 4;
    if (n == 0)
        return 0;
    // alpha[4 * i] is pixel i's fourth byte.
    const uint8_t* alpha = image.pixels.data() + 3;
    size_t partial = 0;
    uint8_t lowest = 255;
    size_t first = 0;
#ifdef TAVOMIRE_AVX2
    if (Simd::processorHasAvx2()) {
        first = n / 32 * 32;
        alphaStatsBlocksAvx2(image.pixels.data(), n / 32, partial, lowest);
    }
#endif
#if defined(__SSE2__) || defined(_M_X64)
    const size_t blocks = (n - first) / 16;
    alphaStatsBlocks(image.pixels.data() + 4 * first, blocks, partial, lowest);
    first += blocks * 16;
#endif
    // The rest counted in runs with a 32-bit counter and the lowest alpha kept, so that the loop vectorises.
    constexpr size_t kRun = size_t(1) << 20;
    for (size_t start = first; start < n; start += kRun) {
        const size_t end = std::min(n, start + kRun);
        uint32_t runPartial = 0;
        for (size_t i = start; i < end; ++i) {
            const uint8_t a = alpha[4 * i];
            // Same wrap as the SIMD paths: 10 becomes 250 and is not counted, 239 becomes 223 and
            // is counted, 240 becomes 224 and is not.
            runPartial += uint8_t(a - 16) < 224; // 16..239
            lowest = std::min(lowest, a);
        }
        partial += runPartial;
    }
    // Strictly more than a tenth: with n = 1000, 101 partial pixels give 2, but 100 fall through
    // to the lowest-alpha test.
    if (static_cast<float>(partial) > static_cast<float>(n) * 0.1f)
        return 2;
    return lowest < 128 ? 1 : 0;
}

// A scalar scan that stops at the first alpha below 128; an empty image gives false.
bool hasLowAlpha(const TxdImage& image) {
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] < 128)
            return true;
    return false;
}

} // namespace Assets

#include "Assets/bink_video_rgba.h"

#include "Assets/avx2_paths.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define TAVOMIRE_RGBA_SSE2 1
#include <emmintrin.h>
#endif

namespace Assets {

namespace {

// The conversion's products of each 8-bit sample, worked out once: the sums below then round exactly as
// the products written out per pixel would.
struct YuvTerms {
    std::array<float, 256> luma{}, redV{}, greenU{}, greenV{}, blueU{};
};

constexpr YuvTerms makeYuvTerms() {
    YuvTerms terms;
    for (int i = 0; i < 256; ++i) {
        const float c = float(i) - 128.0f;
        terms.luma[size_t(i)] = (float(i) - 16.0f) * 1.164f;
        terms.redV[size_t(i)] = 1.596f * c;
        terms.greenU[size_t(i)] = 0.3917f * c;
        terms.greenV[size_t(i)] = 0.8134f * c;
        terms.blueU[size_t(i)] = 2.017f * c;
    }
    return terms;
}

constexpr YuvTerms kYuvTerms = makeYuvTerms();

uint8_t rgbChannel(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

void rgbaPixel(float l, float redV, float greenU, float greenV, float blueU, uint8_t* out) {
    out[0] = rgbChannel(l + redV);
    out[1] = rgbChannel(l - greenU - greenV);
    out[2] = rgbChannel(l + blueU);
    out[3] = 255;
}

// Pixels from `x` to the row's end, one at a time; `out` is the row's start.
void rgbaRowScalar(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t x, int32_t width,
                   uint8_t* out) {
    const YuvTerms& t = kYuvTerms;
    for (out += size_t(x) * 4; x < width; x += 2, out += 8) {
        const size_t u = cb[x / 2], v = cr[x / 2];
        const float redV = t.redV[v], greenU = t.greenU[u], greenV = t.greenV[v], blueU = t.blueU[u];
        rgbaPixel(t.luma[luma[x]], redV, greenU, greenV, blueU, out);
        if (x + 1 < width)
            rgbaPixel(t.luma[luma[x + 1]], redV, greenU, greenV, blueU, out + 4);
    }
}

// Both rows of a chroma row pair from `x` on, one pixel at a time; `second` rows are null when the
// picture ends after the first.
void rgbaRowsScalar(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb, const uint8_t* cr,
                    int32_t x, int32_t width, uint8_t* row, uint8_t* secondRow) {
    rgbaRowScalar(luma, cb, cr, x, width, row);
    if (secondLuma != nullptr)
        rgbaRowScalar(secondLuma, cb, cr, x, width, secondRow);
}

#ifdef TAVOMIRE_RGBA_SSE2

// Eight pixels at a time with the same single-precision operations in the same order as the
// tables and rgbaPixel, so every byte matches; the rest of the row goes through rgbaRowScalar.
// The chroma terms of eight pixels serve the same eight pixels of both rows of a pair.
__m128 bytesToFloats(__m128i bytes) {
    return _mm_cvtepi32_ps(bytes);
}

// One channel of four pixels, rounded as rgbChannel rounds but not yet clamped: the saturating packs
// in storeEightSse2 do that and give the same bytes (a value below 0 truncates to 0 or less, one above
// 255 to 255 or more).
__m128i unclampedChannel(__m128 v) {
    return _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
}

// Each chroma term of four chroma samples, twice over: pixels 0-3 in the first register, 4-7 in the
// second.
struct ChromaTermsSse2 {
    __m128 redV[2], greenU[2], greenV[2], blueU[2];
};

inline ChromaTermsSse2 chromaTermsSse2(const uint8_t* cb, const uint8_t* cr) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 chromaBias = _mm_set1_ps(128.0f);
    uint32_t cbBytes, crBytes;
    std::memcpy(&cbBytes, cb, 4);
    std::memcpy(&crBytes, cr, 4);
    const __m128 u = _mm_sub_ps(
        bytesToFloats(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(cbBytes)), zero), zero)),
        chromaBias);
    const __m128 v = _mm_sub_ps(
        bytesToFloats(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(crBytes)), zero), zero)),
        chromaBias);
    const __m128 redV = _mm_mul_ps(_mm_set1_ps(1.596f), v), greenU = _mm_mul_ps(_mm_set1_ps(0.3917f), u);
    const __m128 greenV = _mm_mul_ps(_mm_set1_ps(0.8134f), v), blueU = _mm_mul_ps(_mm_set1_ps(2.017f), u);
    return {{_mm_unpacklo_ps(redV, redV), _mm_unpackhi_ps(redV, redV)},
            {_mm_unpacklo_ps(greenU, greenU), _mm_unpackhi_ps(greenU, greenU)},
            {_mm_unpacklo_ps(greenV, greenV), _mm_unpackhi_ps(greenV, greenV)},
            {_mm_unpacklo_ps(blueU, blueU), _mm_unpackhi_ps(blueU, blueU)}};
}

inline void storeEightSse2(const uint8_t* luma, const ChromaTermsSse2& c, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 lumaBias = _mm_set1_ps(16.0f), lumaScale = _mm_set1_ps(1.164f);
    const __m128i luma16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma)), zero);
    const __m128 l0 =
        _mm_mul_ps(_mm_sub_ps(bytesToFloats(_mm_unpacklo_epi16(luma16, zero)), lumaBias), lumaScale);
    const __m128 l1 =
        _mm_mul_ps(_mm_sub_ps(bytesToFloats(_mm_unpackhi_epi16(luma16, zero)), lumaBias), lumaScale);
    const __m128i red = _mm_packs_epi32(unclampedChannel(_mm_add_ps(l0, c.redV[0])),
                                        unclampedChannel(_mm_add_ps(l1, c.redV[1])));
    const __m128i green =
        _mm_packs_epi32(unclampedChannel(_mm_sub_ps(_mm_sub_ps(l0, c.greenU[0]), c.greenV[0])),
                        unclampedChannel(_mm_sub_ps(_mm_sub_ps(l1, c.greenU[1]), c.greenV[1])));
    const __m128i blue = _mm_packs_epi32(unclampedChannel(_mm_add_ps(l0, c.blueU[0])),
                                         unclampedChannel(_mm_add_ps(l1, c.blueU[1])));
    // Bytes R0..R7 G0..G7 and B0..B7 A0..A7, interleaved into R G B A per pixel.
    const __m128i redGreen = _mm_packus_epi16(red, green);
    const __m128i blueAlpha = _mm_packus_epi16(blue, _mm_set1_epi16(255));
    const __m128i pairsRG = _mm_unpacklo_epi8(redGreen, _mm_srli_si128(redGreen, 8));
    const __m128i pairsBA = _mm_unpacklo_epi8(blueAlpha, _mm_srli_si128(blueAlpha, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(pairsRG, pairsBA));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(pairsRG, pairsBA));
}

void rgbaRowsSse2(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb, const uint8_t* cr,
                  int32_t x, int32_t width, uint8_t* row, uint8_t* secondRow) {
    for (; x + 8 <= width; x += 8) {
        const ChromaTermsSse2 terms = chromaTermsSse2(cb + x / 2, cr + x / 2);
        storeEightSse2(luma + x, terms, row + size_t(x) * 4);
        if (secondLuma != nullptr)
            storeEightSse2(secondLuma + x, terms, secondRow + size_t(x) * 4);
    }
    rgbaRowsScalar(luma, secondLuma, cb, cr, x, width, row, secondRow);
}

#endif

#ifdef TAVOMIRE_AVX2

TAVOMIRE_AVX2_TARGET inline __m256i unclampedChannels(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}

// Sixteen pixels at a time, each value through the same operations as in storeEightSse2. The pixels
// are held as 0-3 and 8-11 in one register and 4-7 and 12-15 in the other: each 128-bit half then
// pairs every chroma term with its two pixels by in-half unpacks, and the in-half packs give the
// channels back in pixel order.
struct ChromaTermsAvx2 {
    __m256 redV[2], greenU[2], greenV[2], blueU[2];
};

TAVOMIRE_AVX2_TARGET inline ChromaTermsAvx2 chromaTermsAvx2(const uint8_t* cb, const uint8_t* cr) {
    const __m256 chromaBias = _mm256_set1_ps(128.0f);
    // Chroma 0-3 in the low half, 4-7 in the high one.
    const __m256 u = _mm256_sub_ps(
        _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)))),
        chromaBias);
    const __m256 v = _mm256_sub_ps(
        _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)))),
        chromaBias);
    const __m256 redV = _mm256_mul_ps(_mm256_set1_ps(1.596f), v);
    const __m256 greenU = _mm256_mul_ps(_mm256_set1_ps(0.3917f), u);
    const __m256 greenV = _mm256_mul_ps(_mm256_set1_ps(0.8134f), v);
    const __m256 blueU = _mm256_mul_ps(_mm256_set1_ps(2.017f), u);
    return {{_mm256_unpacklo_ps(redV, redV), _mm256_unpackhi_ps(redV, redV)},
            {_mm256_unpacklo_ps(greenU, greenU), _mm256_unpackhi_ps(greenU, greenU)},
            {_mm256_unpacklo_ps(greenV, greenV), _mm256_unpackhi_ps(greenV, greenV)},
            {_mm256_unpacklo_ps(blueU, blueU), _mm256_unpackhi_ps(blueU, blueU)}};
}

TAVOMIRE_AVX2_TARGET inline void storeSixteenAvx2(const uint8_t* luma, const ChromaTermsAvx2& c,
                                                  uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256 lumaBias = _mm256_set1_ps(16.0f), lumaScale = _mm256_set1_ps(1.164f);
    const __m256i luma16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma)));
    const __m256 l0 = _mm256_mul_ps(
        _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(luma16, zero)), lumaBias), lumaScale);
    const __m256 l1 = _mm256_mul_ps(
        _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_unpackhi_epi16(luma16, zero)), lumaBias), lumaScale);
    const __m256i red = _mm256_packs_epi32(unclampedChannels(_mm256_add_ps(l0, c.redV[0])),
                                           unclampedChannels(_mm256_add_ps(l1, c.redV[1])));
    const __m256i green =
        _mm256_packs_epi32(unclampedChannels(_mm256_sub_ps(_mm256_sub_ps(l0, c.greenU[0]), c.greenV[0])),
                           unclampedChannels(_mm256_sub_ps(_mm256_sub_ps(l1, c.greenU[1]), c.greenV[1])));
    const __m256i blue = _mm256_packs_epi32(unclampedChannels(_mm256_add_ps(l0, c.blueU[0])),
                                            unclampedChannels(_mm256_add_ps(l1, c.blueU[1])));
    // Per half: bytes R G of 8 pixels and B A of the same, interleaved into R G B A of pixels
    // 0-3 and 4-7 (low half) and 8-11 and 12-15 (high half).
    const __m256i redGreen = _mm256_packus_epi16(red, green);
    const __m256i blueAlpha = _mm256_packus_epi16(blue, _mm256_set1_epi16(255));
    const __m256i pairsRG = _mm256_unpacklo_epi8(redGreen, _mm256_srli_si256(redGreen, 8));
    const __m256i pairsBA = _mm256_unpacklo_epi8(blueAlpha, _mm256_srli_si256(blueAlpha, 8));
    const __m256i first = _mm256_unpacklo_epi16(pairsRG, pairsBA);
    const __m256i second = _mm256_unpackhi_epi16(pairsRG, pairsBA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(first, second, 0x31));
}

TAVOMIRE_AVX2_TARGET void rgbaRowsAvx2(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb,
                                       const uint8_t* cr, int32_t width, uint8_t* row, uint8_t* secondRow) {
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const ChromaTermsAvx2 terms = chromaTermsAvx2(cb + x / 2, cr + x / 2);
        storeSixteenAvx2(luma + x, terms, row + size_t(x) * 4);
        if (secondLuma != nullptr)
            storeSixteenAvx2(secondLuma + x, terms, secondRow + size_t(x) * 4);
    }
    rgbaRowsSse2(luma, secondLuma, cb, cr, x, width, row, secondRow);
}

#endif

// The two rows of a picture that share a chroma row; the second luma and output rows are null when
// the picture ends after the first.
using RowPairConversion = void (*)(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb,
                                   const uint8_t* cr, int32_t width, uint8_t* row, uint8_t* secondRow);

void scalarRows(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb, const uint8_t* cr,
                int32_t width, uint8_t* row, uint8_t* secondRow) {
    rgbaRowsScalar(luma, secondLuma, cb, cr, 0, width, row, secondRow);
}

#ifdef TAVOMIRE_RGBA_SSE2
void sse2Rows(const uint8_t* luma, const uint8_t* secondLuma, const uint8_t* cb, const uint8_t* cr,
              int32_t width, uint8_t* row, uint8_t* secondRow) {
    rgbaRowsSse2(luma, secondLuma, cb, cr, 0, width, row, secondRow);
}
#endif

RowPairConversion rowConversion(RgbaConversion conversion) {
    switch (conversion) {
    case RgbaConversion::Scalar:
        return scalarRows;
    case RgbaConversion::Sse2:
#ifdef TAVOMIRE_RGBA_SSE2
        return sse2Rows;
#else
        return nullptr;
#endif
    case RgbaConversion::Avx2:
#ifdef TAVOMIRE_AVX2
        return Simd::processorHasAvx2() ? rgbaRowsAvx2 : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

void convertRows(RowPairConversion convertPair, const BinkVideoFrame& frame, uint8_t* rgba) {
    const size_t rowBytes = size_t(frame.width) * 4;
    for (int32_t y = 0; y < frame.height; y += 2) {
        const uint8_t* luma = frame.plane(0) + size_t(y) * size_t(frame.pitch[0]);
        const uint8_t* cb = frame.plane(1) + size_t(y / 2) * size_t(frame.pitch[1]);
        const uint8_t* cr = frame.plane(2) + size_t(y / 2) * size_t(frame.pitch[2]);
        uint8_t* row = rgba + size_t(y) * rowBytes;
        const bool second = y + 1 < frame.height;
        convertPair(luma, second ? luma + frame.pitch[0] : nullptr, cb, cr, frame.width, row,
                    second ? row + rowBytes : nullptr);
    }
}

RowPairConversion widestRowConversion() {
    for (RgbaConversion conversion : {RgbaConversion::Avx2, RgbaConversion::Sse2})
        if (RowPairConversion rows = rowConversion(conversion))
            return rows;
    return scalarRows;
}

} // namespace

bool rgbaConversionAvailable(RgbaConversion conversion) {
    return rowConversion(conversion) != nullptr;
}

bool toRgbaThrough(RgbaConversion conversion, const BinkVideoFrame& frame, uint8_t* rgba) {
    const RowPairConversion row = rowConversion(conversion);
    if (row == nullptr)
        return false;
    convertRows(row, frame, rgba);
    return true;
}

void BinkVideoFrame::toRgba(const BinkVideoFrame& frame, uint8_t* rgba) {
    static const RowPairConversion widest = widestRowConversion();
    convertRows(widest, frame, rgba);
}

} // namespace Assets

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

#ifdef TAVOMIRE_RGBA_SSE2

// Eight pixels at a time with the same single-precision operations in the same order as the
// tables and rgbaPixel, so every byte matches; the rest of the row goes through rgbaRowScalar.
__m128 bytesToFloats(__m128i bytes) {
    return _mm_cvtepi32_ps(bytes);
}

// One channel of four pixels, rounded as rgbChannel rounds but not yet clamped: the saturating packs
// in rgbaRowSse2 do that and give the same bytes (a value below 0 truncates to 0 or less, one above
// 255 to 255 or more).
__m128i unclampedChannel(__m128 v) {
    return _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
}

void rgbaRowSse2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t x, int32_t width,
                 uint8_t* row) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 lumaBias = _mm_set1_ps(16.0f), lumaScale = _mm_set1_ps(1.164f);
    const __m128 chromaBias = _mm_set1_ps(128.0f);
    const __m128 redScale = _mm_set1_ps(1.596f), greenUScale = _mm_set1_ps(0.3917f);
    const __m128 greenVScale = _mm_set1_ps(0.8134f), blueScale = _mm_set1_ps(2.017f);
    for (uint8_t* out = row + size_t(x) * 4; x + 8 <= width; x += 8, out += 32) {
        uint32_t cbBytes, crBytes;
        std::memcpy(&cbBytes, cb + x / 2, 4);
        std::memcpy(&crBytes, cr + x / 2, 4);
        const __m128i luma16 =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x)), zero);
        const __m128 l0 =
            _mm_mul_ps(_mm_sub_ps(bytesToFloats(_mm_unpacklo_epi16(luma16, zero)), lumaBias), lumaScale);
        const __m128 l1 =
            _mm_mul_ps(_mm_sub_ps(bytesToFloats(_mm_unpackhi_epi16(luma16, zero)), lumaBias), lumaScale);
        const __m128 u = _mm_sub_ps(bytesToFloats(_mm_unpacklo_epi16(
                                        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(cbBytes)), zero), zero)),
                                    chromaBias);
        const __m128 v = _mm_sub_ps(bytesToFloats(_mm_unpacklo_epi16(
                                        _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(crBytes)), zero), zero)),
                                    chromaBias);
        const __m128 redV = _mm_mul_ps(redScale, v), greenU = _mm_mul_ps(greenUScale, u);
        const __m128 greenV = _mm_mul_ps(greenVScale, v), blueU = _mm_mul_ps(blueScale, u);
        // Each chroma term serves two neighbouring pixels.
        const __m128 redV0 = _mm_unpacklo_ps(redV, redV), redV1 = _mm_unpackhi_ps(redV, redV);
        const __m128 greenU0 = _mm_unpacklo_ps(greenU, greenU), greenU1 = _mm_unpackhi_ps(greenU, greenU);
        const __m128 greenV0 = _mm_unpacklo_ps(greenV, greenV), greenV1 = _mm_unpackhi_ps(greenV, greenV);
        const __m128 blueU0 = _mm_unpacklo_ps(blueU, blueU), blueU1 = _mm_unpackhi_ps(blueU, blueU);
        const __m128i red =
            _mm_packs_epi32(unclampedChannel(_mm_add_ps(l0, redV0)), unclampedChannel(_mm_add_ps(l1, redV1)));
        const __m128i green = _mm_packs_epi32(unclampedChannel(_mm_sub_ps(_mm_sub_ps(l0, greenU0), greenV0)),
                                              unclampedChannel(_mm_sub_ps(_mm_sub_ps(l1, greenU1), greenV1)));
        const __m128i blue = _mm_packs_epi32(unclampedChannel(_mm_add_ps(l0, blueU0)),
                                             unclampedChannel(_mm_add_ps(l1, blueU1)));
        // Bytes R0..R7 G0..G7 and B0..B7 A0..A7, interleaved into R G B A per pixel.
        const __m128i redGreen = _mm_packus_epi16(red, green);
        const __m128i blueAlpha = _mm_packus_epi16(blue, _mm_set1_epi16(255));
        const __m128i pairsRG = _mm_unpacklo_epi8(redGreen, _mm_srli_si128(redGreen, 8));
        const __m128i pairsBA = _mm_unpacklo_epi8(blueAlpha, _mm_srli_si128(blueAlpha, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(pairsRG, pairsBA));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(pairsRG, pairsBA));
    }
    rgbaRowScalar(luma, cb, cr, x, width, row);
}

#endif

#ifdef TAVOMIRE_AVX2

TAVOMIRE_AVX2_TARGET __m256i unclampedChannels(__m256 v) {
    return _mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f)));
}

// Sixteen pixels at a time, each value through the same operations as in rgbaRowSse2. The pixels are
// held as 0-3 and 8-11 in one register and 4-7 and 12-15 in the other: each 128-bit half then pairs
// every chroma term with its two pixels by in-half unpacks, and the in-half packs give the channels
// back in pixel order.
TAVOMIRE_AVX2_TARGET void rgbaRowAvx2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                                      int32_t width, uint8_t* row) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256 lumaBias = _mm256_set1_ps(16.0f), lumaScale = _mm256_set1_ps(1.164f);
    const __m256 chromaBias = _mm256_set1_ps(128.0f);
    const __m256 redScale = _mm256_set1_ps(1.596f), greenUScale = _mm256_set1_ps(0.3917f);
    const __m256 greenVScale = _mm256_set1_ps(0.8134f), blueScale = _mm256_set1_ps(2.017f);
    int32_t x = 0;
    for (uint8_t* out = row; x + 16 <= width; x += 16, out += 64) {
        const __m256i luma16 =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
        const __m256 l0 = _mm256_mul_ps(
            _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(luma16, zero)), lumaBias), lumaScale);
        const __m256 l1 = _mm256_mul_ps(
            _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_unpackhi_epi16(luma16, zero)), lumaBias), lumaScale);
        // Chroma 0-3 in the low half, 4-7 in the high one.
        const __m256 u = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + x / 2)))),
                                       chromaBias);
        const __m256 v = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + x / 2)))),
                                       chromaBias);
        const __m256 redV = _mm256_mul_ps(redScale, v), greenU = _mm256_mul_ps(greenUScale, u);
        const __m256 greenV = _mm256_mul_ps(greenVScale, v), blueU = _mm256_mul_ps(blueScale, u);
        const __m256 redV0 = _mm256_unpacklo_ps(redV, redV), redV1 = _mm256_unpackhi_ps(redV, redV);
        const __m256 greenU0 = _mm256_unpacklo_ps(greenU, greenU),
                     greenU1 = _mm256_unpackhi_ps(greenU, greenU);
        const __m256 greenV0 = _mm256_unpacklo_ps(greenV, greenV),
                     greenV1 = _mm256_unpackhi_ps(greenV, greenV);
        const __m256 blueU0 = _mm256_unpacklo_ps(blueU, blueU), blueU1 = _mm256_unpackhi_ps(blueU, blueU);
        const __m256i red = _mm256_packs_epi32(unclampedChannels(_mm256_add_ps(l0, redV0)),
                                               unclampedChannels(_mm256_add_ps(l1, redV1)));
        const __m256i green =
            _mm256_packs_epi32(unclampedChannels(_mm256_sub_ps(_mm256_sub_ps(l0, greenU0), greenV0)),
                               unclampedChannels(_mm256_sub_ps(_mm256_sub_ps(l1, greenU1), greenV1)));
        const __m256i blue = _mm256_packs_epi32(unclampedChannels(_mm256_add_ps(l0, blueU0)),
                                                unclampedChannels(_mm256_add_ps(l1, blueU1)));
        // Per half: bytes R G of 8 pixels and B A of the same, interleaved into R G B A of pixels
        // 0-3 and 4-7 (low half) and 8-11 and 12-15 (high half).
        const __m256i redGreen = _mm256_packus_epi16(red, green);
        const __m256i blueAlpha = _mm256_packus_epi16(blue, _mm256_set1_epi16(255));
        const __m256i pairsRG = _mm256_unpacklo_epi8(redGreen, _mm256_srli_si256(redGreen, 8));
        const __m256i pairsBA = _mm256_unpacklo_epi8(blueAlpha, _mm256_srli_si256(blueAlpha, 8));
        const __m256i first = _mm256_unpacklo_epi16(pairsRG, pairsBA);
        const __m256i second = _mm256_unpackhi_epi16(pairsRG, pairsBA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            _mm256_permute2x128_si256(first, second, 0x31));
    }
    rgbaRowSse2(luma, cb, cr, x, width, row);
}

#endif

using RowConversion = void (*)(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t width,
                               uint8_t* row);

void scalarRow(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t width, uint8_t* row) {
    rgbaRowScalar(luma, cb, cr, 0, width, row);
}

#ifdef TAVOMIRE_RGBA_SSE2
void sse2Row(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t width, uint8_t* row) {
    rgbaRowSse2(luma, cb, cr, 0, width, row);
}
#endif

RowConversion rowConversion(RgbaConversion conversion) {
    switch (conversion) {
    case RgbaConversion::Scalar:
        return scalarRow;
    case RgbaConversion::Sse2:
#ifdef TAVOMIRE_RGBA_SSE2
        return sse2Row;
#else
        return nullptr;
#endif
    case RgbaConversion::Avx2:
#ifdef TAVOMIRE_AVX2
        return Simd::processorHasAvx2() ? rgbaRowAvx2 : nullptr;
#else
        return nullptr;
#endif
    }
    return nullptr;
}

void convertRows(RowConversion convertRow, const BinkVideoFrame& frame, uint8_t* rgba) {
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* luma = frame.plane(0) + size_t(y) * size_t(frame.pitch[0]);
        const uint8_t* cb = frame.plane(1) + size_t(y / 2) * size_t(frame.pitch[1]);
        const uint8_t* cr = frame.plane(2) + size_t(y / 2) * size_t(frame.pitch[2]);
        convertRow(luma, cb, cr, frame.width, rgba + size_t(y) * size_t(frame.width) * 4);
    }
}

RowConversion widestRowConversion() {
    for (RgbaConversion conversion : {RgbaConversion::Avx2, RgbaConversion::Sse2})
        if (RowConversion row = rowConversion(conversion))
            return row;
    return scalarRow;
}

} // namespace

bool rgbaConversionAvailable(RgbaConversion conversion) {
    return rowConversion(conversion) != nullptr;
}

bool toRgbaThrough(RgbaConversion conversion, const BinkVideoFrame& frame, uint8_t* rgba) {
    const RowConversion row = rowConversion(conversion);
    if (row == nullptr)
        return false;
    convertRows(row, frame, rgba);
    return true;
}

void BinkVideoFrame::toRgba(const BinkVideoFrame& frame, uint8_t* rgba) {
    static const RowConversion widest = widestRowConversion();
    convertRows(widest, frame, rgba);
}

} // namespace Assets

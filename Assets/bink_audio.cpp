#include "Assets/bink_audio.h"

#include "Assets/avx2_paths.h"
#include "Assets/bink_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Assets {

namespace {

constexpr int kCriticalFrequencies[BinkAudioDecoder::kMaxBands] = {
    100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270,  1480,  1720, 2000,
    2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 24500};

// Run lengths in units of 8 coefficients.
constexpr int kRunLengths[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};

constexpr float kQuantiserStep = 0.15289165f;
constexpr unsigned kFloatBits = 29; // 5-bit exponent, 23-bit mantissa, sign
constexpr size_t kChannelHeaderBits = 2 * kFloatBits;

float readFloat(BitReader& bits) {
    const int exponent = static_cast<int>(bits.read(5));
    const float value = std::ldexp(static_cast<float>(bits.read(23)), exponent - 23);
    return bits.readBit() ? -value : value;
}

// The split below written out for four values: the same products and sums, without the calls and
// loops that cost more than the arithmetic at this size.
inline void cosineSumOfFour(double* x, const double* tables) {
    const double evenHigh = x[2] * tables[1], oddHigh = (x[3] + x[1]) * tables[1];
    const double even0 = x[0] + evenHigh, even1 = x[0] - evenHigh;
    const double odd0 = x[1] + oddHigh, odd1 = x[1] - oddHigh;
    const double h0 = odd0 * tables[2], h1 = odd1 * tables[3];
    x[0] = even0 + h0;
    x[3] = even0 - h0;
    x[1] = even1 + h1;
    x[2] = even1 - h1;
}

// The split of one stage: even coefficients to `even`, odd ones, each added to its lower odd
// neighbour, to `odd`.
void splitHalves(const double* x, double* even, double* odd, int half) {
    even[0] = x[0];
    odd[0] = x[1];
    for (int k = 1; k < half; ++k) {
        even[k] = x[2 * k];
        odd[k] = x[2 * k + 1] + x[2 * k - 1];
    }
}

// The join of one stage: the odd half's sums scaled by their factors, added to and taken from the
// even half's.
void joinHalves(double* x, const double* even, const double* odd, const double* factors, int half) {
    const int n = 2 * half;
    for (int i = 0; i < half; ++i) {
        const double g = even[i];
        const double h = odd[i] * factors[i];
        x[i] = g + h;
        x[n - 1 - i] = g - h;
    }
}

#ifdef TAVOMIRE_AVX2

// The two above, four values a step with the same additions and products; `half` a multiple of 4.
TAVOMIRE_AVX2_TARGET void splitHalvesAvx2(const double* x, double* even, double* odd, int half) {
    for (int k = 0; k < half; k += 4) {
        const __m256d low = _mm256_loadu_pd(x + 2 * k), high = _mm256_loadu_pd(x + 2 * k + 4);
        // Unpacked per 128-bit half, then the middle two swapped into order.
        _mm256_storeu_pd(even + k, _mm256_permute4x64_pd(_mm256_unpacklo_pd(low, high), 0xD8));
        const __m256d odds = _mm256_permute4x64_pd(_mm256_unpackhi_pd(low, high), 0xD8);
        // Each odd value's lower neighbour: the odd values moved up one, the last of the step before
        // (none for the first) coming in at the bottom.
        const __m256d before = k == 0 ? _mm256_setzero_pd() : _mm256_broadcast_sd(x + 2 * k - 1);
        const __m256d lower = _mm256_blend_pd(_mm256_permute4x64_pd(odds, 0x90), before, 0x1);
        _mm256_storeu_pd(odd + k, _mm256_add_pd(odds, lower));
    }
    odd[0] = x[1]; // alone, not added to a zero (which would turn -0 into +0)
}

TAVOMIRE_AVX2_TARGET void joinHalvesAvx2(double* x, const double* even, const double* odd,
                                         const double* factors, int half) {
    const int n = 2 * half;
    for (int i = 0; i < half; i += 4) {
        const __m256d g = _mm256_loadu_pd(even + i);
        const __m256d h = _mm256_mul_pd(_mm256_loadu_pd(odd + i), _mm256_loadu_pd(factors + i));
        _mm256_storeu_pd(x + i, _mm256_add_pd(g, h));
        _mm256_storeu_pd(x + n - 4 - i, _mm256_permute4x64_pd(_mm256_sub_pd(g, h), 0x1B)); // reversed
    }
}

#endif

// In place: x holds the coefficients on entry and the sums on return; scratch holds n values. Runs in
// double precision: the odd half's factors grow to about n ÷ π, and in float they would magnify the
// rounding of the half-size sums far above the rounding of the direct product. `Wide` takes the AVX2
// steps for the larger stages and the stage of eight written out.
template <bool Wide> void cosineSumInPlace(double* x, double* scratch, int n, const double* tables) {
    if (n == 1)
        return;
    if (n == 2) {
        const double h = x[1] * tables[1];
        const double g = x[0];
        x[0] = g + h;
        x[1] = g - h;
        return;
    }
    if (n == 4) {
        cosineSumOfFour(x, tables);
        return;
    }
    if (Wide && n == 8) {
        // The stage of eight written out around two stages of four, the same sums and products.
        double even[4], odd[4];
        splitHalves(x, even, odd, 4);
        cosineSumOfFour(even, tables);
        cosineSumOfFour(odd, tables);
        joinHalves(x, even, odd, tables + 4, 4);
        return;
    }
    // Even coefficients form a half-size sum; odd ones, each added to its lower odd neighbour, form
    // another whose outputs are scaled by 1 ÷ (2 cos θ) (cos θ(2k+1) · 2cos θ = cos 2θ(k+1) + cos 2θk).
    const int half = n / 2;
    double* even = scratch;
    double* odd = scratch + half;
    const double* factors = tables + half;
#ifdef TAVOMIRE_AVX2
    if (Wide && half % 4 == 0) {
        splitHalvesAvx2(x, even, odd, half);
        cosineSumInPlace<Wide>(even, x, half, tables);
        cosineSumInPlace<Wide>(odd, x + half, half, tables);
        joinHalvesAvx2(x, even, odd, factors, half);
        return;
    }
#endif
    splitHalves(x, even, odd, half);
    cosineSumInPlace<Wide>(even, x, half, tables);
    cosineSumInPlace<Wide>(odd, x + half, half, tables);
    joinHalves(x, even, odd, factors, half);
}

} // namespace

std::vector<double> fastCosineTables(int n) {
    std::vector<double> tables(static_cast<size_t>(std::max(n, 1)), 0.0);
    for (int size = 2; size <= n; size *= 2)
        for (int i = 0; i < size / 2; ++i)
            tables[size / 2 + i] = 0.5 / std::cos((2 * i + 1) * std::numbers::pi / (2.0 * size));
    return tables;
}

namespace {

// What a decoder of one of the three frame lengths needs and every decoder of that length shares,
// worked out once per process.
template <auto Make> const auto& perFrameLength(int frameLength) {
    using Tables = decltype(Make(512));
    switch (frameLength) {
    case 512: {
        static const Tables tables = Make(512);
        return tables;
    }
    case 1024: {
        static const Tables tables = Make(1024);
        return tables;
    }
    default: {
        static const Tables tables = Make(2048);
        return tables;
    }
    }
}

// The quantiser of each 8-bit index for a frame length, in the transform's scale.
struct Quantisers {
    float root = 0;
    std::array<float, 96> values{};
};

Quantisers quantisersOf(int frameLength) {
    Quantisers q;
    q.root = static_cast<float>(std::sqrt(static_cast<double>(frameLength)) / 32768.0);
    for (int i = 0; i < 96; ++i)
        q.values[size_t(i)] = std::exp(kQuantiserStep * static_cast<float>(i)) * q.root;
    return q;
}

} // namespace

void fastCosineSum(const float* input, float* output, double* work, int n, const double* tables) {
    std::copy(input, input + n, work);
#ifdef TAVOMIRE_AVX2
    if (Simd::processorHasAvx2())
        cosineSumInPlace<true>(work, work + n, n, tables);
    else
#endif
        cosineSumInPlace<false>(work, work + n, n, tables);
    std::copy(work, work + n, output);
}

void fastCosineSumNarrow(const float* input, float* output, double* work, int n, const double* tables) {
    std::copy(input, input + n, work);
    cosineSumInPlace<false>(work, work + n, n, tables);
    std::copy(work, work + n, output);
}

bool BinkAudioDecoder::init(int32_t rate, uint32_t trackFlags, Transform transform) {
    if (rate < 1 || (trackFlags & kDctFlag) == 0)
        return false;
    sampleRate = rate;
    channels = (trackFlags & kStereoFlag) ? 2 : 1;
    frameLength = rate <= 22049 ? 512 : rate > 44099 ? 2048 : 1024;
    overlap = frameLength / 16;
    blockSamples = (frameLength - overlap) * channels;
    const Quantisers& quantisers = perFrameLength<quantisersOf>(frameLength);
    root = quantisers.root;
    std::copy(quantisers.values.begin(), quantisers.values.end(), quantTable);

    const int64_t half = (int64_t(rate) + 1) / 2;
    bandCount = kMaxBands;
    for (int i = 1; i < kMaxBands; ++i) {
        if (kCriticalFrequencies[i - 1] >= half) {
            bandCount = i;
            break;
        }
    }
    bandEdges[0] = 2;
    for (int i = 1; i < bandCount; ++i)
        bandEdges[i] = static_cast<int32_t>(int64_t(kCriticalFrequencies[i - 1]) * frameLength / half) & ~1;
    bandEdges[bandCount] = frameLength;

    m_transform = transform;
    const size_t n = static_cast<size_t>(frameLength);
    if (transform == Transform::Direct) {
        m_cosTable.resize(n * n);
        for (size_t j = 0; j < n; ++j)
            for (size_t k = 0; k < n; ++k)
                m_cosTable[j * n + k] = static_cast<float>(
                    std::cos((double(j) + 0.5) * std::numbers::pi / double(n) * double(k)));
        m_fastTables = nullptr;
    } else {
        m_fastTables = &perFrameLength<fastCosineTables>(frameLength);
        m_cosTable.clear();
    }
    m_work.resize(2 * n);
    m_previous.assign(size_t(channels) * size_t(overlap), 0.0f);
    m_coefficients.resize(size_t(channels) * n);
    m_output.resize(size_t(channels) * n);
    m_first = true;
    return true;
}

void BinkAudioDecoder::reset() {
    std::fill(m_previous.begin(), m_previous.end(), 0.0f);
    m_first = true;
}

bool BinkAudioDecoder::decode(const uint8_t* packet, size_t size, std::vector<float>& out) {
    if (!packet || size < 4 || frameLength == 0)
        return false;
    // The packet's decoded size in bytes of 16-bit samples, all channels: blocks are decoded until it
    // is reached (the last one whole), and a packet that declares more than kBinkMaxPacketSeconds of
    // sound at the track's rate is refused.
    const uint32_t declaredBytes = uint32_t(packet[0]) | uint32_t(packet[1]) << 8 |
                                   uint32_t(packet[2]) << 16 | uint32_t(packet[3]) << 24;
    const size_t declaredSamples = declaredBytes / 2;
    if (declaredSamples > size_t(sampleRate) * size_t(channels) * kBinkMaxPacketSeconds)
        return false;
    m_packet.assign(packet, packet + size);
    m_packet.insert(m_packet.end(), kBitReaderPadding, 0);
    m_bits = BitReader(m_packet.data(), size);
    m_bits.skip(32);
    size_t decoded = 0;
    while (decoded < declaredSamples && m_bits.bitsLeft() >= 1) {
        if (!decodeBlock(out))
            break;
        decoded += size_t(blockSamples);
        m_bits.alignTo32();
    }
    return decoded > 0;
}

bool BinkAudioDecoder::readChannel(float* coefficients) {
    if (m_bits.bitsLeft() < kChannelHeaderBits)
        return false;
    coefficients[0] = readFloat(m_bits) * root;
    coefficients[1] = readFloat(m_bits) * root;
    if (m_bits.bitsLeft() < size_t(bandCount) * 8)
        return false;
    float quantisers[kMaxBands];
    for (int b = 0; b < bandCount; ++b)
        quantisers[b] = quantTable[std::min<uint32_t>(m_bits.read(8), 95)];

    // bandEdges[bandCount] = N stops both band walks.
    int band = 0;
    float quantiser = quantisers[0];
    int i = 2;
    while (i < frameLength) {
        int end = i + 8;
        if (m_bits.readBit())
            end = i + 8 * kRunLengths[m_bits.read(4)];
        end = std::min(end, frameLength);
        const unsigned width = m_bits.read(4);
        if (width == 0) {
            std::fill(coefficients + i, coefficients + end, 0.0f);
            i = end;
            while (bandEdges[band] < i)
                quantiser = quantisers[band++];
            continue;
        }
        for (; i < end; ++i) {
            if (bandEdges[band] == i)
                quantiser = quantisers[band++];
            const uint32_t magnitude = m_bits.read(width);
            float value = 0.0f;
            if (magnitude != 0) {
                value = quantiser * static_cast<float>(magnitude);
                if (m_bits.readBit())
                    value = -value;
            }
            coefficients[i] = value;
        }
    }
    return true;
}

void BinkAudioDecoder::transform(const float* coefficients, float* output) {
    // Coefficient 0 keeps its weight of 1 in the plain sum, like every other coefficient: doubling it
    // belongs to transforms that weigh their constant term by one half, and here it would give every
    // block twice its DC offset.
    const int n = frameLength;
    if (m_transform == Transform::Fast) {
        fastCosineSum(coefficients, output, m_work.data(), n, m_fastTables->data());
        return;
    }
    for (int j = 0; j < n; ++j) {
        const float* row = m_cosTable.data() + size_t(j) * size_t(n);
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += row[k] * coefficients[k];
        output[j] = sum;
    }
}

bool BinkAudioDecoder::decodeBlock(std::vector<float>& out) {
    m_bits.skip(2);
    const size_t n = size_t(frameLength);
    for (int ch = 0; ch < channels; ++ch)
        if (!readChannel(m_coefficients.data() + size_t(ch) * n))
            return false;

    const int count = overlap * channels;
    for (int ch = 0; ch < channels; ++ch) {
        float* output = m_output.data() + size_t(ch) * n;
        transform(m_coefficients.data() + size_t(ch) * n, output);
        float* previous = m_previous.data() + size_t(ch) * size_t(overlap);
        if (!m_first) {
            for (int i = 0; i < overlap; ++i) {
                const int m = ch + i * channels;
                output[i] = (previous[i] * float(count - m) + output[i] * float(m)) / float(count);
            }
        }
        std::copy(output + n - size_t(overlap), output + n, previous);
    }
    m_first = false;

    const size_t kept = n - size_t(overlap);
    const size_t base = out.size();
    out.resize(base + kept * size_t(channels));
    float* dst = out.data() + base;
    if (channels == 1) {
        std::copy(m_output.data(), m_output.data() + kept, dst);
        return true;
    }
    for (size_t i = 0; i < kept; ++i)
        for (int ch = 0; ch < channels; ++ch)
            *dst++ = m_output[size_t(ch) * n + i];
    return true;
}

} // namespace Assets

#pragma once

#include "Assets/bit_reader.h"
#include "Assets/uninitialized_allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Assets {

// Decodes the transform-coded (DCT) variant of Bink audio, packet by packet, into interleaved float
// blocks. Each block is cross-faded with the tail of the one before, so packets go in order through
// one decoder on one thread. Output is in the transform's own scale: a block whose only coefficient
// is c0 gives the constant c0 × root.
class BinkAudioDecoder {
public:
    // How a block's coefficients become samples: the direct N × N product over a cosine table (the
    // reference, 16 MB of table for N = 2048), or the O(N log N) factorisation that gives the same
    // sums within float precision.
    enum class Transform { Fast, Direct };

    static constexpr uint16_t kDctFlag = 0x1000;
    static constexpr uint16_t kStereoFlag = 0x2000;
    static constexpr int kMaxBands = 25;

    // False when the rate is below 1 or the flags lack the DCT bit.
    bool init(int32_t sampleRate, uint32_t trackFlags, Transform transform = Transform::Fast);
    // Appends the packet's samples to `out`; true when at least one block was decoded.
    bool decode(const uint8_t* packet, size_t size, std::vector<float>& out);
    // Forgets the previous block: the next one is not cross-faded.
    void reset();

    int32_t sampleRate = 0;
    int32_t channels = 1;
    int32_t frameLength = 0; // N
    int32_t overlap = 0;
    int32_t blockSamples = 0; // (N − overlap) × channels
    int32_t bandCount = 0;
    float root = 0;
    int32_t bandEdges[kMaxBands + 1] = {};
    float quantTable[96] = {};

private:
    bool decodeBlock(std::vector<float>& out);
    bool readChannel(float* coefficients);
    void transform(const float* coefficients, float* output);

    Transform m_transform = Transform::Fast;
    std::vector<float> m_cosTable;                     // N × N, direct transform only
    const std::vector<double>* m_fastTables = nullptr; // per stage of the fast transform, shared
    // Written in full before they are read (the transform's input and output, its scratch), so
    // they are sized without clearing.
    std::vector<double, UninitializedAllocator<double>> m_work;
    std::vector<float> m_previous;
    std::vector<float, UninitializedAllocator<float>> m_coefficients;
    std::vector<float, UninitializedAllocator<float>> m_output;
    std::vector<uint8_t> m_packet; // private copy with zero padding
    BitReader m_bits;
    bool m_first = true;
};

// The type-III cosine sum of the decoder, output[j] = Σ_k cos((j + ½) × π ÷ n × k) × input[k], by the
// recursive even/odd split. `tables` holds, for every stage size s = 2 … n, the s ÷ 2 factors
// 1 ÷ (2 cos((2i + 1) × π ÷ (2s))) starting at index s ÷ 2; `work` holds 2n values.
void fastCosineSum(const float* input, float* output, double* work, int n, const double* tables);
// As fastCosineSum, never through the processor's wider vectors: the same results, bit for bit.
void fastCosineSumNarrow(const float* input, float* output, double* work, int n, const double* tables);
std::vector<double> fastCosineTables(int n);

} // namespace Assets

#pragma once

// Where the picture and sound paths may take AVX2: on x86 with a compiler that builds single functions for
// AVX2 (TAVOMIRE_AVX2_TARGET) while the rest of the program stays portable. Such a path runs
// only after Simd::processorHasAvx2() said yes. AVX2 brings no fused multiply-add, so its sums and
// products round as the narrower paths' do. Not under clang-cl, whose runtime may lack the processor
// check.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(_MSC_VER) &&                                       \
    (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TAVOMIRE_AVX2 1
#define TAVOMIRE_AVX2_TARGET __attribute__((target("avx2")))
#include <immintrin.h>

namespace Assets::Simd {

inline bool processorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace Assets::Simd
#endif

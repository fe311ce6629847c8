#pragma once

// For the few helpers of every call and return that must stay inline in the interpreter's large
// dispatch loop, where the compiler would otherwise stop inlining them.
// TAVOMIRE_NEVER_INLINE keeps a rarely taken path out of such a loop.
#if defined(__GNUC__)
#define TAVOMIRE_ALWAYS_INLINE [[gnu::always_inline]] inline
#define TAVOMIRE_NEVER_INLINE [[gnu::noinline]]
#elif defined(_MSC_VER)
#define TAVOMIRE_ALWAYS_INLINE __forceinline
#define TAVOMIRE_NEVER_INLINE __declspec(noinline)
#else
#define TAVOMIRE_ALWAYS_INLINE inline
#define TAVOMIRE_NEVER_INLINE
#endif

// Meters the bytes the whole test program holds on the heap while a flag is set, to check that the
// effect file is read in place: what reading it holds stays far below the file's size.
#include "Game/Objects/fx_system.h"
#include "tests/support/fxp_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr size_t kHeader = alignof(std::max_align_t); // each block's size is kept in front of it

std::atomic<bool> metering{false};
std::atomic<int64_t> liveBytes{0}; // since metering began; blocks from before may make it negative
std::atomic<int64_t> peakBytes{0};

void* allocate(size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    if (metering) {
        const int64_t live = liveBytes += int64_t(size);
        int64_t peak = peakBytes;
        while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
        }
    }
    return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept {
    if (!p)
        return;
    char* block = static_cast<char*>(p) - kHeader;
    if (metering) {
        size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        liveBytes -= int64_t(size);
    }
    std::free(block);
}

// The most the program held at once while `read` ran, beyond what it held before.
template <typename Read> int64_t peakHeapOf(Read read) {
    liveBytes = 0;
    peakBytes = 0;
    metering = true;
    read();
    metering = false;
    return peakBytes;
}

} // namespace

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

using Game::FxSystem;

// Eight million line breaks before a valid effect: each was a line of its own, copied into a list
// of strings 32 times the file's size before the first was read.
TEST(FxProjectMemory, LineBreaksAreReadInPlace) {
    TestSupport::FxpEffect effect{"Sparks", 2.0f, 2, 50.0f, {}};
    effect.emitters.push_back(
        {"core", "fx_spark", 5, std::nullopt, {{"EMRATE", "RATE", false, {{0, 4}, {2, 0}}}}});
    const std::string text = std::string(size_t(8) << 20, '\n') + TestSupport::writeEffectFile({effect});

    FxSystem fx;
    bool loaded = false;
    const int64_t peak = peakHeapOf([&] { loaded = fx.loadProject(text); });
    EXPECT_TRUE(loaded);
    RecordProperty("peak_heap_bytes", std::to_string(peak));
    EXPECT_LT(peak, 64 * 1024) << "for a file of " << text.size() << " bytes";
    const FxSystem::Effect* sparks = fx.findEffect("sparks");
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->emitters.size(), 1u);
    const auto track = sparks->emitters[0].tracks.find("EMRATE.RATE");
    ASSERT_NE(track, sparks->emitters[0].tracks.end());
    ASSERT_EQ(track->second.keys.size(), 2u);
    EXPECT_EQ(track->second.keys[1].time, 2.0f);
}

// Counts the allocations of the whole test program while a flag is set, to check that posing
// characters allocates nothing.
#include "tests/Game/Characters/character_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};

// While the flag is set, every allocation in the program is counted, including test-framework
// ones.
void* allocate(size_t size) {
    if (counting)
        ++allocations;
    // A zero-byte request asks `malloc` for 1 byte, so `new` still returns a non-null pointer.
    // Failure throws `bad_alloc`, as `operator new` must.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
// The memory comes from `malloc`, so every delete form, sized or not, hands it back to `free`.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}

using namespace TestSupport;

// Each of the 30 chains runs a crossfade, a blend and a layer clip at once, so every posing path
// in `update` is measured.
TEST(CharacterUpdate, ThirtyCharactersPoseWithoutAllocating) {
    std::vector<Assets::IfpChannel> walk, run, lean;
    for (int16_t b = 1; b <= 20; ++b) {
        walk.push_back(channel(b, {key(0, {0, 1, 0}), key(1, {0, 1.2f, 0}, {0, 0.38f, 0, 0.92f})}));
        run.push_back(channel(b, {key(0, {0.1f, 1, 0}), key(0.5f, {0, 1, 0.1f})}));
        lean.push_back(channel(b, {key(0, {0, 1, 0}, {0.2f, 0, 0, 0.98f}), key(2, {0, 1, 0})}));
    }
    auto file = animationFile({clip("Walk", 1, walk), clip("Run", 0.5f, run), clip("Lean", 2, lean)});
    std::vector<std::unique_ptr<Game::Character>> characters;
    for (int i = 0; i < 30; ++i) {
        characters.push_back(makeChain(20));
        Game::Character& c = *characters.back();
        c.addAnimations(file);
        ASSERT_TRUE(c.playAnimation("Walk", true, 1.0f));
        ASSERT_TRUE(c.crossfadeTo("Run", 0.5f, true, 1.0f, false));
        c.setBlendAnimation("Lean", 0.5f);
        ASSERT_TRUE(c.playLayerAnimation("Lean", true));
    }
    // Allocations made during setup are excluded by resetting the count right before counting
    // starts.
    allocations = 0;
    counting = true;
    for (int frame = 0; frame < 10; ++frame)
        for (auto& c : characters)
            c->update(1.0f / 30.0f);
    counting = false;
    EXPECT_EQ(allocations.load(), 0u);
    // Ten frames at 1/30 s give 1/3 s. The crossfade is still active, so the measured frames
    // included cross-clip blending.
    EXPECT_TRUE(characters[0]->fadeSource.clip) << "the crossfade was still running";
}

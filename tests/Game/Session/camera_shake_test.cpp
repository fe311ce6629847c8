#include "Game/Session/camera_shake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Game::CameraShake;
using Game::HandCamShake;

constexpr uint32_t kSeed = 0x48434D53;
constexpr HandCamShake kQuiet{0, 1.0f, 0.0f, 1.0f}; // no kicks; a pull of 1 degree per step per step

int32_t draw(std::mt19937& random) {
    return static_cast<int32_t>(random() >> 17);
}

TEST(CameraShake, WholeStepsOfTheAccumulator) {
    const struct {
        const char* name;
        std::vector<float> frames;
        int steps;
    } cases[] = {
        {"a first frame of 0.1 s", {0.1f}, 2},
        {"one of 0.02 s", {0.02f}, 0},
        {"two of 0.02 s", {0.02f, 0.02f}, 1},
        {"0.1 s, then the rest of a step", {0.1f, 1e-6f}, 3},
    };
    for (const auto& c : cases) {
        // The roll is pulled from -10 degrees: each step adds one degree per step to its speed.
        CameraShake shake;
        shake.rollOffsetDegrees = -10.0f;
        std::mt19937 random(kSeed);
        for (float dt : c.frames)
            shake.advance(dt, 1.0f, 0.5f, kQuiet, kQuiet, random);
        EXPECT_EQ(shake.rollVelocity, float(c.steps)) << c.name;
        EXPECT_LT(shake.accumulator, CameraShake::kStep) << c.name;
        EXPECT_EQ(shake.hasLast, c.steps > 0) << c.name;
        if (c.steps > 0) { // the aim, turned to degrees
            EXPECT_FLOAT_EQ(shake.lastYaw, 57.29578f) << c.name;
            EXPECT_FLOAT_EQ(shake.lastPitch, 28.64789f) << c.name;
        }
    }
    CameraShake shake;
    std::mt19937 random(kSeed);
    shake.advance(0.1f, 0.0f, 0.0f, kQuiet, kQuiet, random);
    EXPECT_NEAR(shake.accumulator, 0.03333333f, 1e-7f);
}

TEST(CameraShake, WrapsDifferencesIntoHalfATurn) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        float difference;
        float wrapped;
    } cases[] = {
        {-358.0f, 2.0f},   {358.0f, -2.0f},    {180.0f, 180.0f},      {-180.0f, -180.0f},
        {540.0f, 180.0f},  {721.0f, 1.0f},     {-1081.0f, -1.0f},     {12.5f, 12.5f},
        {kInfinity, 0.0f}, {-kInfinity, 0.0f}, {std::nanf(""), 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraShake::wrapDegrees(c.difference), c.wrapped) << c.difference;
    // A difference so large that subtracting 360 leaves it unchanged still comes into range.
    for (float huge : {1e30f, -3e38f, 16777216.0f * 360.0f + 1e9f}) {
        const float wrapped = CameraShake::wrapDegrees(huge);
        EXPECT_LE(std::fabs(wrapped), 180.0f) << huge;
    }
}

TEST(CameraShake, AimPassingTheHalfTurnIsASmallStep) {
    // From 179 degrees to -179 degrees is 2 degrees on: the yaw speeds up towards it, without braking.
    const HandCamShake pull{0, 5.0f, 0.0f, 0.038f};
    CameraShake shake;
    std::mt19937 random(kSeed);
    shake.step(179.0f, 0.0f, pull, pull, random);
    EXPECT_EQ(shake.yawVelocity, 0.0f);
    shake.step(-179.0f, 0.0f, pull, pull, random);
    EXPECT_FLOAT_EQ(shake.yawVelocity, 0.038f);
    EXPECT_FLOAT_EQ(shake.yawOffsetDegrees, 0.038f);
}

TEST(CameraShake, WithoutKicksTheOffsetsSwingAndStayBounded) {
    const HandCamShake pull{0, 5.0f, 0.0004f, 0.038f};
    CameraShake shake;
    shake.yawOffsetDegrees = 10.0f;
    shake.pitchOffsetDegrees = -6.0f;
    shake.rollOffsetDegrees = 8.0f;
    std::mt19937 random(kSeed);
    const std::mt19937 untouched = random;
    float largest = 0.0f;
    bool crossed = false;
    for (int i = 0; i < 10000; ++i) {
        shake.step(0.0f, 0.0f, pull, pull, random);
        for (float offset : {shake.yawOffsetDegrees, shake.pitchOffsetDegrees, shake.rollOffsetDegrees})
            largest = std::max(largest, std::fabs(offset));
        crossed = crossed || shake.yawOffsetDegrees < 0.0f;
    }
    EXPECT_TRUE(crossed);      // it swings past the aim
    EXPECT_LE(largest, 10.0f); // and never further than it started
    EXPECT_LT(std::fabs(shake.yawOffsetDegrees), 1.0f);
    EXPECT_TRUE(random == untouched); // no kick chance, no draw
}

TEST(CameraShake, AChanceOfOneDrawsButNeverKicks) {
    const HandCamShake never{1, 5.0f, 1.0f, 0.0f};
    CameraShake shake;
    std::mt19937 random(kSeed);
    std::mt19937 reference(kSeed);
    for (int i = 0; i < 1000; ++i)
        shake.step(0.0f, 0.0f, never, never, random);
    reference.discard(2000); // one draw per set and step
    EXPECT_TRUE(random == reference);
    EXPECT_EQ(shake.yawVelocity, 0.0f);
    EXPECT_EQ(shake.pitchVelocity, 0.0f);
    EXPECT_EQ(shake.rollVelocity, 0.0f);
}

// Kicks land on the steps the generator picks: pitch first, then yaw, then the roll set's own draw;
// the yaw offset moves before the kick, the pitch and roll offsets after it.
TEST(CameraShake, KicksFollowTheGenerator) {
    const HandCamShake aim{5, 5.0f, 1.0f, 0.0f};
    const HandCamShake roll{-3, 5.0f, 2.0f, 0.0f};
    CameraShake shake;
    std::mt19937 random(kSeed);
    std::mt19937 reference(kSeed);
    auto noise = [&](float amplitude) {
        const int32_t first = draw(reference);
        const int32_t second = draw(reference);
        return amplitude * float(second % 2000 - first % 2000);
    };
    float yawVelocity = 0.0f, pitchVelocity = 0.0f, rollVelocity = 0.0f;
    float yawOffset = 0.0f, pitchOffset = 0.0f, rollOffset = 0.0f;
    int aimKicks = 0, rollKicks = 0;
    for (int i = 0; i < 300; ++i) {
        shake.step(0.0f, 0.0f, aim, roll, random);
        yawOffset += yawVelocity;
        if (draw(reference) % 5 == 1) {
            ++aimKicks;
            pitchVelocity += noise(aim.kickSize);
            yawVelocity += noise(aim.kickSize);
        }
        if (draw(reference) % -3 == 1) {
            ++rollKicks;
            rollVelocity += noise(roll.kickSize);
        }
        pitchOffset += pitchVelocity;
        rollOffset += rollVelocity;
        ASSERT_EQ(shake.yawVelocity, yawVelocity) << "step " << i;
        ASSERT_EQ(shake.pitchVelocity, pitchVelocity) << "step " << i;
        ASSERT_EQ(shake.rollVelocity, rollVelocity) << "step " << i;
        ASSERT_EQ(shake.yawOffsetDegrees, yawOffset) << "step " << i;
        ASSERT_EQ(shake.pitchOffsetDegrees, pitchOffset) << "step " << i;
        ASSERT_EQ(shake.rollOffsetDegrees, rollOffset) << "step " << i;
    }
    EXPECT_GT(aimKicks, 30);
    EXPECT_GT(rollKicks, 60);
    EXPECT_TRUE(random == reference);
}

// A script's enormous kick size drives the offsets far beyond a whole turn; each frame still ends.
TEST(CameraShake, EnormousKicksStillEndEachFrame) {
    const HandCamShake wild{5, 5.0f, 1e30f, 0.038f};
    CameraShake shake;
    std::mt19937 random(kSeed);
    for (int frame = 0; frame < 100; ++frame)
        shake.advance(0.1f, 0.3f, -0.2f, wild, wild, random);
    EXPECT_GT(std::fabs(shake.yawOffsetDegrees) + std::fabs(shake.pitchOffsetDegrees), 1e30f);
}

} // namespace

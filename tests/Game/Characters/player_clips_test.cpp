/*
 * Tests the player's clip choice and the melee attack timing. The locomotion cases map a state
 * byte, the strafe and forward axes and a fast-sneak flag to one clip name, or to a second clip
 * and weight for diagonal input. The melee tests drive an AttackInput through meleeAttackStep one
 * fixed 1/8 s frame at a time with the Attack helper. That helper fakes a tap by pressing and
 * releasing before the step, counts the frames whose result carries a blow, and returns the clip
 * each frame starts.
 */
#include "Game/Characters/player_clips.h"

#include <gtest/gtest.h>

using namespace Game;

// States 5 and 6 share the falling clip, and state 0 gives Stand whatever the axes. States 7 and
// 255 also fall back to Stand.
TEST(PlayerClips, LocomotionNames) {
    struct Case {
        uint8_t state;
        float strafe, forward;
        bool fastSneak;
        const char* clip;
    } cases[] = {
        {0, 1, 1, false, "Stand"},
        {1, 0, 0, false, "Run_Fwd"},
        {1, 0.5f, -0.5f, false, "Run_Bkw"},
        {2, -0.9f, 0.2f, false, "Sprint_Left"},
        {3, 1, 0, false, "Sneak_Stand"},
        {4, 0.8f, -0.2f, false, "Sneak_Walk_Right"},
        {4, 0, 1, true, "Sneak_Run_Fwd"},
        {5, 0, 1, false, "Fall_Flail_Upright"},
        {6, 0, 0, false, "Fall_Flail_Upright"},
        {7, 0, 1, false, "Stand"},
        {255, 0, 1, false, "Stand"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(locomotionClipName({c.state, c.strafe, c.forward, c.fastSneak}), c.clip)
            << int(c.state) << " " << c.strafe << " " << c.forward;
}

TEST(PlayerClips, DiagonalBlend) {
    struct Case {
        uint8_t state;
        float strafe, forward;
        const char* clip;
        float weight;
    } cases[] = {
        {1, 0.6f, 0.6f, "Run_Right", 0.5f},
        {1, 0.3f, 0.9f, "Run_Right", 0.25f},
        {2, -0.9f, 0.3f, "Sprint_Fwd", 0.25f},
        {4, 0.5f, -1, "Sneak_Walk_Right", 1 / 3.0f},
        {1, 0.04f, 1, "", 0},
        {1, 1, -0.049f, "", 0},
        {3, 0.6f, 0.6f, "", 0}, // both names are Sneak_Stand
        {0, 0.6f, 0.6f, "", 0},
    };
    for (const Case& c : cases) {
        const ClipBlend blend = locomotionClipBlend({c.state, c.strafe, c.forward, false});
        EXPECT_EQ(blend.clip, c.clip) << int(c.state) << " " << c.strafe << " " << c.forward;
        EXPECT_FLOAT_EQ(blend.weight, c.weight) << int(c.state) << " " << c.strafe << " " << c.forward;
    }
}

namespace {

// Times that add up exactly in binary, stepped at 1/8 s.
constexpr float kDt = 0.125f;

// The comboPauses entries are the cooldowns after a chain that ended on quick attack 1, 2 or 3: a
// lone quick attack leaves 0.25 and a full chain leaves 0.75.
MeleeWeapon testWeapon() {
    MeleeWeapon weapon;
    weapon.clipPrefix = "Blade";
    weapon.quick = {0.25f, 1, 1, 1, 0.5f, 0.125f, 0.25f}; // window 0.125 .. 0.375
    weapon.hard = {0.5f, 2, 2, 1, 0.75f, 0.125f, 0.25f};
    weapon.comboPauses = {0.25f, 0.5f, 0.75f};
    return weapon;
}

struct Attack {
    MeleeWeapon weapon = testWeapon();
    AttackInput input;
    // Every clip lasts one second unless a test swaps this out.
    ClipDuration duration = [](const std::string&) { return 1.0f; };
    int blows = 0;

    // One frame; a tap presses and releases the button before it. Returns the clip started.
    std::string step(bool tap = false, bool mayStart = true) {
        if (tap) {
            input.press();
            input.release();
        }
        const MeleeStep result = meleeAttackStep(input, kDt, weapon, mayStart, duration);
        blows += result.blow != nullptr;
        return result.clip;
    }
    // Frames until elapsed reaches `time`, none of which may start a clip.
    void runTo(float time) {
        // Stops one frame short of `time`, so the caller's next step lands exactly on it. It also
        // stops once the attack is over.
        while (input.active && input.elapsed + kDt < time)
            EXPECT_EQ(step(), "") << input.elapsed;
    }
};

} // namespace

TEST(MeleeAttack, TapInOneFrameStartsQuick1) {
    Attack a;
    EXPECT_EQ(a.step(true), "Blade_Stance_Fire_Quick1");
    EXPECT_TRUE(a.input.active);
    EXPECT_EQ(a.input.comboIndex, 0);
    EXPECT_FALSE(a.input.tapped);
    // Out-of-range combo indices clamp: -4 gives Quick1 and 9 gives Quick3.
    EXPECT_EQ(quickFireClipName(a.weapon, -4), "Blade_Stance_Fire_Quick1");
    EXPECT_EQ(quickFireClipName(a.weapon, 9), "Blade_Stance_Fire_Quick3");
}

TEST(MeleeAttack, HoldStartsTheHardAttackAndItsReleaseIsNoTap) {
    Attack a;
    a.input.press();
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(a.step(), "") << frame;                                              // 0.125, 0.25
    // A 0.1 s frame takes the held press from 0.25 to 0.35, and that frame starts the hard clip
    // with no combo index.
    const MeleeStep hard = meleeAttackStep(a.input, 0.1f, a.weapon, true, a.duration); // 0.35
    EXPECT_EQ(hard.clip, "Blade_Stance_Fire_Hard1");
    EXPECT_TRUE(a.input.hard && a.input.held);
    EXPECT_EQ(a.input.comboIndex, -1);
    a.input.release();
    EXPECT_FALSE(a.input.tapped);
    // Taps during a hard attack are dropped; its blow lands once; it leaves no cooldown.
    a.runTo(0.5f);
    EXPECT_EQ(a.step(true), "");
    EXPECT_EQ(a.blows, 1);
    a.runTo(1.0f);
    EXPECT_EQ(a.step(), "");
    EXPECT_FALSE(a.input.active);
    EXPECT_EQ(a.input.cooldown, 0);
    EXPECT_EQ(a.blows, 1);
    EXPECT_EQ(a.step(true), "Blade_Stance_Fire_Quick1");
}

TEST(MeleeAttack, ChainOfThreeWithTapsOnTheWindowEdges) {
    Attack a;
    EXPECT_EQ(a.step(true), "Blade_Stance_Fire_Quick1");
    // Two taps in a row: the first starts Quick1 and the second, at elapsed 0.125, is queued
    // because the window's start counts as inside.
    EXPECT_EQ(a.step(true), ""); // elapsed 0.125: the window's start
    EXPECT_TRUE(a.input.comboQueued);
    a.runTo(0.5f);
    EXPECT_EQ(a.step(), "Blade_Stance_Fire_Quick2"); // at the chain point
    EXPECT_EQ(a.blows, 1);
    // Quick2 restarted the elapsed time, so a tap at 0.375 hits the window's inclusive end.
    a.runTo(0.375f);
    EXPECT_EQ(a.step(true), ""); // elapsed 0.375: the window's end
    EXPECT_TRUE(a.input.comboQueued);
    a.runTo(0.5f);
    EXPECT_EQ(a.step(), "Blade_Stance_Fire_Quick3");
    EXPECT_EQ(a.input.comboIndex, 2);
    // A tap during the third quick attack is dropped.
    EXPECT_EQ(a.step(true), "");
    EXPECT_FALSE(a.input.comboQueued);
    a.runTo(1.0f);
    EXPECT_EQ(a.step(), "");
    EXPECT_FALSE(a.input.active);
    EXPECT_EQ(a.blows, 3);
    // The pause after a chain that ended on quick attack 3; taps during it are dropped, not kept.
    EXPECT_EQ(a.input.cooldown, 0.75f);
    // Six frames of 0.125 s use up the 0.75 s pause. The tap on the first of them is discarded
    // rather than held for later.
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(a.step(frame == 0), "") << frame;
    EXPECT_EQ(a.input.cooldown, 0);
    EXPECT_FALSE(a.input.tapped);
    EXPECT_EQ(a.step(true), "Blade_Stance_Fire_Quick1");
}

TEST(MeleeAttack, TapOutsideTheWindowDoesNotChain) {
    Attack a;
    a.step(true);
    a.runTo(0.5f);
    EXPECT_EQ(a.step(true), ""); // elapsed 0.5: past the window
    a.runTo(1.0f);
    EXPECT_EQ(a.step(), "");
    EXPECT_FALSE(a.input.active);
    // A single quick attack ends with the first pause, 0.25.
    EXPECT_EQ(a.input.cooldown, 0.25f);
}

TEST(MeleeAttack, TapWhileMayNotStartIsDropped) {
    Attack a;
    EXPECT_EQ(a.step(true, false), "");
    EXPECT_FALSE(a.input.tapped);
    EXPECT_EQ(a.step(), "");
    // A hold reached while starting is not allowed is lost too; the same press cannot raise it again.
    a.input.press();
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(a.step(false, false), "");
    EXPECT_TRUE(a.input.held);
    EXPECT_EQ(a.step(), "");
}

TEST(MeleeAttack, ChainBeforeTheDelayHasNoBlow) {
    Attack a;
    // Here the chain point comes at 0.25, before the blow would land, so Quick1 never lands its
    // blow; only Quick2's blow is counted.
    a.weapon.quick = {0.5f, 1, 1, 1, 0.25f, 0, 0.25f};
    a.step(true);
    a.step(true);                                    // queued at 0.125
    EXPECT_EQ(a.step(), "Blade_Stance_Fire_Quick2"); // chains at 0.25, before the delay
    EXPECT_EQ(a.blows, 0);
    a.runTo(0.5f);
    a.step();
    EXPECT_EQ(a.blows, 1);
}

TEST(MeleeAttack, ZeroOrMissingDurationLastsOneSecond) {
    // An empty function, a zero and a negative duration each fall back to one second.
    for (const ClipDuration& duration :
         {ClipDuration{}, ClipDuration([](const std::string&) { return 0.0f; }),
          ClipDuration([](const std::string&) { return -2.0f; })}) {
        Attack a;
        a.duration = duration;
        a.step(true);
        EXPECT_EQ(a.input.duration, 1.0f);
    }
    Attack a;
    // The duration is looked up by the started clip's full name.
    a.duration = [](const std::string& clip) { return clip == "Blade_Stance_Fire_Quick1" ? 0.625f : 9.0f; };
    a.step(true);
    EXPECT_EQ(a.input.duration, 0.625f);
}

TEST(MeleeAttack, ResetEndsTheAttackWithoutCooldown) {
    Attack a;
    a.step(true);
    a.step(true);
    a.input.reset();
    EXPECT_FALSE(a.input.active || a.input.comboQueued || a.input.tapped);
    EXPECT_EQ(a.input.comboIndex, -1);
    EXPECT_EQ(a.step(true), "Blade_Stance_Fire_Quick1");
}

/*
 * Tests how a character plays clips and builds its pose. It covers the clock of one animation
 * slot, crossfades between clips, a layer clip over the main clip, a blend clip kept in step with
 * the main one, root-motion removal, clip lookup and the placement of unskinned meshes. Chains and
 * skinned figures come from the shared rig helpers, and clips are built from channels of keyed
 * positions. Each check calls update and then reads the model-space pose, so a clip set before an
 * update only shows in the pose after that update.
 */
#include "tests/Game/Characters/character_rig.h"

#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using Game::Character;
using namespace TestSupport;

namespace {

// The translation of a bone's pose in model space.
Math::Vector3 posed(const Character& c, size_t bone) {
    // Elements (0,3), (1,3) and (2,3) are the translation column of the bone's model-space matrix.
    return {c.pose[bone].at(0, 3), c.pose[bone].at(1, 3), c.pose[bone].at(2, 3)};
}

// A clip that holds bone 1 at a fixed place.
Assets::IfpClip holding(std::string name, Math::Vector3 at, float duration = 1.0f, int16_t bone = 1) {
    // The equal keys at both ends keep the channel still for the whole clip, so the clip drives
    // the bone but moves it nowhere.
    return clip(std::move(name), duration, {channel(bone, {key(0, at), key(duration, at)})});
}

using TestSupport::stderrOf;

} // namespace

TEST(CharacterAnimation, SlotClock) {
    const struct {
        float duration, time, speed;
        bool loop;
        float dt, after;
        bool playing;
    } cases[] = {
        {2.0f, 1.9f, 1.0f, true, 0.3f, 0.2f, true},    // wraps
        {2.0f, 0.1f, -1.0f, true, 0.3f, 1.8f, true},   // backwards wraps to the end
        {1.0f, 0.9f, 1.0f, false, 0.2f, 1.0f, false},  // a one-shot stops at its end
        {1.0f, 0.1f, -1.0f, false, 0.2f, 0.0f, false}, // backwards at its start
        {1.0f, 0.5f, 2.0f, false, 0.2f, 0.9f, true},
    };
    // Traced cases: 1.9 + 0.3 wraps to 0.2 of a 2 s loop; 0.1 - 0.3 wraps to 1.8; a one-shot at
    // 0.9 + 0.2 stops at its 1.0 end; backwards 0.1 - 0.2 stops at 0; at speed 2, 0.5 + 0.4 gives
    // 0.9 and it keeps playing.
    const Assets::IfpClip any = holding("Any", {});
    for (const auto& c : cases) {
        Character::AnimSlot slot;
        slot.clip = &any;
        slot.duration = c.duration;
        slot.time = c.time;
        slot.speed = c.speed;
        slot.loop = c.loop;
        slot.playing = true;
        slot.advance(c.dt);
        EXPECT_NEAR(slot.time, c.after, 1e-5f) << c.time << " " << c.speed;
        EXPECT_EQ(slot.playing, c.playing) << c.time << " " << c.speed;
    }
    // A slot that was never started is not playing, so advancing it keeps its time at 0.
    Character::AnimSlot stopped;
    stopped.clip = &any;
    stopped.advance(1.0f);
    EXPECT_EQ(stopped.time, 0.0f) << "a slot that is not playing keeps its time";
}

TEST(CharacterAnimation, ZeroDurationPlaysForOneSecondButReportsZero) {
    auto c = makeChain(2);
    c->addAnimations(animationFile({holding("Flat", {0, 1, 0}, 0.0f)}));
    // A zero-length clip gets a 1 s slot clock so that it never divides by zero, while
    // clipDuration still reports the clip's own 0.
    ASSERT_TRUE(c->playAnimation("Flat", true, 1.0f));
    EXPECT_EQ(c->main.duration, 1.0f);
    EXPECT_EQ(c->clipDuration("Flat"), 0.0f);
    EXPECT_EQ(c->clipDuration("Missing"), 0.0f);
}

TEST(CharacterAnimation, CrossfadeWeighsTheOldPoseAndDropsIt) {
    auto c = makeChain(1);
    c->addAnimations(animationFile({holding("Old", {0, 0, 0}), holding("New", {10, 0, 0})}));
    ASSERT_TRUE(c->playAnimation("Old", true, 1.0f));
    // The last argument is false, so root travel is not stripped; the fade lasts 0.5 s.
    ASSERT_TRUE(c->crossfadeTo("New", 0.5f, true, 1.0f, false));
    EXPECT_EQ(c->fadeDuration, 0.5f);
    c->update(0.1f);
    // After 0.1 s of the 0.5 s fade the new clip weighs 0.2, so x = 0.8 × 0 + 0.2 × 10 = 2.
    EXPECT_NEAR(posed(*c, 0).x, 2.0f, 1e-4f) << "old pose weighs 0.8";
    for (int frame = 2; frame <= 4; ++frame)
        c->update(0.1f);
    // Four steps of 0.1 s come to just under the 0.5 s fade, so the fade source is still kept; the
    // fifth reaches it and clears the source slot.
    EXPECT_TRUE(c->fadeSource.clip) << "still fading after four updates";
    c->update(0.1f);
    EXPECT_FALSE(c->fadeSource.clip) << "gone after the fifth";
    EXPECT_NEAR(posed(*c, 0).x, 10.0f, 1e-5f);

    ASSERT_TRUE(c->crossfadeTo("Old", 0.0f, true, 1.0f, false));
    // A fade length of 0 is replaced by 0.25 s.
    EXPECT_EQ(c->fadeDuration, 0.25f);
}

TEST(CharacterAnimation, AFinishedOneShotStaysFrozenInTheFadeSource) {
    auto c = makeChain(1);
    c->addAnimations(animationFile({clip("Once", 1.0f, {channel(1, {key(0, {0, 0, 0}), key(1, {4, 0, 0})})}),
                                    holding("Next", {0, 0, 0})}));
    ASSERT_TRUE(c->playAnimation("Once", false, 1.0f));
    // 0.9 + 0.2 goes past the 1 s end of the one-shot, so it clamps to 1.0 and stops.
    c->update(0.9f);
    c->update(0.2f);
    EXPECT_FALSE(c->main.playing);
    EXPECT_EQ(c->main.time, 1.0f);
    ASSERT_TRUE(c->crossfadeTo("Next", 1.0f, true, 1.0f, false));
    // The stopped clip moves into the fade source as it is and keeps its end pose.
    EXPECT_FALSE(c->fadeSource.playing);
    c->update(0.5f);
    EXPECT_EQ(c->fadeSource.time, 1.0f);
    // With 0.5 s of a 1 s fade gone, the weights are 0.5 each: 0.5 × 4 + 0.5 × 0 = 2.
    EXPECT_NEAR(posed(*c, 0).x, 2.0f, 1e-4f); // halfway between the frozen end (4) and Next (0)
}

TEST(CharacterAnimation, FewerThanHalfTheBonesWarns) {
    // On a 40-bone chain, Nineteen keys bones 1 to 19 and Twenty keys bones 1 to 20; the warning
    // appears below half, and exactly half passes.
    auto c = makeChain(40);
    std::vector<Assets::IfpChannel> nineteen, twenty;
    for (int16_t b = 1; b <= 20; ++b)
        (b <= 19 ? nineteen : twenty).push_back(channel(b, {key(0, {0, 1, 0})}));
    twenty.insert(twenty.end(), nineteen.begin(), nineteen.end());
    c->addAnimations(animationFile({clip("Nineteen", 1, nineteen), clip("Twenty", 1, twenty)}));
    EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(c->playAnimation("Nineteen", true, 1)); }),
              "[model] WARNING: 'Nineteen' drives only 19/40 bones\n");
    EXPECT_EQ(stderrOf([&] { EXPECT_TRUE(c->playAnimation("Twenty", true, 1)); }), "");
    EXPECT_EQ(c->countClipBones(*c->findClip("Nineteen")), 19u);
    // With true, clipNames lists only clips that drive at least half the bones; with false, it
    // lists every clip.
    EXPECT_EQ(c->clipNames(true), std::vector<std::string>{"Twenty"});
    EXPECT_EQ(c->clipNames(false), (std::vector<std::string>{"Nineteen", "Twenty"}));
}

TEST(CharacterAnimation, FailureMessages) {
    auto c = makeChain(2);
    c->addAnimations(animationFile({holding("Walk", {}), holding("Alien", {}, 1.0f, 77)}));
    // The cases run in order and share the character: "crossfade idle missing" runs before
    // anything plays and prints the plain not-found message, while the crossfade cases after
    // "start" print the "crossfade:" form. "start" is negated so that EXPECT_FALSE passes once
    // Walk plays. Alien keys bone id 77, which the chain does not have. Layer failures print
    // nothing.
    const struct {
        const char* what;
        std::function<bool()> call;
        const char* message;
    } cases[] = {
        {"play missing", [&] { return c->playAnimation("Nope", true, 1); },
         "[model] animation not found: Nope\n"},
        {"play alien", [&] { return c->playAnimation("Alien", true, 1); },
         "[model] animation 'Alien' shares no bone ids with this model\n"},
        {"crossfade idle missing", [&] { return c->crossfadeTo("Nope", 0.2f, true, 1, false); },
         "[model] animation not found: Nope\n"},
        {"start", [&] { return !c->playAnimation("Walk", true, 1); }, ""},
        {"crossfade missing", [&] { return c->crossfadeTo("Nope", 0.2f, true, 1, false); },
         "[model] crossfade: animation not found: Nope\n"},
        {"crossfade alien", [&] { return c->crossfadeTo("Alien", 0.2f, true, 1, false); },
         "[model] crossfade: 'Alien' shares no bone ids with this model\n"},
        {"load", [&] { return c->loadAnimations("/nonexistent/anims.ifp"); },
         "[model] IFP load failed: /nonexistent/anims.ifp: cannot open /nonexistent/anims.ifp\n"},
        {"layer missing", [&] { return c->playLayerAnimation("Nope", true); }, ""},
        {"layer alien", [&] { return c->playLayerAnimation("Alien", true); }, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(k.call()) << k.what; }), k.message) << k.what;
    // None of the failed calls took Walk out of the main slot or put anything in the layer.
    EXPECT_EQ(c->currentClipName(), "Walk") << "failed calls leave the slots";
    EXPECT_EQ(c->layerClipName(), "");
    EXPECT_EQ(c->clipRootSpeed("Nope"), 0.0f);
    // Walk holds its bone still, so it covers no distance; an unknown clip reports a root speed of
    // 0.
    EXPECT_EQ(c->clipRootDistance("Walk"), 0.0f);

    // A default character has no bones, so play and crossfade fail without a message.
    Character rigid;
    rigid.addAnimations(animationFile({holding("Walk", {})}));
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(rigid.playAnimation("Walk", true, 1)); }), "");
    EXPECT_EQ(stderrOf([&] { EXPECT_FALSE(rigid.crossfadeTo("Walk", 0.2f, true, 1, false)); }), "");
}

namespace {

// A skeleton with a top-level hips bone 0 and the root-motion bone 1000 under it, plus a leg.
std::unique_ptr<Character> rootedFigure() {
    // Each entry is id, parent index, rest position: hips id 0 at index 0, root id 1000 at index 1
    // one unit up, and leg id 5 at index 2 one unit below the root.
    auto c = makeSkinnedCharacter({{0, -1, {0, 0, 0}}, {1000, 0, {0, 1, 0}}, {5, 1, {0, -1, 0}}});
    // The root's top-level parent is set by hand here, where a load would work it out from the
    // skeleton.
    c->rootParentIndex = 0;
    return c;
}

// The root bone travels 3 units along x over 1 s while rising and falling by 0.25 halfway.
Assets::IfpClip walk(const char* name) {
    // The root moves 0 → 1.5 → 3 in x while y goes 1 → 1.25 → 1; the hips key at (7, 7, 7) checks
    // that the root's parent is held in place.
    return clip(name, 1.0f,
                {channel(1000, {key(0, {0, 1, 0}), key(0.5f, {1.5f, 1.25f, 0}), key(1, {3, 1, 0})}),
                 channel(0, {key(0, {7, 7, 7})})});
}

} // namespace

TEST(CharacterAnimation, LoopingRootTravelIsRemovedButTheRiseStays) {
    auto c = rootedFigure();
    c->addAnimations(animationFile({walk("Walk")}));
    ASSERT_TRUE(c->playAnimation("Walk", true, 1.0f));
    // Over the clip the root travels 3 units in x and ends at its starting height, so the rise is
    // 0.
    EXPECT_NEAR(c->clipRootDistance("Walk"), 3.0f, 1e-6f);
    EXPECT_NEAR(c->clipRootRise("Walk"), 0.0f, 1e-6f);
    // Nine steps of 0.125 s cover one loop and wrap at the eighth. The expected y follows the
    // triangle 1 + 0.25 × (1 - 2|t - 0.5|), giving 1.25 at t = 0.5 and 1 at t = 0 or 1, while x
    // stays 0.
    for (int step = 0; step < 9; ++step) {
        c->update(0.125f);
        const float t = c->main.time;
        const Math::Vector3 root = posed(*c, 1);
        EXPECT_NEAR(root.x, 0.0f, 1e-5f) << t;
        EXPECT_NEAR(root.y, 1.0f + 0.25f * (1.0f - std::fabs(t - 0.5f) * 2.0f), 1e-5f) << t;
        // The hips channel keys (7, 7, 7), yet the top-level parent stays at the origin.
        EXPECT_EQ(posed(*c, 0), Math::Vector3{}) << "the root's top-level parent is held";
    }
}

TEST(CharacterAnimation, OneShotsKeepTheirTravelUnlessStripped) {
    for (bool strip : {false, true}) {
        auto c = rootedFigure();
        c->addAnimations(animationFile({walk("Vault"), holding("Stand", {0, 0, 0}, 1.0f, 0)}));
        ASSERT_TRUE(c->playAnimation("Stand", true, 1.0f));
        // The 0.001 s fade is over after the first update, so the pose comes from Vault alone.
        ASSERT_TRUE(c->crossfadeTo("Vault", 0.001f, false, 1.0f, strip));
        c->update(0.25f);
        c->update(0.5f);
        // After 0.75 s the root is between the 0.5 s and 1 s keys: 1.5 + 0.5 × 1.5 = 2.25
        // unstripped, or 0 once the travel is stripped.
        EXPECT_NEAR(posed(*c, 1).x, strip ? 0.0f : 2.25f, 1e-5f) << strip;
    }
    // With nothing playing crossfadeTo starts the clip at once and still measures the travel.
    auto c = rootedFigure();
    c->addAnimations(animationFile({walk("Vault")}));
    // With no main clip, the crossfade plays Vault straight away and still strips it: x stays 0 at
    // 0.5 s.
    ASSERT_TRUE(c->crossfadeTo("Vault", 0.2f, false, 1.0f, true));
    c->update(0.5f);
    EXPECT_NEAR(posed(*c, 1).x, 0.0f, 1e-5f);
}

TEST(CharacterAnimation, TheLayerNeverDrivesTheRootOrItsParent) {
    auto c = rootedFigure();
    // The Wave layer keys the hips, the root and the leg; only the leg channel is expected to
    // count.
    c->addAnimations(animationFile({holding("Base", {0, 0, 0}, 1.0f, 5),
                                    clip("Wave", 1.0f,
                                         {channel(0, {key(0, {9, 9, 9})}), channel(1000, {key(0, {9, 9, 9})}),
                                          channel(5, {key(0, {0, -2, 0})})})}));
    ASSERT_TRUE(c->playAnimation("Base", true, 1.0f));
    ASSERT_TRUE(c->playLayerAnimation("Wave", true));
    // Asking for the clip that already plays in the layer succeeds and does not restart its clock,
    // as layerTime below shows.
    EXPECT_TRUE(c->playLayerAnimation("Wave", true)) << "the same clip again changes nothing";
    c->update(0.1f);
    EXPECT_EQ(posed(*c, 0), Math::Vector3{});
    EXPECT_EQ(posed(*c, 1), (Math::Vector3{0, 1, 0}));
    // The root sits at model (0, 1, 0), and the layer puts the leg at local (0, -2, 0), so the leg
    // lands at (0, -1, 0).
    EXPECT_EQ(posed(*c, 2), (Math::Vector3{0, -1, 0})) << "the layer's channel replaces the base for bone 5";
    EXPECT_NEAR(c->layerTime(), 0.1f, 1e-6f);
    c->stopLayerAnimation();
    c->update(0.1f);
    // Once the layer stops, Base holds the leg at local (0, 0, 0), so it sits at the root's (0, 1,
    // 0).
    EXPECT_EQ(posed(*c, 2), (Math::Vector3{0, 1, 0}));
}

TEST(CharacterAnimation, BlendFollowsTheMainPhaseAndFadesOutAtEightPerSecond) {
    auto c = makeChain(1);
    c->addAnimations(
        animationFile({holding("Run", {0, 0, 0}, 2.0f),
                       clip("Lean", 4.0f, {channel(1, {key(0, {0, 0, 0}), key(4, {8, 0, 0})})})}));
    ASSERT_TRUE(c->playAnimation("Run", true, 1.0f));
    c->setBlendAnimation("Lean", 0.5f);
    EXPECT_EQ(c->blendTarget, 0.5f);
    // The blend weight moves toward its target at 8 per second: 0.05 s × 8 = 0.4.
    c->update(0.05f); // weight 0.4
    EXPECT_NEAR(c->blendWeight, 0.4f, 1e-6f);
    // The weight is capped at 0.5 by now. Main is 0.5 s into a 2 s clip, a quarter of the way, so
    // the blend plays at a quarter of its 4 s clip, which is 1 s, where Lean keys x = 2.
    c->update(0.45f); // weight 0.5; main at 0.5 of 2 s, so the blend at 1 of 4 s
    EXPECT_NEAR(c->blend.time, 1.0f, 1e-5f);
    EXPECT_NEAR(posed(*c, 0).x, 1.0f, 1e-4f); // half of the blend's 2
    c->setBlendAnimation("Lean", 0.8f);
    EXPECT_EQ(c->blendTarget, 0.8f) << "the clip already in the slot only changes the target";
    // An empty name sends the weight down at the same rate: 0.5 - 0.4 = 0.1 after one 0.05 s step.
    c->setBlendAnimation("", 0.7f);
    c->update(0.05f);
    EXPECT_NEAR(c->blendWeight, 0.1f, 1e-5f);
    EXPECT_TRUE(c->blend.clip);
    c->update(0.05f);
    // The next step takes the weight to 0 and empties the blend slot.
    EXPECT_FALSE(c->blend.clip) << "emptied once the weight is down";
    c->setBlendAnimation("Nope", 0.5f);
    // An unknown blend clip leaves the target at 0 rather than keeping the old one.
    EXPECT_EQ(c->blendTarget, 0.0f);
}

TEST(CharacterAnimation, PreferredBlockFallsBackToEveryBlock) {
    auto c = makeChain(1);
    c->addAnimations(animationFile({holding("Custom_Walk", {1, 0, 0})}, "Custom"));
    // No block has the preferred name, so the lookup searches every block.
    c->preferredBlock = "EntityAnims";
    // "Walk" finds Custom_Walk because the stored name contains it; the next line shows the match
    // ignores case.
    EXPECT_EQ(c->findClip("Walk"), &c->animations[0]->blocks[0].clips[0]) << "by containment in any block";
    EXPECT_EQ(c->findClip("custom_walk"), &c->animations[0]->blocks[0].clips[0]);
    EXPECT_EQ(c->findClip("Run"), nullptr);
}

TEST(CharacterAnimation, UnskinnedMeshesFollowThePlacement) {
    auto c = makeChain(2);
    Renderer::Scene scene;
    auto rigidPart = std::make_unique<Renderer::Mesh>();
    auto skinPart = std::make_unique<Renderer::Mesh>();
    skinPart->skinned = true;
    c->meshes = {rigidPart.get(), skinPart.get()};
    // loadInverse undoes a (0, 2, 0) translation, so a world at (5, 2, 0) places the rigid mesh at
    // world × loadInverse = (5, 0, 0).
    c->loadInverse = Math::inverse(Math::Matrix4::translation({0, 2, 0}));
    c->world = Math::Matrix4::translation({5, 2, 0});
    c->update(0.0f);
    EXPECT_EQ(rigidPart->transform, Math::Matrix4::translation({5, 0, 0}));
    // The skinned mesh keeps its default transform, because the bone palette places it.
    EXPECT_EQ(skinPart->transform, Math::Matrix4{}) << "skinned meshes are placed by the palette";

    // On a character that is not skinned, the rigid mesh still follows the world placement: (1, 2,
    // 0) less (0, 2, 0) gives (1, 0, 0).
    c->skinned = false;
    c->world = Math::Matrix4::translation({1, 2, 0});
    c->update(0.0f);
    EXPECT_EQ(rigidPart->transform, Math::Matrix4::translation({1, 0, 0}));
}

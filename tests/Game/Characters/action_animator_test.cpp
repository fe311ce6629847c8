/*
 * Tests how the action animator drives a character from keymap actions. It starts a base loop,
 * plays one-shots over it and returns to a base when they end, and it leaves the character as it
 * was on bad input. A small Rig joins a keymap read from a temporary file, an animator that reads
 * that keymap, and a two-bone chain that holds three still clips. Each frame calls animator.update
 * before character->update, and the tests count on that order. The last test runs every action of
 * the installed keymap on the sample player model.
 */
#include "Game/Characters/action_animator.h"
#include "Game/Characters/anim_keymap.h"
#include "Renderer/scene.h"
#include "tests/Game/Characters/character_rig.h"
#include "tests/support/built_paths.h"
#include "tests/support/sample_character.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

// Rig's keymap names four actions; the character has clips only for idle, wave and sit, so
// "broken" points at a clip named Nope that does not exist.
struct Rig {
    Game::AnimKeymap keymap;
    // The animator takes the keymap at construction, so keymap must be declared before it and is
    // therefore constructed first.
    Game::ActionAnimator animator{keymap};
    std::unique_ptr<Game::Character> character = makeChain(2);

    // The argument is pasted after wave's one-shot flag, so a non-empty value becomes wave's
    // follow-up base action.
    explicit Rig(const std::string& waveFollowUp = "") {
        TempDir dir;
        const std::string path = dir.write("keymap.txt", "ACTION idle Idle 0\n"
                                                         "ACTION wave Wave 1 " +
                                                             waveFollowUp +
                                                             "\n"
                                                             "ACTION sit Sit 0\n"
                                                             "ACTION broken Nope 1\n");
        // Only the load's summary goes to stderr here; capturing and discarding it keeps the test
        // output quiet.
        testing::internal::CaptureStderr();
        keymap.load(path);
        testing::internal::GetCapturedStderr();
        // Each still clip keys bones 1 and 2 once at time 0; Idle lasts 2 s, Wave 0.5 s and Sit 1
        // s.
        const auto still = [](const char* name, float duration) {
            return clip(name, duration, {channel(1, {key(0, {0, 1, 0})}), channel(2, {key(0, {0, 1, 0})})});
        };
        character->addAnimations(animationFile({still("Idle", 2), still("Wave", 0.5f), still("Sit", 1)}));
    }
    // Runs frames of 0.1 s through the animator and the character, as the rig does.
    void frames(int n) {
        // The animator checks the clip before the character advances it, so a clip that reaches
        // its end during one frame is only acted on in the next frame.
        for (int i = 0; i < n; ++i) {
            animator.update();
            character->update(0.1f);
        }
    }
};

using TestSupport::stderrOf;

} // namespace

TEST(ActionAnimator, OneShotReturnsToTheBase) {
    Rig rig;
    rig.animator.setBaseAction("idle");
    EXPECT_EQ(rig.character->currentClipName(), "") << "nothing plays before the character is set";
    rig.animator.character = rig.character.get();
    rig.animator.setBaseAction("idle");
    EXPECT_EQ(rig.character->currentClipName(), "Idle");
    // Idle is now 0.2 s into its 2 s loop before the wave is triggered.
    rig.frames(2);

    rig.animator.trigger("wave");
    EXPECT_EQ(rig.character->currentClipName(), "Wave");
    // A one-shot starts with a 0.22 s crossfade; the return to the base below uses 0.35 s.
    EXPECT_EQ(rig.character->fadeDuration, 0.22f);
    EXPECT_TRUE(rig.animator.oneShotActive);
    EXPECT_EQ(rig.animator.baseAction, "idle");
    // Five 0.1 s steps bring the 0.5 s wave clock to its end, but that frame's animator.update ran
    // before the step, so Wave still plays; the sixth frame's update sees it finished and fades
    // back to Idle.
    rig.frames(5); // the wave's clock reaches its end in the fifth frame
    EXPECT_EQ(rig.character->currentClipName(), "Wave");
    rig.frames(1);
    EXPECT_EQ(rig.character->currentClipName(), "Idle");
    EXPECT_EQ(rig.character->fadeDuration, 0.35f);
    EXPECT_FALSE(rig.animator.oneShotActive);
}

TEST(ActionAnimator, FollowUpBecomesTheNewBase) {
    // The rig's wave line becomes "ACTION wave Wave 1 sit", so sit is the base to return to after
    // the wave.
    Rig rig("sit");
    rig.animator.character = rig.character.get();
    rig.animator.setBaseAction("idle");
    rig.animator.trigger("wave");
    rig.frames(6);
    EXPECT_EQ(rig.animator.baseAction, "sit");
    EXPECT_EQ(rig.character->currentClipName(), "Sit");
    // The wave still names sit as its follow-up, so a second wave ends on Sit again and the base
    // does not change.
    rig.animator.trigger("wave");
    rig.frames(6);
    EXPECT_EQ(rig.character->currentClipName(), "Sit");
}

TEST(ActionAnimator, LoopingTriggers) {
    Rig rig;
    rig.animator.character = rig.character.get();
    rig.animator.setBaseAction("idle");
    rig.frames(3);
    // Three 0.1 s frames put Idle at 0.3 s; triggering the looping action that is already current
    // keeps that time.
    rig.animator.trigger("idle");
    EXPECT_NEAR(rig.character->main.time, 0.3f, 1e-5f) << "the playing current action is not restarted";
    rig.animator.trigger("sit");
    EXPECT_EQ(rig.animator.baseAction, "sit");
    EXPECT_EQ(rig.character->currentClipName(), "Sit");
    rig.frames(1);
    // Clearing the flag by hand stands for a clip that has run out; the same trigger must then
    // restart it from time 0.
    rig.character->main.playing = false; // as a stopped clip
    rig.animator.trigger("sit");
    EXPECT_EQ(rig.character->main.time, 0.0f) << "a stopped clip is played again";
    EXPECT_TRUE(rig.character->main.playing);

    // A looping trigger during a one-shot takes over at once.
    rig.animator.trigger("wave");
    rig.animator.trigger("idle");
    EXPECT_FALSE(rig.animator.oneShotActive);
    EXPECT_EQ(rig.animator.baseAction, "idle");
}

TEST(ActionAnimator, FailuresPrintAndChangeNothing) {
    Rig rig;
    rig.animator.character = rig.character.get();
    rig.animator.setBaseAction("idle");
    rig.frames(1);
    // The character's crossfade prints first, then the animator adds the action name; neither the
    // current action nor the playing clip changes.
    EXPECT_EQ(stderrOf([&] { rig.animator.trigger("broken"); }),
              "[model] crossfade: animation not found: Nope\n"
              "[anim] clip 'Nope' missing or incompatible for action 'broken'\n");
    EXPECT_EQ(rig.animator.currentAction, "idle");
    EXPECT_FALSE(rig.animator.oneShotActive);
    EXPECT_EQ(rig.character->currentClipName(), "Idle");

    // An unknown base action prints a message and keeps the old base.
    EXPECT_EQ(stderrOf([&] { rig.animator.setBaseAction("dance"); }), "[anim] unknown base action 'dance'\n");
    EXPECT_EQ(rig.animator.baseAction, "idle");
    // Triggering or playing an action that the keymap lacks prints nothing and leaves Idle
    // playing.
    EXPECT_EQ(stderrOf([&] {
                  rig.animator.trigger("dance");
                  rig.animator.play("dance", 0.1f);
              }),
              "");
    EXPECT_EQ(rig.character->currentClipName(), "Idle");
}

// The installed keymap on the sample's player: every action loads and plays its clip.
TEST(ActionAnimator, DefaultKeymapPlaysEveryActionOnTheSamplePlayer) {
    // The sample character and its animation file are written into a fresh folder and loaded at a
    // height of 8 before the installed keymap is read.
    TempDir dir;
    writeSampleCharacter(dir.path());
    writeSampleAnimations(dir.path());
    Renderer::Scene scene;
    Game::Character player;
    Game::Character::LoadOptions options;
    options.modelPath = dir.file(std::string("levels/GLOBAL/CHARPAK/") + TAVOMIRE_PLAYER_MODEL);
    options.targetHeight = 8;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player.load(options, scene));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(player.loadAnimations(dir.file("allanims.ifp")));

    Game::AnimKeymap keymap;
    Game::ActionAnimator animator{keymap};
    animator.character = &player;
    const std::string path = std::string(TAVOMIRE_SOURCE_DIR) + "/config/keymap.txt";
    // The keymap assertion runs inside the captured lambda, so a failed load ends only that lambda
    // and the log is still returned.
    const std::string loading = stderrOf([&] { ASSERT_TRUE(keymap.load(path)); });
    // Any "[keymap] line" message would mean a line of the installed file was rejected.
    EXPECT_EQ(loading.find("[keymap] line"), std::string::npos) << loading;
    EXPECT_NE(keymap.findAction("idle"), nullptr);
    animator.setBaseAction("idle");
    // Actions run in file order. After each trigger the player advances 0.1 s, so the next trigger
    // meets a clip that has started.
    for (const Game::AnimKeymap::Action& action : keymap.actions) {
        const std::string printed = stderrOf([&] { animator.trigger(action.name); });
        EXPECT_EQ(printed.find("[anim]"), std::string::npos) << printed;
        EXPECT_EQ(player.currentClipName(), action.clip);
        player.update(0.1f);
    }
}

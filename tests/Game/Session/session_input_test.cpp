#include "Game/Script/value.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/call_native.h"

#include <gtest/gtest.h>

using SessionTests::TraversalSession;

namespace {

using Game::Script::Value;

// The script's input requests reach the player in the frame's input step: clearinputstates drops the
// latched presses, playerplayfullbodyanim starts its clip once.
TEST(SessionInput, ScriptRequestsReachThePlayer) {
    TraversalSession f;
    Game::GameSession& s = f.s;
    ASSERT_TRUE(s.runtime);
    s.actions.usePressed = s.actions.action1Pressed = true;
    TestSupport::callNative(*s.runtime, "clearinputstates", {});
    Game::PlayerInput input;
    s.applyRuntimeControls(0.03f, input);
    EXPECT_FALSE(s.actions.usePressed);
    EXPECT_FALSE(s.actions.action1Pressed);

    ASSERT_NE(s.player.currentClipName(), "DeadBody_Drop");
    TestSupport::callNative(*s.runtime, "playerplayfullbodyanim", {Value::fromString("DeadBody_Drop")});
    f.logOf([&] { s.applyRuntimeControls(0.03f, input); });
    EXPECT_EQ(s.player.currentClipName(), "DeadBody_Drop");
    EXPECT_TRUE(s.runtime->playerClipRequest.empty()) << "taken";
}

} // namespace

// The session plays the scripted stream a level script loads and asks for, once per request.
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"
#include "tests/support/sample_streams.h"

#include <gtest/gtest.h>

namespace {

using Game::Script::Value;
using SessionTests::SampleSession;

TEST(SessionFrontEndStream, PlaysTheLoadedStreamAtEachClipRequest) {
    SampleSession s;
    Game::GameSession& session = *s.session;
    Game::LevelRuntime& runtime = *session.runtime;
    const std::string path = TestSupport::sampleScriptedStreamPath();
    const auto call = [&](const char* native, int64_t value) {
        return TestSupport::callNative(runtime, native, {Value::fromInteger(value)}).integer;
    };

    ASSERT_EQ(call("loadfrontendaudiostream", 73), 1);
    EXPECT_EQ(SessionTests::logOf([&] { session.playFrontEndStream(); }), "") << "loaded, not asked to play";
    EXPECT_EQ(session.frontEndStream.path, path);

    ASSERT_EQ(call("playfrontendaudiostreamoneshot", 100), 1);
    EXPECT_EQ(SessionTests::logOf([&] { session.playFrontEndStream(); }),
              "session: front-end stream " + path + " at 100\n");
    EXPECT_EQ(runtime.frontEndStreamVolume, -1) << "the request is taken";
    EXPECT_EQ(runtime.frontEndStreamPath, "");
    EXPECT_EQ(SessionTests::logOf([&] { session.playFrontEndStream(); }), "") << "played once";

    // The same stream loaded again keeps the file; the next clip plays it again.
    ASSERT_EQ(call("loadfrontendaudiostream", 73), 1);
    ASSERT_EQ(call("playfrontendaudiostreamoneshot", 5), 1);
    EXPECT_EQ(SessionTests::logOf([&] { session.playFrontEndStream(); }),
              "session: front-end stream " + path + " at 5\n");

    // A stream the sample root lacks is reported, not played.
    ASSERT_EQ(call("loadfrontendaudiostream", 74), 1);
    ASSERT_EQ(call("playfrontendaudiostreamoneshot", 127), 1);
    EXPECT_EQ(SessionTests::logOf([&] { session.playFrontEndStream(); }),
              "session: front-end stream audio/PC/SCRIPTED/TRAIN/TRAIN2.RIB missing\n");
}

} // namespace

#pragma once

#include "Game/Session/game_session.h"
#include "Game/World/physics_world.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SessionTests {

// A session on the sample level whose player the traversal tests stand somewhere and drive through
// single updates with the log captured.
struct TraversalSession : SampleSession {
    Game::GameSession& s = *session;

    // Puts the player's body (and the collision body) at rest with its feet at the point.
    void standAt(const Math::Vector3& feet, float yaw) {
        s.setBodyAndCollisionPosition(feet + Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f}, yaw);
        s.grounded = true;
    }
    // Runs `call` with standard error captured; returns what it wrote.
    static std::string logOf(const std::function<void()>& call) { return TestSupport::stderrOf(call); }
    // Adds a horizontal rectangle at height y to the collision world (the room stays as it is).
    void addFloor(float x0, float x1, float z0, float z1, float y) {
        Game::CollisionWorld& c = s.collision;
        // Appended after the world's and the props' triangles, so that every source keeps its index.
        std::vector<Game::TriangleGrid::Triangle> triangles = c.grid.trianglesOfSources(0, UINT32_MAX);
        const Math::Vector3 a{x0, y, z0}, b{x1, y, z0}, d{x1, y, z1}, e{x0, y, z1};
        triangles.push_back({a, b, d});
        triangles.push_back({a, d, e});
        c.grid.build(triangles, 4.0f);
    }
    // One frame of the player's own part: the action updates and the body's move.
    void frame(Game::PlayerInput input, float dt) {
        s.takeThePlayer(dt, input);
        s.moveBody(dt, input);
        s.placeCharacter();
        s.player.update(dt);
    }
};

// An empty spot of the sample room.
inline const Math::Vector3 kSpot{-6.0f, -1.5f, 2.5f};

inline Game::PlayerInput forwardInput(float forward = 1.0f, float right = 0.0f) {
    Game::PlayerInput input;
    input.moveForward = forward;
    input.moveRight = right;
    return input;
}

} // namespace SessionTests

// The ambient life: one simulated second of each simulation on a lambda world beside a bare loop of
// the least work its steps must do, and the session's ambient updates of one frame with their characters
// loaded beside the update of those characters alone (the drawing's share that cannot go away).
// A further simulation is one more function below, registered and paired in `main`.
#include "Game/Session/crows.h"
#include "Game/Session/game_session.h"
#include "Game/Session/rats.h"
#include "bench/quiet_streams.h"
#include "bench/sample_level_session.h"
#include "bench/side_by_side.h"
#include "tests/support/sample_rats.h"

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFramesPerSecond = 30;

// ---- Simulations on lambda worlds.

// A dark floor with a wall across it and a lit square, as the rats see it, counting its queries.
struct RatYard {
    mutable uint64_t probes = 0;
    mutable uint64_t sights = 0;

    static Game::RatFloor floorAt(float x, float y, float z, float drop) {
        if (std::fabs(x) > 40.0f || std::fabs(z) > 40.0f || y < 0.0f || y - drop > 0.0f)
            return {};
        const float grey = (x > 5.0f && x < 15.0f && z > 5.0f && z < 15.0f) ? 0.8f : 0.3f;
        return {true, 0.0f, 3.0f * grey, {grey, grey, grey}};
    }
    static bool clearView(const Math::Vector3& from, const Math::Vector3& to) {
        return (from.x + 10.0f) * (to.x + 10.0f) >= 0.0f; // a wall along x = -10
    }

    Game::RatWorld world() const {
        Game::RatWorld world;
        world.floorProbe = [this](float x, float y, float z, float drop) {
            ++probes;
            return floorAt(x, y, z, drop);
        };
        world.sightTest = [this](const Math::Vector3& from, const Math::Vector3& to) {
            ++sights;
            return clearView(from, to);
        };
        world.centre = {0.0f, 1.6f, 0.0f};
        world.playerFeet = {0.0f, 0.0f, 0.0f};
        world.bodies = {{6.0f, 0.0f, -4.0f}};
        world.spawnDistance = 4.0f;
        return world;
    }
};

// 16 rats about the player, spawned and settled over 20 s.
Game::Rats settledRats(const RatYard& yard, std::mt19937& random) {
    Game::Rats rats;
    rats.maximum = Game::Rats::kSlots;
    Game::RatWorld world = yard.world();
    for (int frame = 0; frame < 20 * kFramesPerSecond; ++frame) {
        world.clock = frame * 1000 / kFramesPerSecond;
        rats.advance(world, kFrame, random);
    }
    return rats;
}

void ratsSecond(benchmark::State& state) {
    RatYard yard;
    std::mt19937 random(Game::GameSession::kAmbientSeed);
    const Game::Rats settled = settledRats(yard, random);
    yard.probes = yard.sights = 0;
    Game::RatWorld world = yard.world();
    size_t alive = 0;
    for (auto _ : state) {
        Game::Rats rats = settled;
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            world.clock = 20000 + frame * 1000 / kFramesPerSecond;
            benchmark::DoNotOptimize(rats.advance(world, kFrame, random));
        }
        alive = size_t(rats.count);
    }
    state.counters["rats"] = double(alive);
    state.counters["probes"] = double(yard.probes) / double(state.iterations());
    state.counters["sights"] = double(yard.sights) / double(state.iterations());
}

// The reference: the least a step asks of every rat, as a bare loop: its distance to the player, one
// random byte and its turn, 30 steps of 16 rats.
void ratStepsBareLoop(benchmark::State& state) {
    RatYard yard;
    std::mt19937 random(Game::GameSession::kAmbientSeed);
    const Game::Rats settled = settledRats(yard, random);
    const Math::Vector3 player{0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        Game::Rats rats = settled;
        for (int frame = 0; frame < kFramesPerSecond; ++frame)
            for (Game::Rat& rat : rats.rats) {
                const float dx = rat.position.x - player.x, dz = rat.position.z - player.z;
                const float distance = std::sqrt(dx * dx + dz * dz);
                const uint32_t byte = random() >> 24;
                rat.heading = (byte & 1u) ? rat.headingTarget : rat.heading + 0.4f;
                benchmark::DoNotOptimize(distance);
            }
        benchmark::DoNotOptimize(rats.rats.data());
    }
}

// Open ground with a body 25 m away, as the crows see it: crows fly in and settle at the body.
Game::CrowWorld crowField(uint64_t& sights) {
    Game::CrowWorld world;
    world.sightTest = [&sights](const Math::Vector3&, const Math::Vector3&) {
        ++sights;
        return true;
    };
    world.centre = {0.0f, 1.6f, 0.0f};
    world.forward = {0.0f, 0.0f, -1.0f};
    world.playerFeet = {0.0f, 0.0f, 0.0f};
    world.crowsAllowed = true;
    world.bodies = {{25.0f, 0.0f, 0.0f}};
    return world;
}

// Six crows in the air, flown in and settled over 20 s, then the player walked up to the body.
Game::Crows flyingCrows(Game::CrowWorld& world, std::mt19937& random) {
    Game::Crows crows;
    for (int frame = 0; frame < 20 * kFramesPerSecond; ++frame) {
        world.clock = frame * 1000 / kFramesPerSecond;
        crows.advance(kFrame, world, random);
    }
    world.playerFeet = {24.0f, 0.0f, 0.0f};
    return crows;
}

void crowsSecond(benchmark::State& state) {
    uint64_t sights = 0;
    std::mt19937 random(Game::GameSession::kAmbientSeed);
    Game::CrowWorld world = crowField(sights);
    const Game::Crows settled = flyingCrows(world, random);
    sights = 0;
    size_t alive = 0;
    for (auto _ : state) {
        Game::Crows crows = settled;
        for (int frame = 0; frame < kFramesPerSecond; ++frame) {
            world.clock = 20000 + frame * 1000 / kFramesPerSecond;
            crows.advance(kFrame, world, random);
        }
        alive = size_t(crows.count);
        benchmark::DoNotOptimize(crows.slots.data());
    }
    state.counters["crows"] = double(alive);
    state.counters["sights"] = double(sights) / double(state.iterations());
}

// The reference: the least a step asks of every crow, as a bare loop: blend its velocity towards the
// steering and move it, 30 steps of 6 crows.
void crowStepsBareLoop(benchmark::State& state) {
    uint64_t sights = 0;
    std::mt19937 random(Game::GameSession::kAmbientSeed);
    Game::CrowWorld world = crowField(sights);
    const Game::Crows settled = flyingCrows(world, random);
    for (auto _ : state) {
        Game::Crows crows = settled;
        for (int frame = 0; frame < kFramesPerSecond; ++frame)
            for (Game::Crow& crow : crows.slots) {
                const float g = 0.5f * kFrame;
                crow.velocity = crow.velocity * (1.0f - g) + crow.steering * g;
                crow.position += crow.velocity * kFrame;
                crow.heading = std::atan2(crow.steering.x, crow.steering.z);
            }
        benchmark::DoNotOptimize(crows.slots.data());
    }
}

// ---- The session's ambient updates on the sample level.

// A loaded session on the sample root with the player on the rats' yard.
Game::GameSession& loadedSession() {
    return Bench::sampleLevelSession([](Game::StartupOptions& options) {
        options.hasPlayerAt = true;
        options.playerAt[0] = TestSupport::kSampleRatYardCentre[0];
        options.playerAt[1] = TestSupport::kSampleRatYardCentre[1];
        options.playerAt[2] = 90.0f;
        options.playerAt[3] = NAN;
    });
}

// Every ambient update of the frame, in the execution update's order.
void ambientUpdates(Game::GameSession& session, float dt) {
    session.updateRats(dt);
    session.updateCrows(dt);
    session.updateLitter(dt);
}

// Every character the ambient updates draw.
std::vector<Game::Character*> ambientCharacters(Game::GameSession& session) {
    std::vector<Game::Character*> characters;
    for (const std::unique_ptr<Game::Character>& rat : session.ratCharacters)
        if (rat)
            characters.push_back(rat.get());
    for (const std::unique_ptr<Game::Character>& crow : session.crowCharacters)
        if (crow)
            characters.push_back(crow.get());
    return characters;
}

// The rats all present on the yard, 4 m about the player, and six crows in the air, with their
// characters made.
Game::GameSession& sessionWithAmbientLife() {
    Game::GameSession& session = loadedSession();
    static const bool filled = [&session] {
        const Math::Vector3 feet = session.playerFeet();
        for (int32_t slot = 0; slot < Game::Rats::kSlots; ++slot) {
            const float angle = float(slot) * 0.3927f;
            Game::Rat& rat = session.rats.rats[size_t(slot)];
            rat.active = 1;
            rat.position = rat.moveStart = rat.moveTarget =
                feet + Math::Vector3{4.0f * std::sin(angle), 0.0f, 4.0f * std::cos(angle)};
            rat.brightness = 1.2f;
            rat.floorColour = {0.4f, 0.4f, 0.4f};
        }
        session.rats.count = Game::Rats::kSlots;
        // Six crows flying a circle 10 m about the player, well inside the distance they are drawn.
        for (int32_t slot = 0; slot < Game::Crows::kSlots; ++slot) {
            const float angle = float(slot) * 1.0472f;
            Game::Crow& crow = session.crows.slots[size_t(slot)];
            crow.active = 1;
            crow.flightKind = 1;
            crow.position = feet + Math::Vector3{10.0f * std::sin(angle), 6.0f, 10.0f * std::cos(angle)};
            crow.velocity = crow.steering = {3.0f * std::cos(angle), 0.0f, -3.0f * std::sin(angle)};
        }
        session.crows.count = Game::Crows::kSlots;
        Bench::QuietStreams quiet;
        ambientUpdates(session, 0.0f);
        return true;
    }();
    (void)filled;
    return session;
}

constexpr float kSessionFrame = 1.0f / 60.0f;

void sessionAmbient(benchmark::State& state) {
    Game::GameSession& session = sessionWithAmbientLife();
    Bench::QuietStreams quiet;
    for (auto _ : state) {
        session.clock += kSessionFrame;
        ambientUpdates(session, kSessionFrame);
        quiet.sink.str({});
    }
    state.counters["characters"] = double(ambientCharacters(session).size());
}

void characterUpdates(benchmark::State& state) {
    Game::GameSession& session = sessionWithAmbientLife();
    const std::vector<Game::Character*> characters = ambientCharacters(session);
    for (auto _ : state)
        for (Game::Character* character : characters)
            character->update(kSessionFrame);
    state.counters["characters"] = double(characters.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("RatsOneSecond", ratsSecond)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RatStepsBareLoop", ratStepsBareLoop)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CrowsOneSecond", crowsSecond)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("CrowStepsBareLoop", crowStepsBareLoop)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SessionAmbientUpdates_Sample", sessionAmbient)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("AmbientCharacterUpdates_Sample", characterUpdates)
        ->Unit(benchmark::kMicrosecond);
    return Bench::runSideBySide(argc, argv,
                                {{"RatsOneSecond", "RatStepsBareLoop"},
                                 {"CrowsOneSecond", "CrowStepsBareLoop"},
                                 {"SessionAmbientUpdates_Sample", "AmbientCharacterUpdates_Sample"}});
}

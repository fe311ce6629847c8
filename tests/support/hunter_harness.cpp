#include "tests/support/hunter_harness.h"

#include "Assets/node_graph.h"
#include "Assets/record_text.h"
#include "tests/support/ai_graph_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace TestSupport {

namespace {

// Entry and exit fractions of the segment through the box, or nothing.
std::optional<std::pair<float, int>> segmentBoxEntry(const Math::Vector3& from, const Math::Vector3& to,
                                                     const BoxWorld::Box& box) {
    // Slab test: on each axis the range of segment fractions that lies between the two faces is
    // intersected with [0, 1], and the box is hit only if that range stays non-empty. The result
    // holds the entry fraction and the axis whose slab was entered last. The axis is -1 when the
    // start already lies inside the box, because no t0 then exceeds 0.
    const float origin[3] = {from.x, from.y, from.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float low[3] = {box.min.x, box.min.y, box.min.z};
    const float high[3] = {box.max.x, box.max.y, box.max.z};
    float enter = 0.0f;
    float leave = 1.0f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // The segment does not move along this axis, so it can only hit the box if it already lies
        // between the faces on that axis.
        if (std::fabs(delta[i]) < 1e-12f) {
            if (origin[i] < low[i] || origin[i] > high[i])
                return std::nullopt;
            continue;
        }
        float t0 = (low[i] - origin[i]) / delta[i];
        float t1 = (high[i] - origin[i]) / delta[i];
        // With a negative delta the far face comes first. For example, going from x 10 to x 0
        // through a box spanning x 2..4 gives t0 0.8 and t1 0.6, which are swapped so t0 is the
        // near face.
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        // The overlap is now empty. This also rejects boxes wholly past the end (t0 > 1) and
        // wholly behind the start (t1 < 0).
        if (enter > leave)
            return std::nullopt;
    }
    return std::make_pair(enter, axis);
}

} // namespace

bool BoxWorld::lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const {
    // The counter is mutable, so this const query can still count its calls.
    ++lineOfSightCalls;
    // Any wall the segment touches blocks sight, including a wall the start lies inside; the floor
    // never blocks.
    for (const Box& box : walls)
        if (segmentBoxEntry(from, to, box))
            return false;
    return true;
}

std::optional<Game::CollisionQueries::Hit> BoxWorld::raycast(const Math::Vector3& from,
                                                             const Math::Vector3& to) const {
    std::optional<Hit> best;
    auto consider = [&](float t, const Math::Vector3& normal) {
        // Only the floor planes can give fractions outside [0, 1], since wall entries always lie
        // between 0 and the exit fraction.
        if (t >= 0.0f && t <= 1.0f && (!best || t < best->t))
            best = Hit{from + (to - from) * t, normal, t};
    };
    for (const Box& box : walls)
        if (auto entry = segmentBoxEntry(from, to, box)) {
            Math::Vector3 normal;
            // For axes 0 and 2 the normal points back toward the side the start came from. Axis 1
            // (a top or bottom face) and -1 (a start inside the box) both give an up normal.
            if (entry->second == 0)
                normal.x = from.x < box.min.x ? -1.0f : 1.0f;
            else if (entry->second == 2)
                normal.z = from.z < box.min.z ? -1.0f : 1.0f;
            else
                normal.y = 1.0f;
            consider(entry->first, normal);
        }
    // The two floor levels, each where it lies.
    const float dy = to.y - from.y;
    // A level segment never meets a floor plane; skipping it also avoids dividing by zero.
    if (std::fabs(dy) > 1e-12f)
        for (float level : {0.0f, -ledgeDrop}) {
            const float t = (level - from.y) / dy;
            const float x = from.x + (to.x - from.x) * t;
            // A plane hit counts only where that level really is the floor. With ledgeDrop 2, a
            // ray from (10,1,0) to (14,-3,0) meets y 0 at t 0.25 (x 11, floor 0) and y -2 at t
            // 0.75 (x 13, floor -2); both count and 0.25 is kept. With no ledge both levels are 0
            // and the same plane is simply tested twice.
            if (floorAt(x) == level)
                consider(t, {0.0f, 1.0f, 0.0f});
        }
    return best;
}

bool BoxWorld::moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const {
    // Walls are handled once each, in list order. Each one pushes the sphere out of its overlap
    // and strips the velocity heading into it, so a later push can move the sphere back into an
    // earlier wall.
    for (const Box& box : walls) {
        // The point of the box nearest the centre; the sphere overlaps the box when this point is
        // closer than bodyRadius.
        const Math::Vector3 closest{std::clamp(centre.x, box.min.x, box.max.x),
                                    std::clamp(centre.y, box.min.y, box.max.y),
                                    std::clamp(centre.z, box.min.z, box.max.z)};
        Math::Vector3 away = centre - closest;
        float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
        if (length >= bodyRadius)
            continue;
        if (length < 1e-6f) {
            // Centre inside the box: leave along the nearer horizontal face.
            const float faces[4] = {centre.x - box.min.x, box.max.x - centre.x, centre.z - box.min.z,
                                    box.max.z - centre.z};
            // The smallest of the four horizontal distances picks the exit face, with ties going
            // to the first in the order -x, +x, -z, +z. The top and bottom faces are never used.
            const int i = int(std::min_element(faces, faces + 4) - faces);
            away = {i == 0 ? -1.0f : i == 1 ? 1.0f : 0.0f, 0.0f, i == 2 ? -1.0f : i == 3 ? 1.0f : 0.0f};
            length = 1.0f;
            // For example, a centre 0.3 inside the box's min-x face moves by 0.8 to x -0.5,
            // exactly one radius outside the box.
            centre = centre + away * (faces[i] + bodyRadius);
        } else {
            // Scales the offset so the centre ends exactly bodyRadius from the box; a centre 0.3
            // away moves a further 0.2 in the same direction.
            centre = centre + away * ((bodyRadius - length) / length);
        }
        // In the inside case length was set to 1, so the normal is the face direction.
        const Math::Vector3 normal = away / length;
        const float into = velocity.x * normal.x + velocity.y * normal.y + velocity.z * normal.z;
        // Only motion into the wall is removed; sliding along the wall and moving away from it are
        // kept.
        if (into < 0.0f)
            velocity = velocity - normal * into;
    }
    // Upward speed above 0.5, or NaN, which fails the negated test, leaves the body unsupported
    // and unsnapped.
    if (!(velocity.y <= 0.5f))
        return false;
    const float feet = centre.y - centreHeight;
    const float floor = floorAt(centre.x);
    // Support requires the floor to be at most legHeight above the feet or at most 0.3 below them.
    // Feet at 0 over the ledge floor at -2 find no support.
    if (floor > feet + legHeight || floor < feet - 0.3f)
        return false;
    // Sets the feet onto the floor and cancels any downward speed.
    centre.y = floor + centreHeight;
    if (velocity.y < 0.0f)
        velocity.y = 0.0f;
    return true;
}

std::map<std::string, FakeBody::Clip> FakeBody::locomotionClips() {
    // Each pair is {duration in seconds, root speed in m/s}; only the walks and Run_Fwd move the
    // root.
    return {{"Stand_Idle", {2.0f, 0.0f}},      {"Stand_Aware", {2.0f, 0.0f}},
            {"Walk_Fwd_Idle_M", {1.0f, 1.3f}}, {"Walk_Fwd_Aware_M", {1.0f, 1.5f}},
            {"Run_Fwd", {0.8f, 5.0f}},         {"Fall_Flail_Upright", {1.0f, 0.0f}}};
}

std::map<std::string, FakeBody::Clip> FakeBody::reactionClips() {
    std::map<std::string, Clip> clips;
    // Each of these clips gets 1 s and no root motion.
    for (const char* clip : {"React_Noise",
                             "React_Surprise",
                             "Idle_Dismiss_Noise_01",
                             "Die_Bkw",
                             "Die_Fwd",
                             "Die_Kick",
                             "Die_Lying_Bkw",
                             "Die_Lying_Fwd",
                             "Damage_Lying_Bkw",
                             "Damage_Lying_Fwd",
                             "Damage_Stomp_Bkw",
                             "Damage_Stomp_Fwd",
                             "Damage_Kick",
                             "Damage_Melee_Quick1_Fist",
                             "Damage_Melee_Bkw_Fist",
                             "Fist_Block_Hit_Quick_T",
                             "Fist_Block_Hit_Hard_T",
                             "Firearm_Lying_Cycle_Bkw",
                             "Firearm_Lying_Cycle_Fwd",
                             "Firearm_Torso_Die_Bkw",
                             "Firearm_Torso_Die_Fwd",
                             "Firearm_Torso_Damage_Bkw",
                             "Firearm_Torso_Damage_Fwd_Left",
                             "Firearm_Torso_Damage_Fwd_Right",
                             "Firearm_Head_Damage_Fwd_T",
                             "Firearm_Head_Damage_Bkw_T",
                             "Firearm_Leg_Damage_Left",
                             "Firearm_Leg_Damage_Right",
                             "Fall_Land_Upright",
                             "Fall_Land_Die_Upright",
                             "Fall_Flail_Die_Upright",
                             "Getup_Upright",
                             "Execute_A",
                             "Grab_A",
                             "Carried",
                             "Dropped"})
        clips[clip] = {1.0f, 0.0f};
    // Adds the Bkw and Fwd variants of four clip families, such as Getup_Fwd at 1.2 s.
    for (const char* side : {"Bkw", "Fwd"}) {
        clips[std::string("Fall_Launch_Melee_") + side] = {0.5f, 0.0f};
        clips[std::string("Fall_Land_Melee_") + side] = {0.7f, 0.0f};
        clips[std::string("Getup_") + side] = {1.2f, 0.0f};
        clips[std::string("Stun_Melee_") + side] = {1.5f, 0.0f};
    }
    return clips;
}

std::map<std::string, FakeBody::Clip> FakeBody::searchClips() {
    return {{"Idle_Body_Investigate01", {3.0f, 0.0f}},
            {"Idle_Body_Investigate02", {3.0f, 0.0f}},
            {"Sneak_Stand", {1.0f, 0.0f}}};
}

// Every call is logged as one line; crossfadeTo("Run_Fwd", 0.2, true, 1, false) logs "crossfade
// Run_Fwd 0.2 loop 1". The current clip changes only for names in `clips`, so an unknown clip
// leaves the previous one current.
void FakeBody::crossfadeTo(const std::string& clip, float blendSeconds, bool loop, float rate_, bool flag) {
    std::ostringstream line;
    line << "crossfade " << clip << " " << blendSeconds << (loop ? " loop" : " once") << " " << rate_
         << (flag ? " flag" : "");
    calls.push_back(line.str());
    if (clips.count(clip))
        current = clip;
}

float FakeBody::clipDuration(const std::string& clip) const {
    auto it = clips.find(clip);
    // An unknown clip reports 0 rather than failing; clipRootSpeed below does the same.
    return it == clips.end() ? 0.0f : it->second.duration;
}

float FakeBody::clipRootSpeed(const std::string& clip) const {
    auto it = clips.find(clip);
    return it == clips.end() ? 0.0f : it->second.rootSpeed;
}

bool FakeBody::playLayerAnimation(const std::string& clip, bool loop) {
    calls.push_back("layer " + clip + (loop ? " loop" : " once"));
    // The call is logged whether or not the clip exists; the return value tells which.
    return clips.count(clip) != 0;
}

void FakeBody::stopLayerAnimation() {
    calls.push_back("layer stop");
}

void FakeBody::setTransform(const Math::Vector3& feet, float heading) {
    calls.push_back("place");
    // Only the last placement is kept; earlier ones leave just their "place" line in `calls`.
    placedFeet = feet;
    placedHeading = heading;
}

void FakeBody::update(float) {
    calls.push_back("update");
}

void FakeBody::setWorldMatrix(const Math::Matrix4& matrix) {
    calls.push_back("matrix");
    worldMatrix = matrix;
}

// Builds the graph from the parsed grid fixture file, with an empty second argument and 1.0. If
// parsing fails, the graph stays default-constructed. resetHunterSharedState runs on every
// construction, so each harness starts from that reset.
HunterHarness::HunterHarness() {
    auto file = Assets::parseGrf(gridGraphFile());
    if (file.has_value())
        graph = Game::NodeGraph::build(file.value(), {}, 1.0f);
    Game::resetHunterSharedState();
}

// The view holds pointers to the harness's own members, so hunters change harness state directly;
// the player snapshot and time are copied instead.
Game::HunterWorld HunterHarness::world() {
    Game::HunterWorld view;
    view.graph = &graph;
    view.director = &director;
    view.collision = &collision;
    view.types = &types;
    view.rng = &rng;
    // Script events are only recorded, as "<entity> <event>", and never run.
    view.runScript = [this](const std::string& entity, const char* event) {
        scriptEvents.push_back(entity + " " + event);
    };
    // Only the sample name is kept; the position and the number are dropped.
    view.speak = [this](const std::string& sample, const Math::Vector3&, float) { spoken.push_back(sample); };
    view.player = player;
    view.aiSounds = &aiSounds;
    view.time = time;
    view.aiLog = aiLog;
    // An empty list shows up as a null pointer, meaning the world offers no node light.
    view.nodeLight = nodeLight.empty() ? nullptr : &nodeLight;
    view.nodeSearchTimes = &searchTimes;
    view.meleeHabits = &meleeHabits;
    // Both callback groups capture `time` and the player position as they are at this moment.
    addMeleeCallbacks(view);
    addGoalCallbacks(view);
    return view;
}

std::vector<float> HunterHarness::fixtureLight() {
    // One entry for each of the fixture's ten nodes, 0 to 9, including the lone node 9.
    std::vector<float> light(10, 1.0f);
    for (int node : {2, 5, 8})
        light[size_t(node)] = 0.02f;
    return light;
}

std::unique_ptr<Game::Hunter>
HunterHarness::makeHunter(const std::string& name, const Math::Vector3& feet, float heading,
                          const std::map<std::string, FakeBody::Clip>& extraClips, char bodySize) {
    auto body = std::make_unique<FakeBody>();
    body->clips = FakeBody::locomotionClips();
    // An extra clip replaces any locomotion clip with the same name.
    for (const auto& [clip, data] : extraClips)
        body->clips[clip] = data;
    // The hunter's body size comes from the collision world, so the hunter and moveSphere agree on
    // centre height and radius.
    return std::make_unique<Game::Hunter>(name, std::move(body), feet, heading, Game::HunterType{}, 0.0f,
                                          bodySize,
                                          Game::HunterBodySize{collision.centreHeight, collision.bodyRadius});
}

} // namespace TestSupport

namespace TestSupport {

std::unique_ptr<Game::Hunter> HunterHarness::makeAwareHunter(const std::string& name,
                                                             const Math::Vector3& feet, float heading) {
    // On top of locomotion these hunters get every reaction clip, plus a director record under
    // their name, which is the record nearestEnemy looks up for the asker.
    auto hunter = makeHunter(name, feet, heading, FakeBody::reactionClips());
    hunter->voice = "SFX_H1V1_";
    director.addEntity(name);
    return hunter;
}

} // namespace TestSupport

namespace TestSupport {

std::map<std::string, FakeBody::Clip> HunterHarness::meleeClips() {
    std::map<std::string, FakeBody::Clip> clips;
    // The three quick swings take 0.8 s each; only the three aware walks below move the root, at 1
    // m/s.
    for (const char* clip : {"Fist_Stance_Fire_Quick1", "Fist_Stance_Fire_Quick2", "Fist_Stance_Fire_Quick3"})
        clips[clip] = {0.8f, 0.0f};
    clips["Fist_Stance_Fire_Hard1"] = {1.0f, 0.0f};
    clips["Fist_Block_T"] = {1.0f, 0.0f};
    clips["Stomp_01"] = {0.6f, 0.0f};
    for (const char* clip :
         {"Idle_Celebrate_01", "Idle_Celebrate_02", "Idle_Celebrate_03", "Idle_Celebrate_04"})
        clips[clip] = {2.0f, 0.0f};
    for (const char* clip : {"Walk_Bkw_Aware", "Walk_Left_Aware", "Walk_Right_Aware"})
        clips[clip] = {1.0f, 1.0f};
    return clips;
}

// The level runtime's melee callbacks over the hunters of `crowd`.
void HunterHarness::addMeleeCallbacks(Game::HunterWorld& view) {
    using Game::Hunter;
    using Game::HunterState;
    // Captured by value, so every hit and sound from this view carries the time at which world()
    // built the view.
    const float now = time;
    view.meleeHitPlayer = [this, now](float damage, const Math::Vector3& source, bool hard,
                                      const std::string& weapon, int value) {
        meleeHits.push_back({now, damage, source, hard, weapon, value});
    };
    view.soundEvent = [this, now](int kind, unsigned short code, float value, const Math::Vector3& position) {
        soundEvents.push_back({now, kind, code, value, position});
    };
    // A hunter counts as living while it is neither Dead nor removed.
    auto living = [](const Hunter& other) { return other.state != HunterState::Dead && !other.removed; };
    // True when any other hunter in `crowd` is Attacking.
    view.otherHunterEngaged = [this](const Hunter& asker) {
        return std::any_of(crowd.begin(), crowd.end(), [&](const Hunter* other) {
            return other != &asker && other->state == HunterState::Attacking;
        });
    };
    // Counts other living hunters in tactic state 0 that are within 2.5 m of the player. Each
    // one's distance must have been measured no more than 0.25 s before the view's time, so older
    // distances do not count.
    view.huntersAtPlayer = [this, now, living](const Hunter& asker) {
        return int(std::count_if(crowd.begin(), crowd.end(), [&](const Hunter* other) {
            return other != &asker && living(*other) && other->tacticState == 0 &&
                   other->playerDistance < 2.5f && now - other->playerDistanceTime <= 0.25f;
        }));
    };
    view.nearestHunter = [this, living](const Hunter& asker, float radius) -> std::optional<Math::Vector3> {
        std::optional<Math::Vector3> nearest;
        // Starting `best` at the radius limits the search to that radius, measured horizontally.
        // Because the test is <=, a hunter exactly on the radius counts, and a later hunter at the
        // same distance replaces an earlier one.
        float best = radius;
        for (const Hunter* other : crowd) {
            if (other == &asker || !living(*other))
                continue;
            const float distance =
                std::hypot(other->position.x - asker.position.x, other->position.z - asker.position.z);
            if (distance <= best) {
                best = distance;
                nearest = other->position;
            }
        }
        return nearest;
    };
    view.nearestEnemy = [this, living](const Hunter& asker, bool inSight) -> Hunter* {
        const Game::AiEntity* record = director.findEntity(asker.name);
        // An asker without a director record, or whose record is not added, is a hostage or is
        // blind, finds no enemy.
        if (!record || !record->added || record->hostage || record->blind)
            return nullptr;
        // Enmity is judged for the asker's leader, or for the asker itself when the record names
        // no leader.
        const std::string leader = record->leader.empty() ? asker.name : record->leader;
        Hunter* nearest = nullptr;
        float best = 1e9f;
        for (Hunter* other : crowd) {
            if (other == &asker || !living(*other) || !director.isEnemy(leader, other->name))
                continue;
            const float distance =
                std::hypot(other->position.x - asker.position.x, other->position.z - asker.position.z);
            // With inSight, an enemy is skipped if it is beyond 30 m or if a wall blocks the line
            // from the asker's eye to a point 1.2 m above the enemy's feet.
            if (inSight &&
                (distance > 30.0f ||
                 !collision.lineOfSight(asker.eye(), other->feet() + Math::Vector3{0.0f, 1.2f, 0.0f})))
                continue;
            // The strict < keeps the first of two equally near enemies.
            if (distance < best) {
                best = distance;
                nearest = other;
            }
        }
        return nearest;
    };
}

} // namespace TestSupport

namespace TestSupport {

void HunterHarness::addGoalCallbacks(Game::HunterWorld& view) {
    // Copied now, so a view keeps answering with the player's position from when it was built.
    const Math::Vector3 playerAt = player.position;
    view.entityPosition = [this, playerAt](const std::string& entity) -> std::optional<Math::Vector3> {
        // Lookup order: "player" in any case first, then crowd hunters by case-insensitive name
        // (the first match, at its feet), then `entityPositions` by exact key.
        if (Assets::iequals(entity, "player"))
            return playerAt;
        for (const Game::Hunter* hunter : crowd)
            if (Assets::iequals(hunter->name, entity))
                return hunter->feet();
        auto it = entityPositions.find(entity);
        if (it == entityPositions.end())
            return std::nullopt;
        return it->second;
    };
    const float now = time;
    // The answer goes through the harness's graph, director and boundaryCaches, so cached results
    // carry over from one view to the next.
    view.boundaryNode = [this, playerAt, now](const Game::Hunter& asker) {
        return Game::boundaryNode(asker, director, graph, playerAt, now, boundaryCaches);
    };
}

std::map<std::string, FakeBody::Clip> HunterHarness::goalClips() {
    std::map<std::string, FakeBody::Clip> clips;
    // Builds Idle_Action_Idle_01 through Idle_Action_Idle_05.
    for (int i = 1; i <= 5; ++i)
        clips["Idle_Action_Idle_0" + std::to_string(i)] = {3.0f, 0.0f};
    clips["Walk_Bkw_Aware"] = {1.0f, 1.0f};
    clips["Sneak_Walk_Fwd"] = {1.0f, 1.0f};
    clips["Sneak_Stand"] = {1.0f, 0.0f};
    return clips;
}

void HunterHarness::giveGoal(const std::string& hunter, const Game::AiGoalDefinition& goal,
                             const std::string& subpack) {
    // Every subpack set up here belongs to the fixed leader "leader1", which holdToAreas uses as
    // well.
    director.addEntity(hunter);
    director.addSubpack("leader1", subpack);
    director.addHunterToSubpack("leader1", subpack, hunter);
    director.defineGoal(goal);
    director.addGoalToSubpack("leader1", subpack, goal.name);
}

void HunterHarness::holdToAreas(const std::string& subpack, const std::vector<std::string>& areas) {
    for (const std::string& area : areas)
        director.addSubpackArea(subpack, area);
    // The areas are added first, then stay-in-territory is switched on for that subpack of
    // "leader1".
    director.setStayInTerritory("leader1", subpack, true);
}

} // namespace TestSupport

namespace TestSupport {

bool called(const FakeBody& body, const std::string& prefix) {
    // rfind with position 0 can only match at the start, which makes this a starts-with test;
    // "crossfade Run" matches "crossfade Run_Fwd 0.2 loop 1".
    return std::any_of(body.calls.begin(), body.calls.end(),
                       [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

} // namespace TestSupport

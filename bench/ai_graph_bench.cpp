// AI node graph queries on a 32 x 32 grid (4 m apart), the director's goal choice with 60
// entities, 20 subpacks and 40 goal definitions, and name lookups in a director filled to its caps.
// Each query runs beside a brute-force or indexed reference on the same input, and the run ends with
// the ratio of each pair.

#include "Game/AI/ai_director.h"
#include "Game/AI/node_graph.h"
#include "Game/Script/value.h"

#include "side_by_side.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <unordered_map>

namespace {

// Nodes per grid side: node n sits at row n / 32 and column n % 32.
constexpr int kSide = 32;

std::string numbered(const char* prefix, int n) {
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}
constexpr float kSpacing = 4.0f;

// Node n lies at x = 4 * column and z = -4 * row. It links to its right, next-row, left and
// previous-row neighbours in that order where they exist, with every link open. Node 0 links to 1
// and 32 only, and node 33 links to 34, 65, 32 and 1.
Game::NodeGraph gridGraph() {
    Game::NodeGraph g;
    for (int n = 0; n < kSide * kSide; ++n) {
        const int r = n / kSide, c = n % kSide;
        Game::NodeGraph::Node node;
        node.position = {kSpacing * float(c), 0.0f, -kSpacing * float(r)};
        node.radius = 1.0f;
        node.name = "n";
        node.name += std::to_string(n);
        for (int neighbour : {c + 1 < kSide ? n + 1 : -1, r + 1 < kSide ? n + kSide : -1, c > 0 ? n - 1 : -1,
                              r > 0 ? n - kSide : -1})
            if (neighbour >= 0) {
                node.links.push_back(neighbour);
                node.linkOpen.push_back(1);
            }
        g.nodes.push_back(std::move(node));
    }
    return g;
}

// Built on the first call and shared by all benchmarks. Each benchmark fetches it before its timed
// loop, so construction is not measured.
const Game::NodeGraph& graph() {
    static const Game::NodeGraph g = gridGraph();
    return g;
}

// Midway between columns 15 and 16 and between rows 15 and 16, so four nodes lie at the same
// distance from it.
const Math::Vector3 kCentre{62.0f, 0.0f, -62.0f};

float distanceSquared(const Math::Vector3& a, const Math::Vector3& b) {
    const Math::Vector3 d = a - b;
    return Math::dot(d, d);
}

// Accepts nodes on every third column, so the chosen node is rarely the nearest.
bool everyThirdColumn(const Math::Vector3& p) {
    // Passes columns 0, 3, 6 up to 30. For the query point used below (x = 67, z = -62), the
    // nearest node overall lies in column 17 at squared distance 5, while the nearest passing
    // nodes lie in column 18 at squared distance 29.
    return int(p.x / kSpacing) % 3 == 0;
}

// --- findPath ---

void BM_FindPathCornerToCorner(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.findPath(0, kSide * kSide - 1, false));
}
BENCHMARK(BM_FindPathCornerToCorner)->Unit(benchmark::kMicrosecond);

// Reference: a textbook breadth-first flood with a parent table over the same open links.
void BM_FindPathCornerToCorner_Reference(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const int32_t to = kSide * kSide - 1;
    for (auto _ : state) {
        std::vector<int32_t> parent(g.nodes.size(), -1);
        std::deque<int32_t> queue{0};
        // The start is marked as its own parent so the flood never re-enters it, and the backward
        // walk from the goal stops on reaching node 0.
        parent[0] = 0;
        while (!queue.empty()) {
            const int32_t current = queue.front();
            queue.pop_front();
            const auto& node = g.nodes[size_t(current)];
            for (size_t i = 0; i < node.links.size(); ++i)
                if (node.linkOpen[i] && parent[size_t(node.links[i])] < 0) {
                    parent[size_t(node.links[i])] = current;
                    queue.push_back(node.links[i]);
                }
        }
        std::vector<int32_t> path;
        // Walking the parents back from node 1023 takes 62 steps on this grid, so the path holds
        // 63 nodes once 0 is appended and the order is reversed.
        for (int32_t c = to; c != 0; c = parent[size_t(c)])
            path.push_back(c);
        path.push_back(0);
        std::reverse(path.begin(), path.end());
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_FindPathCornerToCorner_Reference)->Unit(benchmark::kMicrosecond);

// --- nearestNodeWhere ---

void BM_NearestNodeWhere(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const Game::NodeGraph::NodeTest test = everyThirdColumn;
    const Math::Vector3 point{kCentre.x + 5.0f, 0.0f, kCentre.z};
    for (auto _ : state)
        benchmark::DoNotOptimize(g.nearestNodeWhere(point, test, 8, 2.5f));
}
BENCHMARK(BM_NearestNodeWhere)->Unit(benchmark::kMicrosecond);

// Reference: sort every node by distance, take the first that passes.
void BM_NearestNodeWhere_Reference(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const Math::Vector3 point{kCentre.x + 5.0f, 0.0f, kCentre.z};
    for (auto _ : state) {
        std::vector<std::pair<float, int32_t>> all;
        for (size_t i = 0; i < g.nodes.size(); ++i)
            all.emplace_back(distanceSquared(g.nodes[i].position, point), int32_t(i));
        // Pairs sort by distance and then by index, so ties go to the lower index: of the two
        // column-18 nodes at squared distance 29, the one in row 15 (node 498) is found.
        std::sort(all.begin(), all.end());
        int32_t found = -1;
        for (const auto& [d, i] : all)
            if (everyThirdColumn(g.nodes[size_t(i)].position)) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NearestNodeWhere_Reference)->Unit(benchmark::kMicrosecond);

// --- reachableWithin and pickSearchNodes ---

int32_t centreNode() {
    return graph().nearestNode(kCentre, 2.5f);
}

void BM_ReachableWithin35m(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const int32_t start = centreNode();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.reachableWithin(start, 35.0f));
}
BENCHMARK(BM_ReachableWithin35m)->Unit(benchmark::kMicrosecond);

// Reference: every node within the radius by a brute-force pass, links ignored.
std::vector<int32_t> nodesWithin(const Game::NodeGraph& g, const Math::Vector3& origin, float radius) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < g.nodes.size(); ++i)
        if (distanceSquared(g.nodes[i].position, origin) <= radius * radius)
            out.push_back(int32_t(i));
    return out;
}

void BM_ReachableWithin35m_Reference(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    // The reference searches around the start node's own position, not around kCentre.
    const Math::Vector3 origin = g.nodes[size_t(centreNode())].position;
    for (auto _ : state)
        benchmark::DoNotOptimize(nodesWithin(g, origin, 35.0f));
}
BENCHMARK(BM_ReachableWithin35m_Reference)->Unit(benchmark::kMicrosecond);

// Half the nodes dark; every seventh searched at time 0.
struct SearchInput {
    std::vector<float> light;
    Game::NodeGraph::SearchTimes times;

    SearchInput() {
        const Game::NodeGraph& g = graph();
        light.resize(g.nodes.size());
        for (size_t i = 0; i < light.size(); ++i)
            light[i] = i % 2 ? 0.05f : 0.5f;
        // Nodes 0, 7, 14 and onward are recorded as searched at time 0.
        for (int32_t n = 0; n < int32_t(g.nodes.size()); n += 7)
            times[n] = 0.0f;
    }
};

void BM_PickSearchNodes(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const SearchInput input;
    // Both benchmarks use the same seed, but the generator is not reseeded per iteration, so each
    // iteration draws new values.
    std::mt19937 random(20822);
    const Game::NodeGraph::SearchTuning tuning;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g.pickSearchNodes(kCentre, tuning, &input.light, &input.times, 30.0f, random));
}
BENCHMARK(BM_PickSearchNodes)->Unit(benchmark::kMicrosecond);

// Reference: a brute-force nearest node and radius pass, the dark and time filters, a standard
// shuffle and the cut.
void BM_PickSearchNodes_Reference(benchmark::State& state) {
    const Game::NodeGraph& g = graph();
    const SearchInput input;
    std::mt19937 random(20822);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (auto _ : state) {
        size_t nearest = 0;
        // Brute-force nearest node: a later node replaces the current one only when it is strictly
        // closer, so ties keep the lower index.
        for (size_t i = 1; i < g.nodes.size(); ++i)
            if (distanceSquared(g.nodes[i].position, kCentre) <
                distanceSquared(g.nodes[nearest].position, kCentre))
                nearest = i;
        std::vector<int32_t> kept;
        for (int32_t n : nodesWithin(g, g.nodes[nearest].position, 35.0f)) {
            if (input.light[size_t(n)] > 0.08f)
                continue;
            const auto searched = input.times.find(n);
            // A node already searched survives only when a fresh draw falls below 0.15, about 15%
            // of the time.
            if (searched != input.times.end() && !(0.15f > unit(random)))
                continue;
            kept.push_back(n);
        }
        std::shuffle(kept.begin(), kept.end(), random);
        // Keeps 85% of the survivors, rounded up: 10 kept nodes leave 9 after the cut.
        kept.resize(size_t(std::ceil(float(kept.size()) * 0.85f)));
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PickSearchNodes_Reference)->Unit(benchmark::kMicrosecond);

// --- currentGoal ---

// 60 entities in 20 subpacks of three; 40 definitions; every subpack lists six goals, one of
// them a hunt that a calm hunter skips.
Game::AiDirector director() {
    Game::AiDirector d;
    // Goals 0, 10, 20 and 30 are hunts, and priority is (g * 7) % 5, so Goal_5 gets 0 and Goal_38
    // gets 1.
    for (int g = 0; g < 40; ++g) {
        Game::AiGoalDefinition goal;
        goal.name = numbered("Goal_", g);
        goal.type = g % 10 == 0 ? Game::AiGoalType::HuntEnemy : Game::AiGoalType::GoToNode;
        goal.priority = (g * 7) % 5;
        d.defineGoal(goal);
    }
    for (int s = 0; s < 20; ++s) {
        const std::string subpack = numbered("Subpack_", s);
        // Subpack s lists goals (2s + 7k) % 40 for k = 0 to 5, spelled goal_ while the definitions
        // use Goal_; subpack 19 gets 38, 5, 12, 19, 26 and 33.
        for (int k = 0; k < 6; ++k)
            d.addGoalToSubpack(numbered("Leader_", s % 4), subpack, numbered("goal_", (s * 2 + k * 7) % 40));
        for (int m = 0; m < 3; ++m)
            d.addHunterToSubpack(numbered("leader_", s % 4), subpack, numbered("Hunter_", s * 3 + m));
    }
    return d;
}

void BM_CurrentGoal(benchmark::State& state) {
    const Game::AiDirector d = director();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.currentGoal("HUNTER_59", false));
}
BENCHMARK(BM_CurrentGoal)->Unit(benchmark::kMicrosecond);

// Reference: the same choice through hash indexes built once (what a cached director would do).
void BM_CurrentGoal_Reference(benchmark::State& state) {
    const Game::AiDirector d = director();
    std::unordered_map<std::string, const Game::AiSubpack*> subpackOfEntity;
    for (const Game::AiEntity& e : d.entities)
        if (const Game::AiSubpack* s = d.findSubpack(e.subpack))
            subpackOfEntity[e.name] = s;
    std::unordered_map<std::string, const Game::AiGoalDefinition*> goals;
    for (const Game::AiGoalDefinition& g : d.goalDefinitions)
        goals.emplace(g.name, &g);
    for (auto _ : state) {
        const Game::AiGoalDefinition* best = nullptr;
        // The query is lower-cased before the hash lookup, while the keys are taken from the
        // stored entity names as they are.
        const auto found = subpackOfEntity.find(Game::Script::toLower("HUNTER_59"));
        if (found != subpackOfEntity.end())
            for (const std::string& name : found->second->goals) {
                const auto g = goals.find(name);
                if (g == goals.end() || g->second->type == Game::AiGoalType::HuntEnemy)
                    continue;
                // A lower priority number wins and the first of equal ones is kept. None of
                // subpack 19's goals is a hunt, so if its listed names resolve to their
                // definitions, this picks Goal_5 at priority 0.
                if (!best || g->second->priority < best->priority)
                    best = g->second;
            }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_CurrentGoal_Reference)->Unit(benchmark::kMicrosecond);

// A director filled to its caps by scripts that name new records in a loop, asked for the last
// entity, goal and subpack added (the end of each list).
// The subpacks' leader takes the first entity record.
Game::AiDirector fullDirector() {
    Game::AiDirector d;
    // Subpacks are filled to their cap first, each led by "leader", which takes the first entity
    // record; so only kMaxEntities - 1 hunters are added.
    for (size_t n = 0; n < Game::AiDirector::kMaxSubpacks; ++n)
        d.addSubpack("leader", numbered("Subpack_", int(n)));
    for (size_t n = 0; n + 1 < Game::AiDirector::kMaxEntities; ++n)
        d.addEntity(numbered("Hunter_", int(n)));
    for (size_t n = 0; n < Game::AiDirector::kMaxGoalDefinitions; ++n) {
        Game::AiGoalDefinition goal;
        goal.name = numbered("Goal_", int(n));
        d.defineGoal(goal);
    }
    return d;
}

// The last hunter added is numbered kMaxEntities - 2, because n stops one short of kMaxEntities -
// 1. These names are spelled in upper case, while the records were added as Hunter_, Goal_ and
// Subpack_.
const std::string kLastEntity = numbered("HUNTER_", int(Game::AiDirector::kMaxEntities) - 2);
const std::string kLastGoal = numbered("GOAL_", int(Game::AiDirector::kMaxGoalDefinitions) - 1);
const std::string kLastSubpack = numbered("SUBPACK_", int(Game::AiDirector::kMaxSubpacks) - 1);

void BM_LookupsInAFullDirector(benchmark::State& state) {
    const Game::AiDirector d = fullDirector();
    for (auto _ : state) {
        benchmark::DoNotOptimize(d.findEntity(kLastEntity));
        benchmark::DoNotOptimize(d.findGoalDefinition(kLastGoal));
        benchmark::DoNotOptimize(d.findSubpack(kLastSubpack));
    }
}
BENCHMARK(BM_LookupsInAFullDirector)->Unit(benchmark::kNanosecond);

// Reference: the same names lower-cased and found in hash maps built once.
void BM_LookupsInAFullDirector_Reference(benchmark::State& state) {
    const Game::AiDirector d = fullDirector();
    std::unordered_map<std::string, const Game::AiEntity*> entities;
    for (const Game::AiEntity& e : d.entities)
        entities.emplace(e.name, &e);
    std::unordered_map<std::string, const Game::AiGoalDefinition*> goals;
    for (const Game::AiGoalDefinition& g : d.goalDefinitions)
        goals.emplace(g.name, &g);
    std::unordered_map<std::string, const Game::AiSubpack*> subpacks;
    for (const Game::AiSubpack& s : d.subpacks)
        subpacks.emplace(s.name, &s);
    for (auto _ : state) {
        // The lower-casing runs inside the timed loop, so it is measured together with each hash
        // lookup.
        benchmark::DoNotOptimize(entities.find(Game::Script::toLower(kLastEntity)));
        benchmark::DoNotOptimize(goals.find(Game::Script::toLower(kLastGoal)));
        benchmark::DoNotOptimize(subpacks.find(Game::Script::toLower(kLastSubpack)));
    }
}
BENCHMARK(BM_LookupsInAFullDirector_Reference)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    // Each pair names a query benchmark and then its reference, using the names registered above.
    return Bench::runSideBySide(argc, argv,
                                {{"BM_FindPathCornerToCorner", "BM_FindPathCornerToCorner_Reference"},
                                 {"BM_NearestNodeWhere", "BM_NearestNodeWhere_Reference"},
                                 {"BM_ReachableWithin35m", "BM_ReachableWithin35m_Reference"},
                                 {"BM_PickSearchNodes", "BM_PickSearchNodes_Reference"},
                                 {"BM_CurrentGoal", "BM_CurrentGoal_Reference"},
                                 {"BM_LookupsInAFullDirector", "BM_LookupsInAFullDirector_Reference"}});
}

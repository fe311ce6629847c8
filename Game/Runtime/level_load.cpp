/*
 * Loads one level into the runtime in a fixed order. It adopts the setup's world, collision and
 * scene, reads tuning data from the pack, and builds doors, movers, props, texts and the AI graph.
 * It then creates the level, player and placed entities, samples a light level per graph node, and
 * spawns hunters. After that it compiles the level scripts and places items and trigger markers.
 * Last, it binds entity names and natives and logs counts and timings. Several steps depend on
 * earlier ones: doors need the type data, the node light needs the graph, and the hunters and
 * scripts need the constants.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/game_text.h"
#include "Assets/node_graph.h"
#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "Game/AI/ai_natives.h"
#include "Game/Characters/dff_library.h"
#include "Game/Runtime/trigger.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/footstep_surfaces.h"
#include "Game/World/level_world.h"

#include <array>
#include <bit>
#include <chrono>
#include <iostream>
#include <optional>
#include <utility>

namespace Game {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds; any remainder is dropped.
long long millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The item-type numbers whose display text comes from the game text, with its key.
constexpr std::array<std::pair<int32_t, const char*>, 56> kItemNameKeys{{
    {2, "GASTANK"},  {8, "PAINKIL"},   {9, "PAINKIL"},  {16, "FISTS"},   {18, "KNIFE"},    {19, "G_SHARD"},
    {22, "BOTTLE"},  {24, "MEAT_C"},   {26, "CROWBAR"}, {27, "SICKLE"},  {28, "NITSTIK"},  {30, "ICE_PIK"},
    {31, "ICE_PIK"}, {32, "MACHETE"},  {33, "BLAKJAK"}, {34, "WBASBAT"}, {35, "WBASBAT"},  {38, "BAT_SPI"},
    {39, "REVLVR"},  {40, "GLOCK"},    {43, "SHOTGUN"}, {44, "SHOTGUN"}, {45, "SHO_TOR"},  {46, "D_EAGLE"},
    {47, "COLT_C"},  {48, "SNI_RIF"},  {49, "TRANQ_R"}, {50, "SAWNOFF"}, {56, "BRICK"},    {58, "PLA_BAG"},
    {70, "CHAINSW"}, {81, "CHAINSW"},  {83, "CHAINSW"}, {88, "CHAINSW"}, {89, "NAILGUN"},  {90, "SPIKE"},
    {91, "SPIKE"},   {92, "SPIKE"},    {96, "SPIKE"},   {93, "SSNIRIF"}, {94, "PIG_SHA"},  {95, "PIG_WIR"},
    {97, "HAMMER"},  {98, "DOLL_1"},   {99, "DOLL_2"},  {100, "DOLL_3"}, {101, "NAILS"},   {102, "NAILS"},
    {103, "SHELLS"}, {104, "HB_BUL"},  {105, "A_CLIP"}, {106, "TDARTS"}, {107, "RIFLE_A"}, {108, "CHAINSW"},
    {109, "DVTAPE"}, {110, "HANDCAM"},
}};

// The range that every trigger radius is clamped to.
constexpr float kTriggerRadiusMin = 0.5f;
constexpr float kTriggerRadiusMax = 50.0f;

// The global game text in the setup's language, else the default one: the caller's table when it has
// read that file already, else read here into `read`. Null when none reads.
const Assets::GameText* globalGameText(const LevelRuntime::Setup& setup,
                                       std::optional<Assets::GameText>& read) {
    // The language file is tried first. After that, a table lent by the caller beats reading
    // pc_game.gxt. The returned pointer may point into `read`, so the caller's optional must
    // outlive its use.
    const std::string folder = setup.gameRoot + "levels/GLOBAL/PC_TEXT/";
    if (!setup.languageSuffix.empty())
        if (auto text = Assets::GameText::load(folder + "pc_game" + setup.languageSuffix + ".gxt"))
            return &read.emplace(std::move(text.value()));
    if (setup.defaultGameText)
        return setup.defaultGameText;
    if (auto text = Assets::GameText::load(folder + "pc_game.gxt"))
        return &read.emplace(std::move(text.value()));
    return nullptr;
}

} // namespace

// The second parameter word read as a float and clamped, or 1 m without one.
float triggerRadius(const Assets::InstRecord& instance) {
    if (instance.params.size() < 2)
        return 1.0f;
    // The parameter word's bits are reinterpreted as a float. Bits of 100.0f give 50, and bits of
    // 0.2f give 0.5.
    const float radius = std::bit_cast<float>(instance.params[1]);
    if (!(radius >= kTriggerRadiusMin)) // NaN too
        return kTriggerRadiusMin;
    return radius > kTriggerRadiusMax ? kTriggerRadiusMax : radius;
}

void LevelRuntime::load(const Setup& levelSetup) {
    const Clock::time_point loadStart = Clock::now();
    setup = levelSetup;
    // Pointers in the setup replace the current ones only when set; otherwise the runtime keeps
    // what it had.
    if (setup.world)
        levelWorld = setup.world;
    if (setup.collision)
        collision = setup.collision;
    if (setup.scene)
        scene = setup.scene;

    // A failed load leaves an empty speech table, not a partly filled one.
    if (!setup.hunterSpeechPath.empty() && !hunterSpeech.load(setup.hunterSpeechPath)) {
        std::cerr << "runtime: no hunter speech table (" << setup.hunterSpeechPath << ")\n";
        hunterSpeech = HunterSpeech{};
    }

    Assets::RecordFile entityTypeRecords;
    auto pack = Assets::QvpkFile::load(setup.packPath);
    if (pack) {
        const std::string levelPath = "levels/" + setup.levelName + "/";
        if (auto text = pack.value().find(levelPath + "entityTypeData.ini"))
            entityTypeRecords = Assets::RecordFile::parse(*text);
        if (auto text = pack.value().find("levels/global/tvp/TimedVectorPairs.ini"))
            timedVectorPairs = Assets::RecordFile::parse(*text);
        std::cerr << "runtime: " << typeData.load(pack.value(), setup.levelName) << "\n";
        loadParticleEffects(pack.value());
        weatherTable = LevelWeatherTable::read(pack.value(), setup.levelName);
        weather = weatherTable->weather(-1);
        std::cerr << "runtime: level setup: " << weather.describe() << "\n";
        if (auto splines = pack.value().find(levelPath + "spl/splines.ini"))
            if (cameraSplines.load(*splines, setup.levelFolder + "spl/splines.spl"))
                std::cerr << "runtime: camera splines " << cameraSplines.size() << "\n";
    } else {
        // Without a pack there is no weather table, so forceWeather does nothing and the type data
        // keeps its defaults.
        weatherTable.reset();
        std::cerr << "runtime: no tuning pak (" << pack.error().message << "), shipped AI defaults\n";
    }

    // A positive health in the setup overrides the type data's hit points.
    playerHealth = setup.playerHealth > 0.0f ? setup.playerHealth : typeData.hitPoints;
    difficulty = setup.difficulty;
    if (screenMessages.loadText(setup.levelFolder, setup.levelName, setup.shortLanguageSuffix))
        std::cerr << "runtime: level text loaded\n";
    loadDoors();

    // Mover names are lowercased like entity names, so taggedInstanceName can compare them
    // directly.
    if (levelWorld)
        for (const Assets::InstRecord& instance : levelWorld->instances)
            if (hasModelTag(instance.typeName)) {
                Mover mover;
                mover.name = Script::toLower(instance.name);
                mover.collisionObject = instance.id;
                mover.basePosition = levelWorld->placedPosition(instance);
                mover.meshes = levelWorld->atomicsOfInstance(instance);
                movers.push_back(std::move(mover));
            }

    loadDamageableProps(entityTypeRecords);
    loadPhysicsProps();
    loadUseables(entityTypeRecords);
    // A type counts as a gas can when its record has a GAS_CAN line at all.
    for (const Assets::RecordFile::Record& record : entityTypeRecords.records)
        if (record.findLine("GAS_CAN"))
            gasCanTypes.insert(Script::toLower(record.name));
    loadLadders(entityTypeRecords);
    if (const auto* record = entityTypeRecords.findRecord("Gen_Save_Point"))
        if (auto model = record->stringField("MODEL", 1))
            savePointModel = *model;

    std::optional<Assets::GameText> readText;
    if (const Assets::GameText* text = globalGameText(setup, readText)) {
        checkpointText = text->lookup("CHEKPNT");
        swapText = text->lookup("SWAPINV");
        // Only keys present in the text get an item name; other item numbers keep whatever
        // itemNames held.
        for (const auto& [number, key] : kItemNameKeys)
            if (text->entries.contains(key))
                itemNames[number] = text->lookup(key);
    }

    auto graphFile = Assets::loadGrf(setup.levelFolder + "mapAI.grf");
    // With a level world the graph is built in world space using its centre and scale; otherwise
    // with no offset and scale 1.
    if (graphFile)
        graph = levelWorld ? NodeGraph::build(graphFile.value(), levelWorld->centre, levelWorld->scale)
                           : NodeGraph::build(graphFile.value(), {}, 1.0f);
    else
        std::cerr << "runtime: no AI graph (" << graphFile.error().message << ")\n";

    // The level entity is added before the player, so on an empty runtime the level gets handle 1
    // and the player handle 2.
    addEntity(setup.levelName, EntityKind::Level, {});
    playerHandle = addEntity("player", EntityKind::Player, {});
    if (levelWorld)
        addPlacedEntities();

    // Every node starts at 1. With collision, it takes the average floor colour below it: (0.3,
    // 0.6, 0.9) gives 0.6.
    nodeLight.assign(graph.nodes.size(), 1.0f);
    if (collision)
        for (size_t i = 0; i < graph.nodes.size(); ++i) {
            const CollisionWorld::FloorColour floor =
                collision->floorBelow(graph.nodes[i].position + Math::Vector3{0.0f, 0.5f, 0.0f});
            if (floor.found)
                nodeLight[i] = (floor.colour.x + floor.colour.y + floor.colour.z) / 3.0f;
        }

    const Clock::time_point hunterStart = Clock::now();
    // The constants must be loaded before entityTypes.load and compileAll, which both read them.
    if (!Script::loadConstants(setup.constantsPath, constants))
        std::cerr << "runtime: script constants missing (" << setup.constantsPath << ")\n";
    entityTypes.load(entityTypeRecords, constants);
    for (const Assets::RecordFile::Record& record : entityTypeRecords.records)
        if (auto block = record.stringField("ANIMATION_BLOCK", 1))
            animationBlocks[Script::toLower(record.name)] = *block;
    if (levelWorld)
        for (const Assets::InstRecord& instance : levelWorld->instances) {
            if (instance.className != "Hunter_Inst")
                continue;
            // Without a readable model file no further hunter can be built.
            if (!spawnHunter(instance) && !modelLibrary)
                break;
        }

    const Clock::time_point scriptStart = Clock::now();
    Assets::QlsFile container;
    // The level's variables and data are taken only when the container holds a script named after
    // the level.
    if (container.load(setup.levelFolder + "scripts/" + setup.levelName + ".qls")) {
        scripts.compileAll(container.scripts, constants);
        const int32_t index = container.findScript(setup.levelName);
        if (index >= 0) {
            const Assets::QlsFile::Script& levelScript = container.scripts[size_t(index)];
            levelScriptName = levelScript.name;
            levelVariables = levelScript.symbols;
            levelDataBlock = levelScript.data;
        }
    }
    // loadItems reads setup.frontEndPictures, so it must run before the lent pointers are cleared
    // below.
    loadItems();
    // What the caller lent for the load lives only through it.
    setup.frontEndPictures = nullptr;
    setup.effectPictures = nullptr;
    setup.defaultGameText = nullptr;
    // Save-point markers are attached here, once addPlacedEntities has made every trigger.
    for (Trigger& trigger : triggers)
        if (trigger.isSavePoint)
            attachSavePointMarker(trigger);
    if (scene)
        makeGasCanHalos(entityTypeRecords);
    const Clock::time_point scriptEnd = Clock::now();

    // Entities added before start are bound here in one pass. entityIndex keeps the last handle
    // for a name, so duplicate names all bind to the newest entity.
    for (const EntityRecord& record : entities)
        scripts.bindEntity(record.name, findEntity(record.name));
    bindAiNatives(scripts, director, [this](const Math::Vector3& p) { return toWorld(p); });
    bindNatives();

    const float darkLimit = typeData.behaviour.darkNode;
    // Counts the nodes whose light is at or below the type data's darkNode limit.
    size_t dark = 0;
    for (float light : nodeLight)
        if (light <= darkLimit)
            ++dark;
    std::cerr << "runtime: entities " << entities.size() << ", triggers " << triggers.size() << ", hunters "
              << hunters.size() << ", graph nodes " << graph.nodes.size() << " (" << dark << " dark) ("
              << millisecondsBetween(loadStart, Clock::now()) << " ms: hunters "
              << millisecondsBetween(hunterStart, scriptStart) << ", scripts "
              << millisecondsBetween(scriptStart, scriptEnd) << ")\n";
}

// Player and hunter instances are skipped here: the player entity is added separately, and hunters
// are spawned from their own instances. Every other instance becomes an entity that carries its
// instance id. Trigger instances also get a sphere trigger at the placed position, and their
// entity records that trigger's index.
void LevelRuntime::addPlacedEntities() {
    for (const Assets::InstRecord& instance : levelWorld->instances) {
        if (instance.className == "Player_Inst" || instance.className == "Hunter_Inst")
            continue;
        const bool isTrigger = instance.className == "Trigger_Inst";
        const Math::Vector3 position = levelWorld->placedPosition(instance);
        const uint32_t handle =
            addEntity(instance.name, isTrigger ? EntityKind::Trigger : EntityKind::Object, position);
        entities[handle - 1].instanceId = instance.id;
        if (!isTrigger)
            continue;
        Trigger trigger;
        trigger.name = entities[handle - 1].name;
        trigger.sphere = true;
        trigger.a = position;
        trigger.radius = triggerRadius(instance);
        trigger.instanceId = instance.id;
        trigger.isSavePoint = Assets::iequals(instance.typeName, "Gen_Save_Point");
        trigger.markerPosition = position;
        if (trigger.isSavePoint)
            std::cerr << "runtime: save point " << instance.name << " at (" << position.x << ", "
                      << position.y << ", " << position.z << ")\n";
        // Taken before push_back, so it equals the new trigger's index in the list.
        entities[handle - 1].triggerIndex = static_cast<int32_t>(triggers.size());
        triggers.push_back(std::move(trigger));
    }
}

} // namespace Game

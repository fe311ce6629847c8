/*
 * Lists every native a level script may call of the level, grouped by family, and checks the
 * engine's tables against that list. The level alone must register exactly the listed names, all
 * in lower case. The AI natives may share only the radar name with the list, and the builtins may
 * share nothing with either. A loaded level must bind the union of all three sets and nothing
 * else. The shared radar name must reach the level's radar, and every level native must survive
 * odd arguments. Small helpers turn the list and an engine's native table into sets, intersect
 * them and join names for failure messages.
 */
#include "Game/AI/ai_director.h"
#include "Game/AI/ai_natives.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Script/engine.h"
#include "tests/support/call_native.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A family's description appears only in the message for a name listed twice. Its names are kept
// in registration order for reading and are compared only as a set.
struct Family {
    const char* what;
    std::vector<std::string> names; // in registration order
};

// Every name a level script may call of the level, by family.
const std::vector<Family> kLevelNatives = {
    {"values, script control and level state",
     {"getentity",
      "turnoffphysics",
      "setentityscriptsfromentity",
      "getdifficultylevel",
      "getplayerlevelrestarts",
      "thislevelbeencompletedalready",
      "setnumberofkillablehuntersinlevel",
      "setlevelcompleted",
      "setmoveraccel",
      "setmoveridleposmargin",
      "integertostring",
      "stringcat",
      "killscript",
      "round",
      "subtractvectors",
      "seteffectradius",
      "seteffectpauselength",
      "seteffectpausecycle",
      "activateshadows",
      "scripthogprocessorstart",
      "scripthogprocessorend",
      "setbasketbrawlspecialflag",
      "aisetidlepatrolstopdirection",
      "setpeddonotdecay",
      "registernonexecutablehunterinlevel",
      "aientitygohomeifidle",
      "aiguardmodifyshootoutsideradius",
      "sethuntertauntprobability",
      "killthisscript",
      "setlevelfailed",
      "randnum",
      "removescript",
      "whitenoiseset",
      "aiassociatetwoactiveareaswithplayerarea",
      "aiassociatethreeactiveareaswithplayerarea",
      "aiassociatefouractiveareaswithplayerarea",
      "aisetsubpackfollowthrough",
      "aientityspecificspeechanim",
      "showtriggers",
      "aiaddplayer",
      "aientityalwaysenabled",
      "aisetentityidleoverride",
      "aisetentityallowsurprise",
      "createqvfx_unused"}},
    {"player and input",
     {"getplayer",
      "getplayerposition",
      "getplayerareaname",
      "setplayerheading",
      "isplayercarryinggascan",
      "getlastitempickedup",
      "temporarysetplayertofists",
      "restoreplayerweapon",
      "disableweaponselection",
      "isplayercarryingbody",
      "isplayerwallsquashed",
      "isplayersneaking",
      "isplayerwalking",
      "isplayerrunning",
      "isplayersprinting",
      "setplayercontrollable",
      "setpadcontrolentityrotation",
      "getexecutiontype",
      "disableuserinput",
      "enableuserinput",
      "lockplayermovement",
      "clearinputstates",
      "ispadbuttonpressed",
      "haspadbuttonbeenpressed",
      "hascontrolaxisbeenswapped",
      "setplayergotonode",
      "hasplayerarrivedatnode",
      "playerplayfullbodyanim",
      "playerfullbodyanimdone",
      "playerdropbody",
      "isexecutioninprogress"}},
    {"HUD, game text, goals, timer and counter",
     {"displaygametext",
      "isgametextdisplaying",
      "setgametextdisplaytime",
      "setgametextboxposition",
      "setgametextboxsize",
      "setgametextteletype",
      "killsubtitletext",
      "setlevelgoal",
      "clearlevelgoal",
      "clearalllevelgoals",
      "drawhud",
      "sethudflag",
      "togglehudflag",
      "hudtoggleflashflags",
      "radarpositionsetentity",
      "radarpositionclearentity",
      "killgametext",
      "setgametextttypedisplaytime",
      "settimer",
      "starttimer",
      "stoptimer",
      "showtimer",
      "hidetimer",
      "hastimerended",
      "setcounter",
      "incrementcounter",
      "showcounter",
      "playdirectorspeechplaceholder",
      "playhunterspeechplaceholder",
      "setplayerstatusflash"}},
    {"camera, cut-scenes and hand-held camera",
     {"cutscenestart",
      "cutsceneend",
      "iscutsceneinprogress",
      "aicutsceneallentitiesenable",
      "aicutsceneentityenable",
      "hascutscenebeenplayed",
      "markcutsceneasplayed",
      "setcameraposition",
      "setcameraview",
      "cameraforcelookatentity",
      "camerastoplookatentity",
      "playsplinefiledefault",
      "playsplinefile",
      "getcameraposition",
      "issplineplaying",
      "setzoomlerp",
      "iswhitenoisedisplaying",
      "handcamsetactive",
      "handcamsetall",
      "handcamsetalleffects",
      "handcamsetothereffects",
      "handcamsetvideoeffecttimecode",
      "handcamsetvideoeffectrecorddot",
      "handcamsetvideoeffectfuzz",
      "handcamsetvideoeffectscrollbar",
      "whitenoisesetval",
      "entityplaycutsceneanimation",
      "setcameramodecrane",
      "setcameraposcrane",
      "setcameralookatentitycrane"}},
    {"sound and speech",
     {"playdirectorspeech", "isscriptaudioslotloaded", "ishunterspeechplaying", "setdirectorspeechtime",
      "loadfrontendaudiostream", "aiplaycommunication", "aisetentityvoiceid", "loadscriptaudioslot",
      "playscriptaudioslotoneshotfrompos", "isscriptaudioslotcompleted", "playaudiooneshotfromentity",
      "playaudiooneshotfrompos", "isdirectorspeechplaying", "playfrontendaudiostreamoneshot",
      "playscriptaudioslotoneshotfromentity", "playscriptaudioslotloopedfromentity",
      "endscriptaudioslotlooped", "playhunterspeech"}},
    {"particle effects",
     {"createqvfx", "createkillableqvfx", "killqvfx", "newparticleeffect", "createeffect", "killeffect",
      "attacheffecttomatrix", "seteffectposition", "seteffectdirection", "seteffectrgbastart",
      "seteffectrgbaend"}},
    {"entities",
     {"isentityalive",
      "getentityposition",
      "setpedskintextureid",
      "moveentity",
      "getentityview",
      "spawnentitywithdirection",
      "spawnmovingentity",
      "spawnentitywithvelocity",
      "spawnstaticentity",
      "attachtoentity",
      "createandfireweapon",
      "entityignorecollisions",
      "sethunterskin",
      "sethunterheadskin",
      "isentityholdingammoweapon",
      "setweaponammo",
      "freezeentity",
      "unfreezeentity",
      "getentityname",
      "getentitymatrix",
      "setcurrentlod",
      "getnumlodlevels",
      "entityplayanim",
      "inflictdamage",
      "linkhangingenttoent",
      "setpeddecayinstantly",
      "setpedorientation",
      "lockped",
      "setentityinvulnerable",
      "setdamage",
      "mutilatehunter",
      "killentity",
      "hideentity",
      "showentity",
      "destroyentity",
      "removeentity",
      "isentitydying",
      "getdamage",
      "setpedlockonable",
      "rotateentityleft"}},
    {"triggers",
     {"settriggerradius", "settriggertype", "createspheretrigger", "createlinetrigger", "createboxtrigger",
      "insidetrigger", "triggeraddentityclass", "insidetriggertype", "enteredtriggertype",
      "getnumberoftypesinsidetrigger", "getnameoftypeintriggerfromindex", "enteredtrigger", "lefttrigger"}},
    {"doors, movers, useables, lights and ambience", {"setswitchstate",       "useablesetstate",
                                                      "getswitchstate",       "enableuseable",
                                                      "forceweathertype",     "setslidedoorajardistance",
                                                      "setslidedoorspeed",    "setmoverspeed",
                                                      "setmoveridleposition", "movemovertoidleposition",
                                                      "isentitylocked",       "lockentity",
                                                      "unlockentity",         "setdooropenanglein",
                                                      "setdooropenangleout",  "graphmodifyconnections",
                                                      "setdooroverrideangle", "switchlighton",
                                                      "switchlightoff",       "setlightflicker",
                                                      "setmaxnumberofrats",   "switchlitteron",
                                                      "hunteruseswitch",      "getdoorstate",
                                                      "setdoorstate"}},
    {"hunters and AI",
     {"aisetspeechtypes",
      "aisethunteronradar",
      "aitriggersound",
      "aitriggersoundknownlocation",
      "aitriggersoundlocationknown",
      "aitriggersoundnoradar",
      "aitriggersoundknownlocationnoradar",
      "ainumberinsubpack",
      "aientityplayanim",
      "aientityplayanimlooped",
      "aientitycancelanim",
      "gethunterareaname",
      "sethunterdropammo",
      "clearhunteraimtarget",
      "aiisguardidle",
      "aidoesleaderhavesubpack",
      "aicopysubpacksareastoanothersubpack",
      "joinmysquad",
      "abandonmysquad",
      "sethunterhidehealth",
      "aisetentityaim",
      "aimodifygoalaim",
      "sethunterhitaccuracy",
      "sethunterblockaccuracy",
      "sethunteraimtarget",
      "aiisenemyinsight",
      "aiisentityguard",
      "aigethunterlastnodename",
      "aiisenemyinradius",
      "aiisidle",
      "sethuntermeleetraits",
      "sethunterexecutable"}},
    {"inventory",
     {"isnameditemininventory", "removeitemfrominventory", "hasplayerweapontypeatslot",
      "removeitemfrominventoryatslot", "removecurrentinventoryitem", "setinventoryitemascurrent",
      "getcurrentinventoryitemtype", "getindexfrominventoryitemtype", "getindexfrominventoryitemname",
      "isitemininventory", "getinventoryitemfromname", "returnammoofinventoryweapon",
      "inventoryweapongetammoamount", "inventoryweapongetreserveammoamount", "addammotoinventoryweapon",
      "createinventoryitem"}},
};

// Each name goes into a set. When insert reports that the name was already there, the test fails
// with the family it came from. A duplicate also shrinks the set, which the 290 count catches as
// well.
std::set<std::string> levelNativeNames() {
    std::set<std::string> names;
    for (const Family& family : kLevelNatives)
        for (const std::string& name : family.names)
            EXPECT_TRUE(names.insert(name).second) << name << " listed twice (" << family.what << ")";
    return names;
}

// Only the keys of the engine's native table matter here. The bound functions are ignored.
std::set<std::string> registered(const Game::Script::Engine& engine) {
    std::set<std::string> names;
    for (const auto& [name, function] : engine.natives)
        names.insert(name);
    return names;
}

// Returns the names found in both sets. Sets that share nothing give an empty result.
std::set<std::string> common(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> both;
    for (const std::string& name : a)
        if (b.count(name))
            both.insert(name);
    return both;
}

// Each name is followed by a space, trailing one included. The text is used only in failure
// messages.
std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// The level registers every name of the list, in lower case, and no other.
TEST(NativeRegistry, TheLevelRegistersEveryListedNameAndNoOther) {
    const std::set<std::string> listed = levelNativeNames();
    // 290 is the number of distinct listed names. Adding a native means adding it to its family
    // and raising this count.
    EXPECT_EQ(listed.size(), 290u);
    // A fresh runtime that is never loaded is used. Its table therefore holds only what
    // bindNatives adds, and the test requires every one of those names to be on the list.
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    const std::set<std::string> bound = registered(runtime.scripts);
    std::set<std::string> strays;
    // A name is a stray when the list lacks it, or when it differs from its lower-case form. A
    // mixed-case registration would therefore fail even if its lower-case form is listed.
    for (const std::string& name : bound)
        if (!listed.count(name) || name != Game::Script::toLower(name))
            strays.insert(name);
    EXPECT_TRUE(strays.empty()) << "registered but not level natives: " << joined(strays);
    std::set<std::string> missing;
    // Every listed name must be bound. Together with the stray check this makes the two sets
    // equal.
    for (const std::string& name : listed)
        if (!bound.count(name))
            missing.insert(name);
    EXPECT_TRUE(missing.empty()) << "level natives not registered: " << joined(missing);
}

TEST(NativeRegistry, AiNativesAndBuiltinsKeepToTheirOwnNames) {
    const std::set<std::string> listed = levelNativeNames();
    Game::Script::Engine aiEngine;
    Game::AiDirector director;
    // An engine of its own keeps the AI natives apart from the level's and the builtins, so the
    // overlap can be measured.
    Game::bindAiNatives(aiEngine, director, nullptr);
    const std::set<std::string> ai = registered(aiEngine);
    ASSERT_FALSE(ai.empty());
    // The level registers after the AI, so its radar-slot native is the one scripts reach.
    EXPECT_EQ(common(ai, listed), std::set<std::string>{"aisethunteronradar"});

    Game::Script::Engine builtinEngine;
    // The builtins must share no name with the level list or with the AI natives, so no builtin
    // can be hidden by either.
    builtinEngine.registerBuiltins();
    const std::set<std::string> builtins = registered(builtinEngine);
    ASSERT_FALSE(builtins.empty());
    EXPECT_TRUE(common(builtins, listed).empty()) << joined(common(builtins, listed));
    EXPECT_TRUE(common(builtins, ai).empty()) << joined(common(builtins, ai));
}

// A loaded level's table: the script builtins, the AI natives and the level natives, nothing else.
TEST(NativeRegistry, ALoadedLevelBindsBuiltinsAiNativesAndTheLevelNatives) {
    Game::Script::Engine builtinEngine;
    builtinEngine.registerBuiltins();
    // The expected table is the union of the builtins, the AI natives and the listed level
    // natives. The shared radar name appears in it only once.
    std::set<std::string> expected = registered(builtinEngine);
    Game::Script::Engine aiEngine;
    Game::AiDirector director;
    Game::bindAiNatives(aiEngine, director, nullptr);
    for (const std::string& name : registered(aiEngine))
        expected.insert(name);
    for (const std::string& name : levelNativeNames())
        expected.insert(name);

    TestSupport::TestLevel level;
    level.load();
    // A full load binds all three sets into the runtime's script engine. Both directions are
    // checked, so that a missing name and an extra one fail separately.
    const std::set<std::string> bound = registered(level.runtime->scripts);
    std::set<std::string> missing, extra;
    for (const std::string& name : expected)
        if (!bound.count(name))
            missing.insert(name);
    for (const std::string& name : bound)
        if (!expected.count(name))
            extra.insert(name);
    EXPECT_TRUE(missing.empty()) << "not bound: " << joined(missing);
    EXPECT_TRUE(extra.empty()) << "bound but none of the three sets: " << joined(extra);
}

// The name both sets register reaches the radar's body, which the level binds after the AI natives.
TEST(NativeRegistry, HunterOnRadarReachesTheRadar) {
    TestSupport::TestLevel level;
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    // The guard stands 5 m from the origin. Putting him in combat, then running one radar update,
    // must get him listed before the native is called.
    Game::Hunter& guard = level.addHunter("guard1", {0, 0, -5});
    guard.alertMode = Game::AlertMode::Combat;
    runtime.updateRadar(1.0f / 30.0f);
    const auto listed = [&] {
        // The guard counts as listed when a kind-0 entry sits exactly at his feet on x and z.
        for (const Game::RadarEntry& entry : runtime.radarList())
            if (entry.kind == 0 && entry.position.x == guard.feet().x && entry.position.z == guard.feet().z)
                return true;
        return false;
    };
    ASSERT_TRUE(listed());
    using namespace TestSupport::NativeValues;
    // Passing false must take the guard off the radar. This shows that the level's body, not the
    // AI one, answers the name.
    TestSupport::callNative(runtime, "aisethunteronradar", {S("guard1"), B(false)});
    EXPECT_FALSE(listed());
    // The native name and the hunter name are both given in mixed case here, and the call must
    // still put him back. Lookup of both is therefore case-insensitive.
    TestSupport::callNative(runtime, "AiSetHunterOnRadar", {S("GUARD1"), B(true)});
    EXPECT_TRUE(listed());
}

// Every level native takes no arguments, nils and arguments of every wrong or extreme kind without an
// exception or a sanitizer report, and the level updates on after each round of calls.
TEST(NativeRegistry, EveryLevelNativeTakesOddArguments) {
    using namespace TestSupport::NativeValues;
    using Game::Script::Value;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    const int64_t low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
    // Repeats one value five times, so each native gets that kind in every argument position it
    // may read.
    const auto five = [](const Value& value) { return std::vector<Value>(5, value); };

    TestSupport::TestLevel level;
    // The native support files are added to the level's file set before load, so the load and
    // start see them.
    TestSupport::addNativeFiles(level.files);
    level.load();
    level.start();
    // The player's handle is taken after start, for the rounds that pass him as every argument.
    const int64_t player = level.runtime->playerHandle;
    // Each round is one argument list passed to every level native, in turn. The lists cover no
    // arguments, nils, empty and unknown names, extreme integers, non-finite and huge reals, odd
    // vectors, bad handles, booleans, mixed kinds and the player's handle.
    const std::vector<std::pair<const char*, std::vector<Value>>> rounds = {
        {"none", {}},
        {"nils", five(NIL)},
        {"empty strings", five(S(""))},
        {"unknown names", five(S("nobody"))},
        {"negative integers", five(I(-1))},
        {"lowest integers", five(I(low))},
        {"highest integers", five(I(high))},
        {"NaN reals", five(R(nan))},
        {"huge reals", five(R(1e39))},
        {"infinite reals", five(R(-inf))},
        {"odd vectors", five(V(fnan, finf, -1e30f, high))},
        {"handles beyond the table", five(H(0xFFFFFFFFll))},
        {"negative handles", five(H(-1))},
        {"booleans", five(B(true))},
        {"kinds in the wrong places", {R(0.5), V(1, 2, 3), H(player), S("crate01"), I(3)}},
        {"the player everywhere", five(H(player))},
    };
    // One update runs after each round, so state that the round's calls left behind is exercised
    // before the next round starts.
    for (const auto& [what, args] : rounds) {
        for (const std::string& name : levelNativeNames())
            EXPECT_NO_THROW(TestSupport::callNative(*level.runtime, name, args)) << name << " with " << what;
        EXPECT_NO_THROW(level.update(1.0f / 30.0f)) << "after " << what;
    }
}

} // namespace

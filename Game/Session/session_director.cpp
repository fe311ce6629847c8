// The director's voice: the lines scripts and milestones ask for play part after part with their
// captions, and the tallies of executions, kills, safe-zone stays and alerts are kept each frame.
#include "Assets/record_text.h"
#include "Assets/sfx_bank.h"
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Game/World/asset_store.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Game {

// Each frame this drains the level's queued line ids, turns each into a list of sound parts
// through directorSpeech.pick, and plays those parts one after another. The length returned for
// each part sets how long to wait before the next part starts.
void GameSession::updateDirector(float dt) {
    Assets::SfxBank* bank = assets.sfxBank.get();
    if (!runtime)
        return;
    LevelRuntime& level = *runtime;
    if (!bank) {
        level.takeDirectorSpeech(); // nothing can play them: the lines must not pile up
        return;
    }
    // indexOf gives a sound name's bank index, or noIndex when the bank lacks that name. nameOf
    // gives an empty string for an index past the end of the names list.
    const DirectorSpeech::IndexOf indexOf = [bank](const std::string& name) -> size_t {
        const auto found = bank->index.find(name);
        return found == bank->index.end() ? DirectorSpeech::noIndex : static_cast<size_t>(found->second);
    };
    const DirectorSpeech::NameOf nameOf = [bank](size_t index) {
        return index < bank->names.size() ? bank->names[index] : std::string();
    };
    // Every queued line is taken in this frame. When several lines arrive together, only the last
    // one that has parts is kept, because each assign replaces directorParts.
    for (const int32_t line : level.takeDirectorSpeech()) {
        std::vector<std::string> names = directorSpeech.pick(line, indexOf, nameOf, directorRandom);
        std::cerr << "session: director speech " << line;
        if (names.empty()) {
            std::cerr << " (no line)\n";
            continue;
        }
        std::cerr << " -> " << names.front() << "\n";
        directorParts.assign(names.begin(), names.end()); // a newer line cuts off the rest of an older one
        directorLastLine = line;
        directorPartCounter = 0;
        // Zeroing the remaining time lets the new line's first part start in this same frame
        // instead of waiting out the older part.
        directorRemaining = 0.0f;
    }

    directorRemaining -= dt;
    // The flag stays true while a part is sounding or parts are still waiting, so the level sees
    // one line as busy from its first part to its last.
    level.directorSpeechPlaying = directorRemaining > 0.0f || !directorParts.empty();
    // With 0.3 s left and a dt of 0.5, directorRemaining falls to -0.2 and the next part starts
    // this frame.
    if (directorRemaining > 0.0f || directorParts.empty())
        return;
    const std::string part = std::move(directorParts.front());
    directorParts.pop_front();
    // When directorPartPlayer is set it replaces playSfx. Either one returns the part's length in
    // seconds, which becomes the wait before the next part.
    directorRemaining = directorPartPlayer ? directorPartPlayer(part)
                                           : playSfx(part, {0.0f, 0.0f, 0.0f}, 1.0f, false, 30.0f, 1.0f,
                                                     nullptr, 1.0f, -1.0f);
    // The part counter is clamped to 1 << 30 so the cast to int cannot overflow. The first part of
    // a line asks for key 0, the second for key 1, and so on.
    const std::string key = directorSpeech.subtitleKeys(
        directorLastLine, static_cast<int>(std::min<uint64_t>(directorPartCounter, 1u << 30)));
    ++directorPartCounter;
    // Captions appear only when the Subtitles option word is nonzero. Each caption stays for at
    // least 1.5 s, or for the whole part when the part is longer.
    if (!key.empty() && options.optionsBlock[OptionWord::Subtitles] != 0)
        level.screenMessages.show(key, std::max(1.5f, directorRemaining));
}

// This runs each frame in level mode. The milestones are drawn lazily on the first call, unless
// startExecution has already drawn them.
void GameSession::reportDirectorStats(float dt) {
    if (!levelMode || !runtime)
        return;
    LevelRuntime& level = *runtime;
    if (!directorMilestonesDrawn)
        reportDirectorMilestones();

    // std::exchange takes the pending kills and zeroes them, so each kill is counted once. For
    // example, 3 kills add 3 to counter 0 and 6 to counter 2.
    const int32_t kills = std::exchange(level.pendingKills, 0);
    for (int32_t i = 0; i < kills; ++i) {
        directorStats.countKill();
        directorCounters[0] += 1;
        directorCounters[2] += 2;
    }

    DirectorStats::Input input;
    input.dt = dt;
    input.inSafeZone = level.playerSnapshot.inSafeZone != 0;
    input.alerted = level.anyHunterAlerted();
    input.cutscene = level.cutsceneActive || cutscene.playing();
    // Speech counts as busy while a part is playing, while parts are waiting, or while lines are
    // still queued in the level.
    input.speechBusy =
        directorRemaining > 0.0f || !directorParts.empty() || !level.directorSpeechQueue.empty();
    // The arena test runs only in scene 0. No graph node within 2.5 gives a negative node, which
    // counts as outside the arena. The area name is compared without regard to case.
    if (sceneIndex == 0) {
        const int32_t node = level.graph.nearestNode(level.playerSnapshot.position, 2.5f);
        input.inArena =
            node >= 0 &&
            Assets::iequals(level.graph.areaName(level.graph.nodes[size_t(node)].area), "aiarena");
    }
    // A non-negative result is a line id to speak. updateDirector picks it up from the level queue
    // on a later frame.
    const int32_t line = directorStats.update(input);

    const std::array<int32_t, 4> tallies = directorStats.tallies();
    // The tallies are logged only when they change, not on every frame.
    if (tallies != directorLoggedTallies) {
        directorLoggedTallies = tallies;
        std::cerr << "session: director stats X " << tallies[0] << " H " << tallies[1] << " S " << tallies[2]
                  << " KT " << tallies[3] << "\n";
    }
    if (line >= 0)
        level.directorSpeechQueue.push_back(line);
}

// The flag is set first so this runs once. The tallies start from the checkpoint when it holds
// director stats, and from zeros otherwise. Because directorLoggedTallies starts at the same
// values, restored numbers are not logged again as a change.
void GameSession::reportDirectorMilestones() {
    directorMilestonesDrawn = true;
    std::array<int32_t, 4> saved{};
    if (checkpoint && checkpoint->hasDirectorStats)
        for (size_t i = 0; i < saved.size(); ++i)
            saved[i] = static_cast<int32_t>(checkpoint->directorStats[i]);
    directorLoggedTallies = saved;
    // With no runtime the milestones are drawn for 0 hunters.
    const int32_t hunters = runtime ? static_cast<int32_t>(runtime->hunters.size()) : 0;
    directorStats.init(sceneIndex, hunters, directorRandom, saved);

    std::cerr << "session: director milestones (scene " << sceneIndex << ", " << hunters << " hunters)";
    // The generic lambda prints each int8 milestone through an int cast, so it appears as a number
    // rather than as a character.
    const auto print = [](const char* label, const auto& milestones) {
        std::cerr << " " << label;
        for (const int8_t milestone : milestones)
            std::cerr << " " << static_cast<int>(milestone);
    };
    print("X", directorStats.xMilestones);
    print("KT", directorStats.ktMilestones);
    print("H", directorStats.hMilestones);
    print("S", directorStats.sMilestones);
    std::cerr << "\n";
}

} // namespace Game

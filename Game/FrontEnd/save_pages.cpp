#include "Game/FrontEnd/frontend.h"

#include "Game/Saves/save_slots.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

// The way into a game: PLAY on the main page, the new-game sequence (brightness, difficulty, a save
// slot), the choice between loading and a new game (page 4), the load slots (page 5) and the save
// slots (page 6); and the filter that names the keys behind the game text's button markers.
namespace Game {

namespace {

constexpr int32_t kLoadChoicePage = 4;
constexpr int32_t kLoadPage = 5;
constexpr int32_t kSavePage = 6;

FrontendAction startScene(int64_t scene, bool useCheckpoint) {
    FrontendAction action;
    action.kind = 1;
    action.scene = static_cast<int32_t>(std::clamp<int64_t>(scene, INT32_MIN, INT32_MAX));
    action.useCheckpoint = useCheckpoint;
    return action;
}

} // namespace

std::string Frontend::replaceMarkers(std::string prompt, std::initializer_list<KeyMarker> markers) {
    for (const KeyMarker& m : markers) {
        // No key name holds a '~', so no marker can form across a replacement: each search goes on
        // after the last one, and a long text costs one pass per marker.
        std::string out;
        size_t from = 0;
        for (size_t at = prompt.find(m.marker); at != std::string::npos; at = prompt.find(m.marker, from)) {
            out.append(prompt, from, at - from).append(m.name);
            from = at + m.marker.size();
        }
        out.append(prompt, from, std::string::npos);
        prompt = std::move(out);
    }
    return prompt;
}

std::string Frontend::expandPrompts(std::string prompt) {
    return replaceMarkers(std::move(prompt),
                          {{"~up~", "Up"}, {"~down~", "Down"}, {"~cross~", "Enter"}, {"~triangle~", "Esc"}});
}

FrontendAction Frontend::continueGame() {
    if (!progress)
        return startScene(1, true);
    const int32_t scene = progress->resumeScene();
    if (scene < 0) {
        beginNewGame(MainPage);
        return {};
    }
    return startScene(static_cast<int64_t>(scene) + 1, true);
}

void Frontend::beginNewGame(int32_t returnPage) {
    newGameReturnPage = returnPage;
    newGamePending = true;
    enterPage(BrightnessPage);
}

void Frontend::openSavePage(int32_t mode) {
    saveMode = mode;
    quitQuestion = false;
    if (saveSlots)
        saveSlots->refresh();
    page = kSavePage;
}

std::string Frontend::saveTitle(int32_t slot) const {
    const bool completed = progress && progress->checkpointScene == -1;
    const int64_t scene = progress ? progress->currentScene : 0;
    return std::to_string(slot) + ")" + text("SCENE") + " " + std::to_string(scene + 1) +
           text(completed ? "COMPLT" : "INPRO");
}

bool Frontend::writeSlot(const SaveFile* base) {
    if (SaveWriter::write(*saveSlots, slotCursor, *progress, options, saveTitle(slotCursor), base))
        return true;
    // The player must not leave believing the game is kept: the page stays, showing what the slots
    // hold, so that another slot can be chosen or the page left by back.
    std::cerr << "menu: could not write save slot " << slotCursor << "\n";
    saveSlots->refresh();
    return false;
}

FrontendAction Frontend::startNewGame(bool saveFirst) {
    if (progress) {
        const SceneProgress kept = *progress;
        progress->reset(); // the save and its title hold the new game's progress
        if (saveFirst && saveSlots && options && !writeSlot(nullptr)) {
            *progress = kept;
            return {};
        }
    }
    newGamePending = false;
    return startScene(1, false);
}

FrontendAction Frontend::leaveSavePage() {
    switch (saveMode) {
    case 0:
        newGamePending = false;
        if (progress)
            progress->reset();
        return startScene(1, false);
    case 1:
        if (levelResult.scene == LastStoryScene) {
            page = GameCompletePage;
            return {};
        }
        return actionOfKind(6);
    case 2:
        page = InGamePage;
        return {};
    default:
        return {};
    }
}

FrontendAction Frontend::handleSlotInput(int32_t input) {
    if (page == kLoadChoicePage) {
        switch (input) {
        case Up:
        case Down:
            loadChoice = loadChoice == 0 ? 1 : 0;
            break;
        case Back:
            showPage(MainPage);
            break;
        case Accept:
            if (loadChoice == 1) {
                beginNewGame(kLoadChoicePage);
            } else {
                if (saveSlots)
                    saveSlots->refresh();
                page = kLoadPage;
            }
            break;
        default:
            break;
        }
        return {};
    }
    if (page != kLoadPage && page != kSavePage)
        return handleGameCompleteInput(input);

    switch (input) {
    case Up:
        slotCursor = (slotCursor + 7) % 8;
        return {};
    case Down:
        slotCursor = (slotCursor + 1) % 8;
        return {};
    case Back:
        if (page == kSavePage)
            return leaveSavePage();
        page = kLoadChoicePage; // the choice keeps its row
        return {};
    case Accept:
        break;
    default:
        return {};
    }

    if (page == kSavePage) {
        if (saveMode == 0)
            return startNewGame(true);
        if (saveSlots && progress && options) {
            const SaveFile* base = saveMode == 2 ? checkpoint.get() : nullptr;
            if (!writeSlot(base))
                return {};
        }
        return leaveSavePage();
    }

    // Load the selected slot: an empty or corrupt slot, or one that fails to read now, does nothing.
    if (!saveSlots || !progress || !options)
        return {};
    const SaveSlots::Slot& slot = saveSlots->slots[static_cast<size_t>(slotCursor)];
    if (slot.status != 2 || !saveSlots->readProgress(slotCursor, *progress, options))
        return {};
    const int64_t scene = static_cast<int64_t>(progress->nextScene()) + 1;
    if (progress->checkpointScene < 0)
        return startScene(scene, false);
    FrontendAction load;
    load.kind = 2;
    load.scene = static_cast<int32_t>(std::clamp<int64_t>(scene, INT32_MIN, INT32_MAX));
    load.savePath = slot.path;
    return load;
}

} // namespace Game

/*
 * Draws the page-4 choice and the slot lists of pages 5 and 6 as UI quads, from the state the
 * input handlers keep. loadChoice picks the lit row on page 4 and slotCursor the lit slot, while
 * saveMode picks the bar colour when saving.
 */
#include "Game/FrontEnd/frontend.h"

#include "Game/FrontEnd/menu_quads.h"
#include "Game/Saves/save_slots.h"

// The drawing of the load-or-new-game choice (page 4) and of the load and save slot lists (pages 5, 6).
namespace Game {

namespace {

using MenuQuads::addQuad;
using MenuQuads::drawText;
using MenuQuads::kBlack;
using MenuQuads::kLightGrey;
using MenuQuads::lineHeight;

constexpr uint32_t kSlotBar = 0xff969696;
constexpr uint32_t kSaveSlotBar = 0xff463232; // the save page over a level: red 50, green 50, blue 70

} // namespace

void Frontend::drawLoadChoice(std::vector<Renderer::UiQuad>& quads) const {
    const std::string load = text("LOADG"), fresh = text("NEWG");
    drawFrame(quads, 4, load);
    const BitmapFont style = pageArt(4);
    // Both rows are centred by measuring them at scale 0.7; the row that loadChoice names is drawn
    // selected.
    drawRowText(quads, style, load, 0.5f - style.measure(load, 0.7f) / 2, 0.44f, 0.7f, loadChoice == 0);
    drawRowText(quads, style, fresh, 0.5f - style.measure(fresh, 0.7f) / 2, 0.5f, 0.7f, loadChoice == 1);
    drawPromptBar(quads, "", text("IBACK"), "", "");
}

void Frontend::drawSlots(std::vector<Renderer::UiQuad>& quads) const {
    const bool saving = page == 6;
    drawFrame(quads, page, text(saving ? "SAVEG" : "LOADG"));
    const BitmapFont style = pageArt(page);
    const float h = lineHeight(style) * 0.7f;

    for (int32_t i = 0; i < SaveSlots::SlotCount; ++i) {
        // Rows are 0.06 apart starting at 0.19, so slot 3 sits at 0.37.
        const float y = 0.19f + 0.06f * static_cast<float>(i);
        uint32_t colour = kLightGrey;
        if (i == slotCursor) {
            // Save modes 1 and 2 get the reddish bar: 1 is the after-level save and 2 the save
            // that leaves to the in-game page. The load page and the new-game save use the grey
            // bar.
            const bool overLevel = saving && (saveMode == 1 || saveMode == 2);
            addQuad(quads, 0.14f, y - 0.0005f, 0.83f, y - 0.0005f + h + 0.005f,
                    overLevel ? kSaveSlotBar : kSlotBar);
            colour = kBlack;
        }
        const SaveSlots::Slot* slot = saveSlots ? &saveSlots->slots[static_cast<size_t>(i)] : nullptr;
        // Status 2 marks a readable slot and 1 a corrupt one, matching the load handler, which
        // accepts only 2. The scene is stored 0-based and shown plus one.
        if (slot && slot->status == 2) {
            const std::string number = std::to_string(static_cast<int64_t>(slot->currentScene) + 1);
            drawText(quads, style, text("SCENE") + " " + number, 0.15f, y, 0.7f, colour);
            std::string title = text("LVL_" + number);
            const std::string second = text("LVL_" + number + "A");
            // A second title text of "-" means the scene has a one-line title.
            if (second != "-")
                title += " " + second;
            drawText(quads, style, title, 0.3f, y, 0.7f, colour);
        } else {
            drawText(quads, style, text(slot && slot->status == 1 ? "CRPT" : "EMPTY"), 0.3f, y, 0.7f, colour);
        }
    }

    const SaveSlots::Slot* selected =
        saveSlots ? &saveSlots->slots[static_cast<size_t>(slotCursor)] : nullptr;
    if (selected && selected->status == 2) {
        const std::string state = text(selected->checkpointScene == -1 ? "COMPLT" : "INPRO");
        // This is the same COMPLT or INPRO text that saveTitle appends to a save's name, shown
        // here without its first character.
        drawText(quads, style, state.empty() ? state : state.substr(1), 0.05f, 0.73f, 0.7f, kLightGrey);
        drawText(quads, style, text(selected->difficulty == 1 ? "NORMAL" : "EASY"), 0.3f, 0.73f, 0.7f,
                 kLightGrey);
    }

    drawPromptBar(quads, "", expandPrompts(text(saving ? "BWSTR" : "BACKWL")),
                  expandPrompts(text(saving ? "COASAC" : "CONALC")), expandPrompts(text("UPDS")));
}

} // namespace Game

#pragma once

#include "Assets/game_text.h"
#include "Renderer/ui_quad.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct BitmapFont;

// One stretch of text in one colour (packed as a UI quad's colour: red in the lowest byte).
struct TextRun {
    std::string text;
    uint32_t colour = 0;
    bool operator==(const TextRun&) const = default;
};
using TextLine = std::vector<TextRun>;

// Colour runs of a text with tilde colour words ("~red~"); unknown words vanish with their tildes.
std::vector<TextRun> parseTextMarkup(const std::string& text);
// Breaks runs into lines of at most `maxWidth` at `scale` (a word wider than that stands alone);
// with `maxLines` above 0 the words past the limit all go onto the last line.
std::vector<TextLine> wrapTextRuns(const std::vector<TextRun>& runs, const BitmapFont& font, float scale,
                                   float maxWidth, size_t maxLines);

// The level's game text and what the scripts and the session put on the screen as text: the game-text
// box at the top left, the timed message near the bottom (subtitles and director captions) and the
// level goals.
class ScreenMessages {
public:
    // Reads levels/<level>/pc_text/pc_<level, lower case><suffix>.gxt, else without the suffix; false
    // (with one "text: " line) when neither reads.
    bool loadText(const std::string& levelFolder, const std::string& levelName,
                  const std::string& languageSuffix);
    // The key's text; the key itself when the table is not loaded or lacks it.
    std::string text(const std::string& key) const;
    // Makes the key the timed message for `seconds`; false (and nothing changes) for an unknown key.
    bool show(const std::string& key, float seconds);
    // Appends the goal unless it is there already or kMaxGoals are set (then one line, the first time).
    void addGoal(const std::string& key);
    // Counts the shown game text's and the timed message's time down; returns the second timer.
    float tick(float dt);
    // Removes the first goal equal to the key; nothing when absent.
    void removeGoal(const std::string& key);
    // Shows a text the caller already has as the game-text message under the key, for displayTime.
    void setGameText(const std::string& key, const std::string& text);
    // Shows the key's text (the key itself when unknown) as the game-text message, for displayTime.
    void showGameText(const std::string& key);
    // Appends the game-text box and the timed message.
    void draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const;
    // The game-text box alone: its panel and its text, revealed 60 bytes a second under teletype.
    void drawGameTextBox(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const;
    // The timed message alone, centred near the bottom of the screen.
    void drawTimedMessage(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const;

    Assets::GameText textTable;
    bool textLoaded = false;
    float messageTimeLeft = 0.0f; // the game text's time left
    float messageTimeShown = 0.0f;
    float secondTimer = 0.0f;
    // Far above the handful a level shows; scripts that set new goals in a loop stop here, which also
    // keeps the search for a goal short.
    static constexpr size_t kMaxGoals = 64;
    std::vector<std::string> goals; // level-goal keys, in order
    bool goalCapReported = false;
    std::string gameTextKey;
    std::string gameText;
    float displayTime = 3.0f; // how long a game text stays up
    float boxX = 0.05f;       // the game-text box's left and top edges, width and largest height
    float boxY = 0.05f;
    float boxWidth = 0.4f;
    float boxMaxHeight = 0.4f;
    bool teletype = false; // the game text types itself out
    std::string messageKey;
    std::string messageText;
    float messageRemaining = 0.0f; // the timed message shows while this is above 0
};

} // namespace Game

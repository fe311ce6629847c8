/*
 * This code turns text with tilde colour words into coloured runs and wraps them into lines by
 * measured font width. It emits UI quads for two displays: a game-text box at the top left that
 * may type itself out, and a centred timed message near the bottom. ScreenMessages loads the
 * level's text table, keeps the goal list and counts its timers down in tick. The draw methods
 * read those timers, so each display shows only while its timer is above zero.
 */
#include "Game/Runtime/screen_messages.h"

#include "Game/Render/bitmap_font.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <limits>
#include <string_view>
#include <utility>

namespace Game {

namespace {

// Red sits in the lowest byte and alpha in the highest: packColour(230, 230, 230) is 0xFFE6E6E6.
constexpr uint32_t packColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

constexpr uint32_t kDefaultColour = packColour(230, 230, 230);
constexpr uint32_t kMessageShadowColour = 0xC8000000u; // black, alpha 200
constexpr float kMessageTextScale = 0.5f;
constexpr float kShadowOffset = 0.002f;
constexpr float kMessageTop = 0.86f;
constexpr float kMessageWidth = 0.84f;
constexpr float kBoxMargin = 0.012f;
constexpr uint32_t kPanelColour = 0x96000000u; // black, alpha 150
constexpr double kTeletypeRate = 60.0;         // bytes a second

// Takes the word by value and lowers it, so matching ignores case. The three spellings of colour
// reset to the default. An unknown word returns false and leaves `colour` untouched.
bool colourOfWord(std::string word, uint32_t& colour) {
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Entry {
        const char* word;
        uint32_t colour;
    };
    static constexpr Entry kWords[] = {
        {"green", packColour(60, 220, 60)},   {"red", packColour(235, 40, 40)},
        {"blue", packColour(70, 120, 255)},   {"orange", packColour(255, 150, 30)},
        {"yellow", packColour(250, 230, 40)}, {"color", kDefaultColour},
        {"colour", kDefaultColour},           {"colur", kDefaultColour},
    };
    for (const Entry& entry : kWords)
        if (word == entry.word) {
            colour = entry.colour;
            return true;
        }
    return false;
}

using Renderer::sameRgb;

// One piece of text with its drop shadow.
void drawShadowed(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font, std::string_view text,
                  float x, float y, uint32_t colour) {
    // Horizontal scale includes the font's measureScale. The shadow is laid out first, 0.002 down
    // and right, so the text quads come after it.
    const float scaleX = kMessageTextScale * font.measureScale;
    font.layout(quads, text, x + kShadowOffset, y + kShadowOffset, scaleX, kMessageTextScale,
                kMessageShadowColour);
    font.layout(quads, text, x, y, scaleX, kMessageTextScale, colour);
}

} // namespace

std::vector<TextRun> parseTextMarkup(const std::string& text) {
    std::vector<TextRun> runs;
    uint32_t colour = kDefaultColour;
    std::string pending;
    size_t i = 0;
    while (i < text.size()) {
        // A tilde opens a tag only when another tilde follows; a tilde at the end, or with no
        // partner, is kept as a literal character.
        const size_t close =
            text[i] == '~' && i + 1 < text.size() ? text.find('~', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            pending += text[i++];
            continue;
        }
        uint32_t wordColour = 0;
        // "~~" and unknown words are skipped together with their tildes, so "a~foo~b" gives the
        // single run "ab". A known word splits the text: "a~red~b" gives "a" in the default
        // colour, then "b" in red.
        if (close > i + 1 && colourOfWord(text.substr(i + 1, close - i - 1), wordColour)) {
            // Only non-empty text becomes a run, so "~red~~blue~x" yields one blue run.
            if (!pending.empty())
                runs.push_back({std::exchange(pending, {}), colour});
            colour = wordColour;
        }
        i = close + 1;
    }
    if (!pending.empty())
        runs.push_back({std::move(pending), colour});
    return runs;
}

std::vector<TextLine> wrapTextRuns(const std::vector<TextRun>& runs, const BitmapFont& font, float scale,
                                   float maxWidth, size_t maxLines) {
    // Starts with one empty line, so text with no words still returns one (empty) line.
    std::vector<TextLine> lines(1);
    const float spaceWidth = font.measure(" ", scale);
    float lineWidth = 0.0f;
    for (const TextRun& run : runs) {
        const std::string_view text = run.text;
        size_t start = 0;
        while (start < text.size()) {
            // Words are split on spaces alone; runs of spaces, and leading or trailing spaces,
            // vanish.
            start = text.find_first_not_of(' ', start);
            if (start == std::string_view::npos)
                break;
            size_t end = text.find(' ', start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view word = text.substr(start, end - start);
            start = end;

            const float w = font.measure(word, scale);
            bool joined = false;
            // The first word of a line never breaks, so a word wider than maxWidth stands alone.
            // Once maxLines is reached, every later word joins the last line whatever its width.
            // For example, width 0.3 + space 0.02 + word 0.1 = 0.42 exceeds 0.4, so the word
            // starts a new line.
            if (lineWidth > 0.0f) {
                if (lineWidth + spaceWidth + w <= maxWidth || (maxLines != 0 && lines.size() >= maxLines))
                    joined = true;
                else {
                    lines.emplace_back();
                    lineWidth = 0.0f;
                }
            }
            TextLine& line = lines.back();
            // A new piece opens when the line is empty or sameRgb says the colours differ. The
            // joining space goes into the new piece, before its word.
            if (line.empty() || !sameRgb(line.back().colour, run.colour))
                line.push_back({std::string(), run.colour});
            std::string& piece = line.back().text;
            if (joined)
                piece += ' ';
            piece += word;
            lineWidth += (joined ? spaceWidth : 0.0f) + w;
        }
    }
    return lines;
}

bool ScreenMessages::loadText(const std::string& levelFolder, const std::string& levelName,
                              const std::string& languageSuffix) {
    // The level name is lowered for the file path. The plain file is tried only when a suffix was
    // given, so the same path is never read twice; the error printed is that of the last attempt.
    std::string lower = levelName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string stem = levelFolder + "pc_text/pc_" + lower;
    auto table = Assets::GameText::load(stem + languageSuffix + ".gxt");
    if (!table && !languageSuffix.empty())
        table = Assets::GameText::load(stem + ".gxt");
    if (!table) {
        std::cerr << "text: " << table.error().message << "\n";
        return false;
    }
    textTable = std::move(table.value());
    textLoaded = true;
    return true;
}

std::string ScreenMessages::text(const std::string& key) const {
    return textLoaded ? textTable.lookup(key) : key;
}

bool ScreenMessages::show(const std::string& key, float seconds) {
    // Unlike showGameText, an unknown key is refused here and the current message stays.
    if (!textLoaded || !textTable.entries.contains(key))
        return false;
    messageKey = key;
    messageText = textTable.lookup(key);
    messageRemaining = seconds;
    return true;
}

void ScreenMessages::addGoal(const std::string& key) {
    // Duplicates are checked before the cap, so re-adding an existing goal at the cap prints
    // nothing.
    if (std::find(goals.begin(), goals.end(), key) != goals.end())
        return;
    if (goals.size() >= kMaxGoals) {
        if (!goalCapReported)
            std::cerr << "runtime: " << goals.size() << " level goals are set; " << key
                      << " and further goals are refused\n";
        goalCapReported = true;
        return;
    }
    goals.push_back(key);
}

float ScreenMessages::tick(float dt) {
    // Shown time advances only while the game text has time left; teletype reveals text by it.
    if (messageTimeLeft > 0.0f) {
        messageTimeLeft = std::max(0.0f, messageTimeLeft - dt);
        messageTimeShown += dt;
    }
    // Every timer stops at 0 rather than going negative.
    secondTimer = std::max(0.0f, secondTimer - dt);
    messageRemaining = std::max(0.0f, messageRemaining - dt);
    return secondTimer;
}

void ScreenMessages::removeGoal(const std::string& key) {
    const auto found = std::find(goals.begin(), goals.end(), key);
    if (found != goals.end())
        goals.erase(found);
}

void ScreenMessages::setGameText(const std::string& key, const std::string& text) {
    gameTextKey = key;
    gameText = text;
    // Resetting shown time restarts the teletype reveal for the new text.
    messageTimeShown = 0.0f;
    messageTimeLeft = displayTime;
}

void ScreenMessages::showGameText(const std::string& key) {
    setGameText(key, text(key));
}

void ScreenMessages::draw(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const {
    drawGameTextBox(quads, font);
    drawTimedMessage(quads, font);
}

void ScreenMessages::drawGameTextBox(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const {
    if (messageTimeLeft <= 0.0f || !font.font || !font.image)
        return;
    const float lineHeight = 0.5f * font.font->lineHeight;
    const std::vector<TextLine> lines =
        wrapTextRuns(parseTextMarkup(gameText), font, kMessageTextScale, boxWidth - 2.0f * kBoxMargin, 0);
    Renderer::UiQuad panel;
    // The panel fits the line count: 3 lines at lineHeight 0.05 give 0.15 + 0.024 = 0.174, capped
    // at boxMaxHeight.
    const float height = std::min(float(lines.size()) * lineHeight + 2.0f * kBoxMargin, boxMaxHeight);
    panel.rect = {boxX, boxY, boxX + boxWidth, boxY + height};
    panel.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    panel.colour = kPanelColour;
    quads.push_back(panel);

    // Without teletype the budget is unlimited and every run is drawn whole.
    size_t budget = std::numeric_limits<size_t>::max();
    if (teletype) {
        // The conversion saturates: a budget never wraps for a text shown a very long time.
        const double typed = kTeletypeRate * double(messageTimeShown);
        // The budget counts bytes: 0.5 s shown gives 30 bytes. Zero, negative or NaN time gives 0,
        // because !(typed > 0) is true for NaN too.
        budget = !(typed > 0.0) ? 0 : typed >= 1e18 ? std::numeric_limits<size_t>::max() : size_t(typed);
    }
    float y = boxY + kBoxMargin;
    for (const TextLine& line : lines) {
        float x = boxX + kBoxMargin;
        for (const TextRun& run : line) {
            // Spaces inside runs use up budget too. When the budget runs out mid-run, that run is
            // cut to the remaining bytes and drawing stops at the next run.
            if (budget == 0)
                return;
            const size_t n = std::min(run.text.size(), budget);
            drawShadowed(quads, font, std::string_view(run.text).substr(0, n), x, y, run.colour);
            // Advances by the full run's width even when the run was cut.
            x += font.measure(run.text, kMessageTextScale);
            budget -= n;
        }
        y += lineHeight;
    }
}

void ScreenMessages::drawTimedMessage(std::vector<Renderer::UiQuad>& quads, const BitmapFont& font) const {
    if (messageRemaining <= 0.0f || !font.font || !font.image)
        return;
    const float lineHeight = 0.5f * font.font->lineHeight;
    // Lines start at 0.86 and go down the screen by lineHeight each.
    float y = kMessageTop;
    for (const TextLine& line :
         wrapTextRuns(parseTextMarkup(messageText), font, kMessageTextScale, kMessageWidth, 0)) {
        float width = 0.0f;
        for (const TextRun& run : line)
            width += font.measure(run.text, kMessageTextScale);
        // Each line is centred on its own measured width: a width of 0.3 starts at x 0.35.
        float x = 0.5f - width / 2.0f;
        for (const TextRun& run : line) {
            drawShadowed(quads, font, run.text, x, y, run.colour);
            x += font.measure(run.text, kMessageTextScale);
        }
        y += lineHeight;
    }
}

} // namespace Game

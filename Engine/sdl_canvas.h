#pragma once

#include <cstdint>
#include <string>

// A small window drawn with SDL's 2-D renderer and text through SDL_ttf: what the launcher needs
// before the game window exists. Part of the SDL door; nothing else includes SDL headers.
namespace Engine::Sdl {

struct Canvas;

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The regular sans-serif font file of the system (the packaged path first, then fontconfig's
// answer); empty when none is found.
std::string findSansFont();

// Starts SDL's video and loads the font at `fontPixels` (no font when the file cannot be opened:
// texts are then not measured or drawn); the window comes with showCanvas. Null when SDL's video
// cannot start; lastError() says why.
Canvas* createCanvas(const std::string& title, const std::string& fontFile, int fontPixels);
// Opens the window at its size, centred on the primary display, with a software renderer; false
// when either cannot be made. Drawing needs a shown canvas.
bool showCanvas(Canvas* canvas, int width, int height);
void destroyCanvas(Canvas* canvas);
uint32_t canvasWindowId(const Canvas* canvas);

// The font's line height, and the size of a text in pixels (0, 0 without a font).
int lineHeight(const Canvas* canvas);
void textSize(const Canvas* canvas, const std::string& text, int& width, int& height);

void fillRect(Canvas* canvas, const Rect& rect, Colour colour);
void drawLine(Canvas* canvas, int x0, int y0, int x1, int y1, Colour colour);
void drawText(Canvas* canvas, int x, int y, const std::string& text, Colour colour);
// RGBA bytes, row by row from the top, at their natural size.
void drawImage(Canvas* canvas, int x, int y, uint32_t width, uint32_t height, const uint8_t* rgba);
void present(Canvas* canvas);

} // namespace Engine::Sdl

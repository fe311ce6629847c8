/*
 * Wraps SDL's 2-D renderer and SDL_ttf behind an opaque Canvas for a small window. createCanvas
 * starts video and loads the font; showCanvas then makes the hidden window and a software renderer
 * and shows it; the drawing calls target that renderer until present shows the frame;
 * destroyCanvas releases everything in reverse and stops video. A missing font only turns off text
 * measuring and drawing. findSansFont stands apart and yields a font path to pass to createCanvas.
 */
#include "Engine/sdl_canvas.h"

#include "Engine/sdl_video.h"

#include <SDL.h>
#include <SDL_ttf.h>

#ifdef TAVOMIRE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>

namespace Engine::Sdl {

// Any pointer stays null when its creation failed; destroyCanvas checks each one.
struct Canvas {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    TTF_Font* font = nullptr;
    // Set only when TTF_Init succeeded, so TTF_Quit runs once for it even if the font failed to
    // open.
    bool ttfStarted = false;
    std::string title;
};

namespace {

void setColour(Canvas* canvas, Colour colour) {
    SDL_SetRenderDrawColor(canvas->renderer, colour.r, colour.g, colour.b, colour.a);
}

std::string fontconfigSans() {
#ifdef TAVOMIRE_HAVE_FONTCONFIG
    std::string found;
    // Every fontconfig object obtained here is destroyed before returning; the file name is copied
    // into found first, since it belongs to match.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return found;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found = reinterpret_cast<const char*>(file);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return found;
#else
    return {};
#endif
}

} // namespace

std::string findSansFont() {
    static const char* const kPackaged[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", // Debian's fonts-dejavu-core
        "C:/Windows/Fonts/segoeui.ttf",
    };
    std::error_code ec;
    // The error_code overload turns a missing path into false rather than an exception, so each
    // listed path is tried in turn.
    for (const char* path : kPackaged)
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    return fontconfigSans();
}

Canvas* createCanvas(const std::string& title, const std::string& fontFile, int fontPixels) {
    // The canvas draws in software; without this SDL would present its window surface through an
    // OpenGL texture, loading a GL driver for a few still frames (and that driver's state outlives
    // it when SDL later closes the display).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!startScreenVideo())
        return nullptr;
    // Allocated only after video started, so a null return leaves the caller nothing to clean up.
    auto* canvas = new Canvas;
    canvas->title = title;
    // No font file, or a failed TTF_Init, leaves font null; the canvas still draws without text.
    if (!fontFile.empty() && TTF_Init() == 0) {
        canvas->ttfStarted = true;
        canvas->font = TTF_OpenFont(fontFile.c_str(), fontPixels);
    }
    return canvas;
}

bool showCanvas(Canvas* canvas, int width, int height) {
    // The window is made at its final size, so that centring it and the renderer's drawing surface
    // never have to follow a resize.
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    canvas->window =
        SDL_CreateWindow(canvas->title.c_str(), centred, centred, width, height, SDL_WINDOW_HIDDEN);
    if (!canvas->window)
        return false;
    // On failure the window stays in the canvas and destroyCanvas frees it.
    canvas->renderer = SDL_CreateRenderer(canvas->window, -1, SDL_RENDERER_SOFTWARE);
    if (!canvas->renderer)
        return false;
    // Shown only once the renderer exists, then raised to the front.
    SDL_ShowWindow(canvas->window);
    SDL_RaiseWindow(canvas->window);
    return true;
}

void destroyCanvas(Canvas* canvas) {
    if (!canvas)
        return;
    // The font is closed before TTF_Quit, the renderer destroyed before its window, and
    // stopScreenVideo balances createCanvas's startScreenVideo.
    if (canvas->font)
        TTF_CloseFont(canvas->font);
    if (canvas->ttfStarted)
        TTF_Quit();
    if (canvas->renderer)
        SDL_DestroyRenderer(canvas->renderer);
    if (canvas->window)
        SDL_DestroyWindow(canvas->window);
    stopScreenVideo();
    delete canvas;
}

uint32_t canvasWindowId(const Canvas* canvas) {
    return SDL_GetWindowID(canvas->window);
}

int lineHeight(const Canvas* canvas) {
    return canvas->font ? TTF_FontHeight(canvas->font) : 0;
}

void textSize(const Canvas* canvas, const std::string& text, int& width, int& height) {
    width = height = 0;
    // Measures without rendering; an empty text stays 0 by 0.
    if (canvas->font && !text.empty())
        TTF_SizeUTF8(canvas->font, text.c_str(), &width, &height);
}

void fillRect(Canvas* canvas, const Rect& rect, Colour colour) {
    setColour(canvas, colour);
    const SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRect(canvas->renderer, &r);
}

void drawLine(Canvas* canvas, int x0, int y0, int x1, int y1, Colour colour) {
    setColour(canvas, colour);
    SDL_RenderDrawLine(canvas->renderer, x0, y0, x1, y1);
}

void drawText(Canvas* canvas, int x, int y, const std::string& text, Colour colour) {
    if (!canvas->font || text.empty())
        return;
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended(canvas->font, text.c_str(), {colour.r, colour.g, colour.b, colour.a});
    if (!surface)
        return;
    // The texture lives for this one copy; the surface's size is the target, so text is drawn
    // unscaled.
    if (SDL_Texture* texture = SDL_CreateTextureFromSurface(canvas->renderer, surface)) {
        const SDL_Rect target{x, y, surface->w, surface->h};
        SDL_RenderCopy(canvas->renderer, texture, nullptr, &target);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void drawImage(Canvas* canvas, int x, int y, uint32_t width, uint32_t height, const uint8_t* rgba) {
    SDL_Texture* texture =
        SDL_CreateTexture(canvas->renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                          static_cast<int>(width), static_cast<int>(height));
    if (!texture)
        return;
    // A pitch of width * 4 bytes means rows must be tightly packed, four bytes per pixel.
    SDL_UpdateTexture(texture, nullptr, rgba, static_cast<int>(width * 4));
    const SDL_Rect target{x, y, static_cast<int>(width), static_cast<int>(height)};
    SDL_RenderCopy(canvas->renderer, texture, nullptr, &target);
    SDL_DestroyTexture(texture);
}

void present(Canvas* canvas) {
    SDL_RenderPresent(canvas->renderer);
}

} // namespace Engine::Sdl

#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The one door to SDL for video: everything else in the engine talks to these functions and never
// includes SDL headers.
//
// Displays are named by ids as the rest of the engine sees them: 1 for the first display, 2 for the
// second and so on; 0 never names a display (callers use it for "the primary display").
namespace Engine::Sdl {

// SDL's simple message box with the error flag and no parent window. Returns false when it could
// not be shown (for instance without a display), which callers ignore.
bool showErrorMessageBox(const std::string& title, const std::string& message);

// SDL's text for the last failure on this thread.
std::string lastError();

// Starts SDL's video subsystem and loads the default Vulkan library through it. On failure the
// subsystem is left stopped and lastError() says why. With DISPLAY set it asks for the X11 driver
// (WAYLAND_DISPLAY alone: Wayland) and fails when that driver cannot start, rather than falling back
// to a driver without windows; the SDL_VIDEODRIVER environment variable overrides the choice.
bool startVideo();
// Starts SDL's video subsystem (with the driver choice of startVideo, without Vulkan) for windows a
// user sees: false, with lastError() saying why, when it cannot start or only a driver without a
// screen (offscreen, dummy) is left. Each success is paired with stopScreenVideo().
bool startScreenVideo();
void stopScreenVideo();
// The name of the running video driver ("x11", "wayland", ...); empty when video is stopped.
std::string videoDriver();
// Unloads the Vulkan library and stops the video subsystem started by startVideo().
void stopVideo();

// The ids of the connected displays, in SDL's order; empty when the video subsystem is not running.
std::vector<uint32_t> displayIds();
uint32_t primaryDisplay();
// The display's name; empty when SDL has none.
std::string displayName(uint32_t display);

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    float refreshRate = 0.0f;
    uint32_t bitsPerPixel = 0; // 8 x the bytes per pixel of the mode's pixel format
};

// The display's fullscreen modes, largest first.
std::vector<DisplayMode> fullscreenModes(uint32_t display);
// The fullscreen mode closest to the size and refresh rate (0 = any); nothing when the display has
// no mode at least that large.
std::optional<DisplayMode> closestFullscreenMode(uint32_t display, uint32_t width, uint32_t height,
                                                 float refreshRate);

// An SDL window behind an opaque handle.
struct Window;

struct WindowProperties {
    std::string title;
    uint32_t display = 0; // 0 = primary
    uint32_t width = 0;
    uint32_t height = 0;
    bool vulkan = false;
    bool hidden = false;
};

// Creates a window centred on its display; null on failure (see lastError()).
Window* createWindow(const WindowProperties& properties);
void destroyWindow(Window* window);
void showWindow(Window* window);
// Makes the mode the window's fullscreen mode.
bool setWindowFullscreenMode(Window* window, const DisplayMode& mode);
bool setWindowFullscreen(Window* window, bool fullscreen);
// Waits until the window system has applied the window's pending changes.
bool syncWindow(Window* window);
// The size of the window's drawable area in pixels.
void windowSizeInPixels(Window* window, uint32_t& width, uint32_t& height);

// The instance extensions Vulkan surfaces of SDL windows need.
std::vector<std::string> vulkanInstanceExtensions();
// Creates a Vulkan surface for the window; VK_NULL_HANDLE on failure.
VkSurfaceKHR createVulkanSurface(Window* window, VkInstance instance);

} // namespace Engine::Sdl

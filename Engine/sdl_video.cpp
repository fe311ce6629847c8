#include "Engine/sdl_video.h"

#include <SDL.h>
#include <SDL_vulkan.h>

#include <algorithm>
#include <cmath>

namespace Engine::Sdl {

namespace {

SDL_Window* native(Window* window) {
    return reinterpret_cast<SDL_Window*>(window);
}

// Display ids count from 1; SDL numbers its displays from 0.
int displayIndex(uint32_t display) {
    return display == 0 ? 0 : static_cast<int>(display) - 1;
}

DisplayMode fromNative(const SDL_DisplayMode& mode) {
    // Bytes, not bits: a 24-bit-deep screen's XRGB8888 modes count as 32 bits per pixel.
    return {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
            static_cast<float>(mode.refresh_rate),
            8u * static_cast<uint32_t>(SDL_BYTESPERPIXEL(mode.format))};
}

const char* preferredVideoDriver() {
    auto isSet = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (isSet("DISPLAY"))
        return "x11";
    if (isSet("WAYLAND_DISPLAY"))
        return "wayland";
    return nullptr;
}

} // namespace

bool showErrorMessageBox(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

std::string lastError() {
    return SDL_GetError();
}

bool startVideo() {
    // Without a named driver SDL quietly moves on to the next one when the display server refuses
    // the connection (an Xvfb resetting after its last client left does, for a moment), and ends on
    // its offscreen driver, which has no Vulkan surfaces. Naming the driver the environment points
    // at makes such a refusal fail here with SDL's reason. SDL_VIDEODRIVER set by the user wins.
    if (const char* driver = preferredVideoDriver())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    if (SDL_Vulkan_LoadLibrary(nullptr) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

bool startScreenVideo() {
    if (const char* driver = preferredVideoDriver())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // These drivers show nothing: a window there could never be seen or closed by the user.
    const std::string driver = videoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display to show windows on (the \"%s\" video driver has none)", driver.c_str());
        return false;
    }
    return true;
}

void stopScreenVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string videoDriver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

void stopVideo() {
    SDL_Vulkan_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::vector<uint32_t> displayIds() {
    std::vector<uint32_t> ids;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i)
        ids.push_back(static_cast<uint32_t>(i) + 1);
    return ids;
}

uint32_t primaryDisplay() {
    return SDL_GetNumVideoDisplays() > 0 ? 1 : 0;
}

std::string displayName(uint32_t display) {
    const char* name = SDL_GetDisplayName(displayIndex(display));
    return name ? name : "";
}

std::vector<DisplayMode> fullscreenModes(uint32_t display) {
    std::vector<DisplayMode> modes;
    int index = displayIndex(display);
    int count = SDL_GetNumDisplayModes(index);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(index, i, &mode) == 0)
            modes.push_back(fromNative(mode));
    }
    return modes;
}

std::optional<DisplayMode> closestFullscreenMode(uint32_t display, uint32_t width, uint32_t height,
                                                 float refreshRate) {
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(width);
    wanted.h = static_cast<int>(height);
    wanted.refresh_rate = static_cast<int>(std::lround(refreshRate));
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(displayIndex(display), &wanted, &closest) == nullptr)
        return std::nullopt;
    return fromNative(closest);
}

Window* createWindow(const WindowProperties& properties) {
    int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex(properties.display)));
    Uint32 flags = 0;
    if (properties.vulkan)
        flags |= SDL_WINDOW_VULKAN;
    if (properties.hidden)
        flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(properties.title.c_str(), centred, centred, static_cast<int>(properties.width),
                         static_cast<int>(properties.height), flags);
    return reinterpret_cast<Window*>(window);
}

void destroyWindow(Window* window) {
    if (window)
        SDL_DestroyWindow(native(window));
}

void showWindow(Window* window) {
    SDL_ShowWindow(native(window));
}

bool setWindowFullscreenMode(Window* window, const DisplayMode& mode) {
    SDL_DisplayMode nativeMode{};
    nativeMode.w = static_cast<int>(mode.width);
    nativeMode.h = static_cast<int>(mode.height);
    nativeMode.refresh_rate = static_cast<int>(std::lround(mode.refreshRate));
    return SDL_SetWindowDisplayMode(native(window), &nativeMode) == 0;
}

bool setWindowFullscreen(Window* window, bool fullscreen) {
    return SDL_SetWindowFullscreen(native(window), fullscreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

bool syncWindow(Window*) {
    // This SDL applies window changes synchronously on its platforms; pumping lets the window
    // system's answers (map, configure) reach SDL's state.
    SDL_PumpEvents();
    return true;
}

void windowSizeInPixels(Window* window, uint32_t& width, uint32_t& height) {
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(native(window), &w, &h);
    width = static_cast<uint32_t>(std::max(w, 0));
    height = static_cast<uint32_t>(std::max(h, 0));
}

std::vector<std::string> vulkanInstanceExtensions() {
    unsigned count = 0;
    if (!SDL_Vulkan_GetInstanceExtensions(nullptr, &count, nullptr))
        return {};
    std::vector<const char*> names(count);
    if (!SDL_Vulkan_GetInstanceExtensions(nullptr, &count, names.data()))
        return {};
    return {names.begin(), names.begin() + count};
}

VkSurfaceKHR createVulkanSurface(Window* window, VkInstance instance) {
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    if (!SDL_Vulkan_CreateSurface(native(window), instance, &surface))
        return VK_NULL_HANDLE;
    return surface;
}

} // namespace Engine::Sdl

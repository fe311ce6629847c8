#include "Engine/sdl_video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

VkInstance createInstance() {
    auto names = Engine::Sdl::vulkanInstanceExtensions();
    std::vector<const char*> extensions;
    for (const auto& name : names)
        extensions.push_back(name.c_str());
    VkApplicationInfo app{};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.apiVersion = VK_API_VERSION_1_2;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    VkInstance instance = VK_NULL_HANDLE;
    return vkCreateInstance(&info, nullptr, &instance) == VK_SUCCESS ? instance : VK_NULL_HANDLE;
}

// Quick reopens are what tests and benchmarks do; each must land on the X11 driver with a Vulkan
// surface. (The X server must not reset between clients: test.sh starts Xvfb with -noreset.)
TEST(SdlVideo, EveryOpenInARowGetsX11AndAVulkanSurface) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    // One instance serves every window: the Vulkan library stays loaded by this program.
    ASSERT_TRUE(Engine::Sdl::startVideo()) << Engine::Sdl::lastError();
    VkInstance instance = createInstance();
    Engine::Sdl::stopVideo();
    ASSERT_NE(instance, VK_NULL_HANDLE);
    for (int open = 0; open < 50; ++open) {
        SCOPED_TRACE("open " + std::to_string(open));
        ASSERT_TRUE(Engine::Sdl::startVideo()) << Engine::Sdl::lastError();
        EXPECT_EQ(Engine::Sdl::videoDriver(), "x11");
        Engine::Sdl::WindowProperties properties;
        properties.title = "sdl video test";
        properties.width = 64;
        properties.height = 64;
        properties.vulkan = true;
        properties.hidden = true;
        Engine::Sdl::Window* window = Engine::Sdl::createWindow(properties);
        ASSERT_NE(window, nullptr) << Engine::Sdl::lastError();
        VkSurfaceKHR surface = Engine::Sdl::createVulkanSurface(window, instance);
        EXPECT_NE(surface, VK_NULL_HANDLE) << Engine::Sdl::lastError();
        if (surface != VK_NULL_HANDLE)
            vkDestroySurfaceKHR(instance, surface, nullptr);
        Engine::Sdl::destroyWindow(window);
        Engine::Sdl::stopVideo();
    }
    vkDestroyInstance(instance, nullptr);
}

// A display that refuses the connection is an error naming the X11 driver, never a quiet switch to
// a driver without windows.
TEST(SdlVideo, UnreachableDisplayFailsWithTheX11Driver) {
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    std::string display = ":" + std::to_string(number);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    ScopedEnv x11("DISPLAY", display.c_str());
    EXPECT_FALSE(Engine::Sdl::startVideo());
    EXPECT_NE(Engine::Sdl::lastError().find("x11"), std::string::npos) << Engine::Sdl::lastError();
    EXPECT_EQ(Engine::Sdl::videoDriver(), "");
}

} // namespace

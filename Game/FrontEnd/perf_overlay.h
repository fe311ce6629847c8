#pragma once

#include "Renderer/ui_quad.h"
#include "Renderer/vulkan_renderer.h"

#include <string>
#include <vector>

// STAND-IN for the performance overlay: keeps its state, draws and logs nothing.
namespace Game {

struct PageArt;

struct PerfOverlay {
    void draw(std::vector<Renderer::UiQuad>&, const PageArt&) const {}
    void build(double, double, const Renderer::RendererStats&) {}

    bool enabled = false;
    std::vector<std::string> lines;
};

} // namespace Game

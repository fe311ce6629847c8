#pragma once

#include <memory>

namespace Renderer {
class Mesh;
struct RgbaImage;
} // namespace Renderer

namespace Game {

// A unit quad in its own XY plane facing +Z (corners at ±0.5, texture v running down), white, with
// the renderer's default material and its bounds set; the caller places it with the transform.
std::unique_ptr<Renderer::Mesh> makeUnitQuad();

// The halo of an item, save point or gas can: the unit quad drawn additively with the image (which
// may be null), casting no shadow and hidden until its first update shows it.
std::unique_ptr<Renderer::Mesh> makeHaloMesh(const Renderer::RgbaImage* image);

} // namespace Game

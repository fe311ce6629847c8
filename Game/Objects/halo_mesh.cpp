/*
 * Builds the flat unit quad used for camera-facing sprites, and the halo variant of it.
 */
#include "Game/Objects/halo_mesh.h"
#include "Renderer/mesh.h"

namespace Game {

std::unique_ptr<Renderer::Mesh> makeUnitQuad() {
    auto quad = std::make_unique<Renderer::Mesh>();
    const Math::Vector3 normal{0.0f, 0.0f, 1.0f};
    quad->vertices = {{{-0.5f, -0.5f, 0.0f}, normal, 0.0f, 1.0f},
                      {{0.5f, -0.5f, 0.0f}, normal, 1.0f, 1.0f},
                      {{0.5f, 0.5f, 0.0f}, normal, 1.0f, 0.0f},
                      {{-0.5f, 0.5f, 0.0f}, normal, 0.0f, 0.0f}};
    // Both triangles wind counter-clockwise seen from +Z, the side the normal faces.
    quad->triangles = {{{0, 1, 2}}, {{0, 2, 3}}};
    quad->boundsMin = {-0.5f, -0.5f, 0.0f};
    quad->boundsMax = {0.5f, 0.5f, 0.0f};
    quad->hasBounds = true;
    return quad;
}

std::unique_ptr<Renderer::Mesh> makeHaloMesh(const Renderer::RgbaImage* image) {
    auto halo = makeUnitQuad();
    halo->material.flags = 0x101C09; // additive
    halo->material.texture = image;
    halo->castsShadow = false;
    halo->visible = false;
    return halo;
}

} // namespace Game

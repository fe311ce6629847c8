// The particles drawn as sprite quads: a pool of meshes in the scene, reused in particle order.
#include "Game/Objects/fx_system.h"
#include "Game/Objects/halo_mesh.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr uint32_t kSpriteIdleFlags = 0x00101829;
constexpr uint32_t kSpriteAdditiveFlags = 0x00101C09;
constexpr uint32_t kSpriteAlphaFlags = 0x00105809;

} // namespace

// Grows a pool of hidden unit quads up to the particle count, capped at kMaxParticles, and never
// shrinks it. Each call, drawn particles take meshes in list order and the rest are hidden.
void FxSystem::buildSprites(Renderer::Scene& scene, const Renderer::TextureStore& textures,
                            const Math::Vector3& cameraPosition, const Math::Vector3& cameraRight,
                            const Math::Vector3& cameraUp) {
    const size_t wanted = std::min(particles.size(), kMaxParticles);
    while (sprites.size() < wanted) {
        auto sprite = makeUnitQuad();
        sprite->material.flags = kSpriteIdleFlags;
        sprite->visible = false;
        sprite->castsShadow = false; // a spark throwing a square shadow would be wrong
        // The raw pointer is taken before ownership moves to the scene.
        sprites.push_back(sprite.get());
        scene.add(std::move(sprite));
    }

    size_t slot = 0;
    for (const Particle& particle : particles) {
        // A slot is used only by a drawn particle, so skipped particles leave no gaps.
        if (slot >= sprites.size())
            break;
        const Instance* owner = find(particle.instanceId);
        if (!owner)
            continue;
        if (Math::length(particle.position - cameraPosition) > owner->effect->cullDistance)
            continue;
        const Emitter& e = owner->emitters[particle.emitterIndex];
        const float t = std::clamp(particle.age / particle.life, 0.0f, 1.0f);
        const float width = e.sampleOr("SIZE.SIZEX", t, 0.1f);
        const float height = e.sampleOr("SIZE.SIZEY", t, width);
        // Widths or heights that are tiny or NaN skip the particle.
        if (!(width > 0.0001f) || !(height > 0.0001f))
            continue;
        const Track* alphaTrack = e.track("COLOUR.ALPHA");
        const float alpha = alphaTrack ? alphaTrack->sample(t) / 255.0f : 1.0f;
        // With an alpha track, a particle below about 1/255 opacity is skipped. Without one, it is
        // opaque.
        if (alphaTrack && !(alpha > 0.004f))
            continue;

        Math::Vector3 x, y, centre;
        // A streak lies along its motion, or along the script direction when nearly still, with
        // its height across both the motion and the view ray. When those two are parallel it
        // cannot be drawn. Other particles face the camera.
        if (e.streak) {
            const float speed = Math::length(particle.velocity);
            const Math::Vector3 d = speed > 0.000001f ? particle.velocity / speed : owner->scriptDirection;
            const Math::Vector3 side = Math::cross(d, particle.position - cameraPosition);
            const float sideLength = Math::length(side);
            if (!(sideLength >= 0.00001f))
                continue;
            x = d * width;
            y = side / sideLength * height;
            centre = particle.position + d * width / 2.0f;
        } else {
            x = cameraRight * width;
            y = cameraUp * height;
            centre = particle.position;
        }
        const Math::Vector3 xy = Math::cross(x, y);
        const float xyLength = Math::length(xy);
        // z is the quad's unit normal, or zero when x and y are parallel.
        const Math::Vector3 z = xyLength == 0.0f ? Math::Vector3{} : xy / xyLength;

        Renderer::Mesh& sprite = *sprites[slot++];
        sprite.material.flags = e.additive ? kSpriteAdditiveFlags : kSpriteAlphaFlags;
        sprite.material.colour = {e.sampleOr("COLOUR.RED", t, 255.0f) / 255.0f,
                                  e.sampleOr("COLOUR.GREEN", t, 255.0f) / 255.0f,
                                  e.sampleOr("COLOUR.BLUE", t, 255.0f) / 255.0f, std::min(alpha, 1.0f)};
        sprite.material.extraColours = {{{0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}}};
        sprite.material.texture = textures.find(e.texture);
        // Rows hold world x, y and z, and the columns are the quad's axes and centre, so one
        // matrix scales, turns and places the unit quad.
        sprite.transform.m = {x.x, y.x, z.x, centre.x, x.y, y.y, z.y, centre.y,
                              x.z, y.z, z.z, centre.z, 0,   0,   0,   1};
        sprite.visible = true;
    }
    // Meshes past the last used slot are hidden, so particles from earlier frames do not linger.
    for (size_t i = slot; i < sprites.size(); ++i)
        sprites[i]->visible = false;
}

} // namespace Game

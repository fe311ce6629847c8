/*
 * Checks that collectForwardDraws keeps only translucent items whose spheres survive culling and
 * orders them farthest first, with items that have no sphere at distance zero, and that
 * forwardPipelineFor picks a pipeline from the skinned and additive flags. SetUp poses one camera
 * at the origin, and order() turns the ForwardDraw list back into item pointers, so each test
 * compares the result against addresses inside its own vector.
 */
#include "Renderer/camera.h"
#include "Renderer/forward_pass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Renderer::DrawItem;
using Renderer::ForwardPipeline;

// By default the item is translucent, static and not additive; a negative radius marks an item
// with no bounding sphere, as several cases below rely on.
DrawItem item(float z, float radius, uint8_t translucent = 1, uint8_t skinned = 0, uint8_t additive = 0) {
    DrawItem d;
    d.sphereCentre = {0, 0, z};
    d.sphereRadius = radius;
    d.translucent = translucent;
    d.skinned = skinned;
    d.additive = additive;
    return d;
}

// A camera at (0, 0, 0) looking down -Z.
struct ForwardOrder : ::testing::Test {
    void SetUp() override {
        camera.setPerspective(1.5f, 60.0f, 0.1f, 100.0f);
        camera.setPose({0, 0, 0}, 0, 0, 0);
        // The camera's matrix is stored transposed, which is the GpuMatrix layout that
        // collectForwardDraws and Frustum take.
        viewProjection = camera.viewProjection.transposed().m;
    }
    std::vector<const DrawItem*> order(const std::vector<DrawItem>& items) {
        std::vector<Renderer::ForwardDraw> draws;
        // The eye position passed here matches the camera pose, so each distance is measured from
        // the origin: item 3 at z = -10 is 10 m away and item 0 at z = -3 is 3 m away.
        Renderer::collectForwardDraws(items, viewProjection, {0, 0, 0}, draws);
        std::vector<const DrawItem*> result;
        for (const auto& draw : draws)
            result.push_back(draw.item);
        return result;
    }
    Renderer::Camera camera;
    Renderer::GpuMatrix viewProjection{};
};

TEST_F(ForwardOrder, FarthestFirstSkinnedLastAndOnlyVisibleTranslucentItems) {
    const std::vector<DrawItem> items = {
        item(-3, 1),       // 0: 3 m
        item(-10, 1, 0),   // 1: opaque, never drawn here
        item(0, -1, 1, 1), // 2: skinned, distance 0
        item(-10, 1),      // 3: 10 m
        item(20, 1),       // 4: behind the camera, culled
        item(-50, -1),     // 5: no sphere, distance 0 wherever it is
    };
    // Six items go in and four come out: the opaque item and the one behind the camera are
    // dropped.
    const std::vector<const DrawItem*> drawn = order(items);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0], &items[3]);
    EXPECT_EQ(drawn[1], &items[0]);
    // Both zero-distance items tie, so the test accepts them in either order.
    EXPECT_TRUE((drawn[2] == &items[2] && drawn[3] == &items[5]) ||
                (drawn[2] == &items[5] && drawn[3] == &items[2]));
    // Opaque items give an empty list even when they are skinned and additive, so only the
    // translucent flag admits an item.
    EXPECT_TRUE(order({item(-5, 1, 0, 1, 1), item(-2, 1, 0)}).empty());
}

TEST(ForwardPipelineChoice, SkinnedWinsOverAdditive) {
    struct Case {
        uint8_t skinned, additive;
        ForwardPipeline expected;
    };
    for (const Case& c : {Case{0, 0, ForwardPipeline::StaticAlpha},
                          {0, 1, ForwardPipeline::StaticAdditive},
                          {1, 0, ForwardPipeline::SkinnedAlpha},
                          {1, 1, ForwardPipeline::SkinnedAlpha}})
        EXPECT_EQ(Renderer::forwardPipelineFor(item(0, 1, 1, c.skinned, c.additive)), c.expected)
            << int(c.skinned) << int(c.additive);
}

} // namespace

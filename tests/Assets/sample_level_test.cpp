#include "Assets/bsp_world.h"
#include "Assets/txd_reader.h"
#include "tests/support/sample_root.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

TEST(SampleLevel, TexturesAndWorldRead) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());
    std::string level = root.str() + "levels/" + TestSupport::sampleLevelName() + "/";

    auto textures = Assets::loadTxdForLevel(level + "pak/scene1pc.txd");
    ASSERT_TRUE(textures.has_value()) << textures.error().message;
    ASSERT_EQ(textures.value().size(), 2u);
    for (const auto& image : textures.value())
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height) * 4) << image.name;

    auto world = Assets::readBspWorld(level + "scene1.bsp");
    ASSERT_TRUE(world.has_value()) << world.error().message;
    EXPECT_EQ(world.value().sectors.size(), 4u);
    EXPECT_EQ(world.value().triangleCount, 8u);
    EXPECT_EQ(world.value().layoutMatches, 4u);
    EXPECT_EQ(world.value().materials, (std::vector<std::string>{"floor", "wall"}));
}

/*
 * Checks that the player model and animation paths come from the game root and the level by
 * default, and that explicit character and animation files replace them unchanged.
 */
#include "Game/Session/startup_options.h"

#include <gtest/gtest.h>

#include <string>

TEST(StartupOptions, PlayerModelAndAnimations) {
    Game::StartupOptions o;
    o.gameRoot = "/g/";
    o.level = std::string("L1");
    EXPECT_EQ(Game::playerModelPath(o),
              std::string("/g/levels/GLOBAL/CHARPAK/") + Game::playerModelFileName());
    EXPECT_EQ(Game::animationsPath(o), "/g/levels/L1/allanims.ifp");
    o.character = "c.dff";
    o.animations = "a.ifp";
    EXPECT_EQ(Game::playerModelPath(o), "c.dff");
    EXPECT_EQ(Game::animationsPath(o), "a.ifp");
}

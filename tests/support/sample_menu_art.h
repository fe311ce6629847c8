#pragma once

#include <filesystem>

namespace TestSupport {

// The menus' pictures: the page sets pictures/MENU/{main,scene,set,bonus,igame}_ep.txd, each with a
// "background" of its own colour (main 0,0,160; scene 0,60,0; set 0,90,90; bonus 90,0,90;
// igame 120,0,0), a "frame" (64 x 64 black with a one-texel green border) and an "lcd" (the sample
// glyph grid), main also the orange "logo" (255,128,0); pictures/LOAD/load_pc.txd with "loading" (the
// glyph grid) and "qvlogo" (white); and the level's levels/<level>/picload_pc.txd with "PICLOAD"
// (128,0,128). The scene set also holds "closed" (255,0,0) and the thumbnails "1" (0,0,255) and "2"
// (0,255,0).
void writeSampleMenuArt(const std::filesystem::path& root, const char* levelName);

} // namespace TestSupport

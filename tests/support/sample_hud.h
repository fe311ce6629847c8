#pragma once

#include "tests/support/rw_writer.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The HUD's pictures that the sample's front-end dictionary holds besides its own: the stance icons
// "mansneak" and "manrun", the radar's "radar", "mappos", "mapdir" and "maptri" (2 x 2, each its own
// colour), and the inventory HUD's white strap "invstrap", arrow "swap" and icons "fists", "glock",
// "knife" and "brick", which take their colours from the HUD.
std::vector<RwWriter::NativeTexture> sampleHudArt();
// Replaces "radar" by an 8 x 8 ring clear inside and adds the noise ring "mapnoiseent", the bars
// "hs_bar" and "hs_barfill" (8 x 8, the two left columns opaque), the action backdrop "mantri" and the
// action icons (white 2 x 2) (sample_hud_frame.cpp).
void addSampleHudFrameArt(std::vector<RwWriter::NativeTexture>& art);
// The sample level's greeting: its game-text key and text.
inline constexpr const char* kSampleHudHelloKey = "HUDHELLO"; // a game-text key holds at most 8 bytes
inline constexpr const char16_t* kSampleHudHelloText =
    u"~yellow~The yard~color~ walk into the green exit ahead to leave";
// The sample level's HUD start, lines of its OnCreate: the greeting typed out for 6 s, the sample goal,
// a two-minute timer counting down on screen and crate01 marked blue on the radar.
std::string sampleHudLines();
// A 2 x 2 opaque picture of one colour.
RwWriter::NativeTexture plain(const char* name, std::array<uint8_t, 3> rgb);

// An intro cut-scene: 160 x 120, 90 frames at 30 per second of one bright magenta picture, with one
// 22050 Hz sound track.
std::vector<uint8_t> sampleIntroMovie();
// A movie of that size and track showing one colour (luma, Cb, Cr) for `frames` frames.
std::vector<uint8_t> singleColourMovie(std::array<int, 3> yCbCr, int frames);
// That movie as the level's <level>.bik in its folder.
void writeSampleIntro(const std::filesystem::path& levelDir, const std::string& levelName);

} // namespace TestSupport

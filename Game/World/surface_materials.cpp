/*
 * Maps material names read from a binary file to one of 63 surface classes, and answers fixed
 * per-class questions from a compiled-in table. load fills the member map `types`, and find looks
 * names up in it. The static queries need no loaded state: they index kClasses by class and fall
 * back to defaults for any class of 63 or more. Stored keys and looked-up names are both
 * lower-cased, so matching ignores case.
 */
#include "Game/World/surface_materials.h"

#include "Assets/little_endian.h"
#include "Assets/read_file.h"
#include "Game/Script/value.h"

#include <cstring>

namespace Game {

namespace {

// Bounds the class count accepted from the file and every static query; kClasses is sized by it,
// so rows left out of its initializer would be zero-filled.
constexpr uint32_t kClassCount = 63;
// Every name takes a fixed 200-byte slot, ended by a NUL or filling the whole slot.
constexpr size_t kNameSlotBytes = 200;

// One row per class. firstFootstep and lastFootstep are handed back as a pair by footstepSounds,
// so rows keep both at -1 together to mean none.
struct SurfaceClass {
    int8_t shotDecal;
    float transmission;
    bool blocks;
    float impactScale;
    int16_t firstFootstep; // -1: no footsteps
    int16_t lastFootstep;
    const char* bulletFx;
    uint8_t bulletSound; // index into kBulletSounds
};

// Each row's bulletSound indexes this table, and index 0 also serves classes out of range; entries
// 0 and 4 share a name but differ in volume.
constexpr SurfaceMaterials::BulletSound kBulletSounds[] = {
    {"SFX_WEAPON_BULLET_RICOCHET_WOOD", 0.672f}, // 0: everything not listed below
    {"SFX_WEAPON_BULLET_IMPACT_METAL", 1.0f},    // 1
    {"SFX_WEAPON_BULLET_RICOCHET_METAL", 1.0f},  // 2
    {"SFX_WEAPON_BULLET_RICOCHET_STONE", 1.0f},  // 3
    {"SFX_WEAPON_BULLET_RICOCHET_WOOD", 1.0f},   // 4
};

// Effect names shared by pointer among rows of kClasses; a nullptr row has no bullet effect.
constexpr const char* WOOD = "FXBWOOD";
constexpr const char* STON = "FXBSTON";
constexpr const char* TMET2 = "FXBTMET2";
constexpr const char* TMET = "FXBTMET";
constexpr const char* TURF = "FXBTURF";
constexpr const char* PLAS = "FXBPLAS";
constexpr const char* PAPE = "FXBPAPE";
constexpr const char* MUD = "FXBMUD";
constexpr const char* CERM = "FXBCERM";
constexpr const char* P003 = "FXP003";

// clang-format off
constexpr SurfaceClass kClasses[kClassCount] = {
    // decal transm. blocks scale  footsteps   bullet fx  sound
    {  8, 0.75f, true,  0.9f,  79,  83, nullptr, 0}, // 0
    { 10, 0.5f,  true,  0.9f,  79,  83, STON,    3}, // 1
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 2
    { 12, 0.5f,  true,  1.0f, 104, 108, TMET,    1}, // 3
    {  8, 0.75f, false, 0.5f,  79,  83, PAPE,    0}, // 4
    { -1, 0.5f,  true,  0.6f,  89,  93, nullptr, 0}, // 5
    { 13, 0.5f,  true,  0.9f, 113, 116, CERM,    3}, // 6
    { 14, 0.5f,  true,  0.8f, 104, 108, TMET2,   1}, // 7
    { -1, 1.0f,  false, 0.5f,  26,  28, nullptr, 0}, // 8
    {  8, 1.0f,  false, 0.3f,  79,  83, nullptr, 0}, // 9
    { 12, 0.5f,  true,  0.9f, 104, 108, TMET,    1}, // 10
    { 12, 0.9f,  false, 0.9f, 104, 108, TMET2,   2}, // 11
    { -1, 0.9f,  false, 0.9f,  79,  83, nullptr, 0}, // 12
    { -1, 1.0f,  true,  1.0f,  79,  83, nullptr, 0}, // 13
    { -1, 0.9f,  true,  0.9f, 104, 108, TMET,    2}, // 14
    { -1, 0.1f,  true,  0.3f,  94,  98, nullptr, 0}, // 15
    { -1, 1.0f,  false, 1.0f,  -1,  -1, nullptr, 0}, // 16
    { 15, 0.9f,  true,  0.9f, 113, 116, nullptr, 0}, // 17
    { 13, 0.5f,  true,  0.9f, 113, 116, CERM,    3}, // 18
    { 16, 0.5f,  true,  0.6f,  79,  83, STON,    3}, // 19
    { 11, 0.5f,  true,  0.8f,  99, 103, WOOD,    4}, // 20
    { 17, 0.5f,  true,  1.0f, 104, 108, TMET,    2}, // 21
    {  8, 0.5f,  true,  0.4f, 109, 112, MUD,     0}, // 22
    {  8, 0.5f,  true,  0.2f, 109, 112, MUD,     0}, // 23
    { -1, 0.9f,  false, 0.0f,  84,  88, TURF,    0}, // 24
    { -1, 0.0f,  true,  0.0f,  94,  98, nullptr, 0}, // 25
    { 19, 0.5f,  true,  0.5f, 109, 112, nullptr, 0}, // 26
    {  8, 0.9f,  true,  0.6f,  79,  83, nullptr, 0}, // 27
    {  8, 1.0f,  true,  1.0f,  79,  83, nullptr, 0}, // 28
    { -1, 0.9f,  false, 0.8f,  79,  83, WOOD,    4}, // 29
    { 20, 1.0f,  false, 1.0f,  79,  83, STON,    0}, // 30
    {  8, 1.0f,  false, 1.0f,  79,  83, TMET2,   0}, // 31
    {  8, 1.0f,  false, 1.0f,  79,  83, nullptr, 0}, // 32
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 33
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 34
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 35
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 36
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 37
    { 11, 0.5f,  true,  0.75f, 99, 103, WOOD,    4}, // 38
    { 12, 0.5f,  true,  1.0f, 104, 108, TMET2,   1}, // 39
    { 12, 0.5f,  true,  1.0f, 104, 108, TMET2,   1}, // 40
    { -1, 0.9f,  false, 1.0f, 104, 108, TMET2,   1}, // 41
    { 17, 0.5f,  true,  1.0f, 104, 108, TMET,    2}, // 42
    { 12, 0.9f,  true,  1.0f, 104, 108, TMET2,   2}, // 43
    { 17, 0.5f,  true,  1.0f, 104, 108, TMET2,   2}, // 44
    { 21, 0.75f, true,  0.3f,  84,  88, nullptr, 0}, // 45
    { 22, 0.75f, true,  0.4f,  84,  88, nullptr, 0}, // 46
    { 23, 0.75f, true,  0.4f,  79,  83, PLAS,    0}, // 47
    { 24, 0.5f,  true,  0.6f,  79,  83, STON,    3}, // 48
    {  8, 0.9f,  true,  0.75f,104, 108, TMET2,   1}, // 49
    { -1, 1.0f,  false, 0.75f, 99, 103, nullptr, 4}, // 50
    { -1, 1.0f,  false, 0.85f,104, 108, nullptr, 2}, // 51
    { -1, 1.0f,  false, 0.9f,  79,  83, nullptr, 3}, // 52
    {  8, 0.75f, true,  0.6f, 230, 234, P003,    0}, // 53
    {  8, 0.75f, true,  0.3f,  84,  88, MUD,     0}, // 54
    {  8, 0.75f, true,  0.7f,  -1,  -1, PLAS,    0}, // 55
    { -1, 0.75f, true,  0.9f, 104, 104, TMET2,   0}, // 56
    {  8, 0.75f, true,  0.9f,  26,  28, TMET,    0}, // 57
    { -1, 0.75f, true,  0.3f,  -1,  -1, TURF,    0}, // 58
    { -1, 1.0f,  false, 0.5f, 109, 112, nullptr, 0}, // 59
    { 15, 0.9f,  true,  0.9f,  -1,  -1, nullptr, 0}, // 60
    { -1, 1.0f,  false, 0.9f,  26,  28, nullptr, 0}, // 61
    { -1, 1.0f,  false, 1.0f,  -1,  -1, nullptr, 0}, // 62
};
// clang-format on

using Assets::readI32;

} // namespace

// The layout is a 32-bit class count C (1 to 63), then C 32-bit name counts, then every name slot
// in class order. With C = 2 and counts 3 and 1, slots start at byte 12 and the file needs 12 + 4
// * 200 = 812 bytes. A name already in the map keeps its earlier class, because emplace does not
// overwrite.
bool SurfaceMaterials::load(const std::string& path) {
    Assets::ReadResult read = Assets::readFile(path);
    if (!read)
        return false;
    const std::vector<uint8_t>& bytes = read.value();
    const uint64_t size = bytes.size();
    if (size < 4)
        return false;
    // A negative count becomes a large unsigned value and is rejected by the upper bound.
    const uint32_t classCount = static_cast<uint32_t>(readI32(bytes.data()));
    if (classCount == 0 || classCount > kClassCount)
        return false;

    // Names start after the header word and all C count words.
    uint64_t cursor = 4 + 4 * uint64_t(classCount);
    for (uint32_t type = 0; type < classCount; ++type) {
        const uint64_t countAt = 4 + 4 * uint64_t(type);
        // A count whose bytes lie past the end reads as 0 instead of failing, and a negative count
        // runs the loop zero times.
        const int32_t nameCount = countAt + 4 <= size ? readI32(bytes.data() + countAt) : 0;
        for (int32_t n = 0; n < nameCount; ++n) {
            // A slot that runs past the end fails the load, with earlier names left in the map.
            if (cursor + kNameSlotBytes > size)
                return false;
            const uint8_t* slot = bytes.data() + cursor;
            // Without a NUL, all 200 bytes form the name.
            const void* nul = std::memchr(slot, 0, kNameSlotBytes);
            const size_t length =
                nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - slot) : kNameSlotBytes;
            // The class fits in uint8_t because type stays below 63.
            types.emplace(Script::toLower(std::string(reinterpret_cast<const char*>(slot), length)),
                          static_cast<uint8_t>(type));
            cursor += kNameSlotBytes;
        }
    }
    return true;
}

// A missing name gives class 0, the same answer as a name filed under class 0.
uint8_t SurfaceMaterials::find(const std::string& name) const {
    auto found = types.find(Script::toLower(name));
    return found != types.end() ? found->second : 0;
}

// Each query checks type < kClassCount before indexing; type 63, for example, gets -1 here.
int32_t SurfaceMaterials::shotFxIndex(uint8_t type) {
    return type < kClassCount ? kClasses[type].shotDecal : -1;
}

float SurfaceMaterials::transmission(uint8_t type) {
    return type < kClassCount ? kClasses[type].transmission : 1.0f;
}

bool SurfaceMaterials::blocksSegment(uint8_t type) {
    return type < kClassCount && kClasses[type].blocks;
}

float SurfaceMaterials::impactFxScale(uint8_t type) {
    return type < kClassCount ? kClasses[type].impactScale : 1.0f;
}

// Within the table a class may answer (-1, -1); only out-of-range classes get (79, 83).
std::pair<int32_t, int32_t> SurfaceMaterials::footstepSounds(uint8_t type) {
    if (type >= kClassCount)
        return {79, 83};
    return {kClasses[type].firstFootstep, kClasses[type].lastFootstep};
}

// Out-of-range classes use kBulletSounds[0].
SurfaceMaterials::BulletSound SurfaceMaterials::bulletImpactSfx(uint8_t type) {
    return kBulletSounds[type < kClassCount ? kClasses[type].bulletSound : 0];
}

// Callers must handle null, which many rows hold.
const char* SurfaceMaterials::bulletImpactFx(uint8_t type) {
    return type < kClassCount ? kClasses[type].bulletFx : nullptr;
}

} // namespace Game

// The icon and the pick-up text key of every item type number the base game knows.
#include "Game/FrontEnd/inventory_hud.h"

namespace Game {

namespace {

// One row per item type number; itemArt returns the first row whose type matches.
struct ItemRow {
    int32_t type;
    const char* icon; // null: the HUD art has none
    const char* textKey;
};

// Every row has a text key, so only an unknown type or a key missing from the game texts stops a
// pick-up message, and the row for 16 is never used for one because pickupText skips fists.
// Several types share a picture or a key: 48 and 93 use sniper, 88 and 108 chainsaw with CHAINSW,
// 70 and 83 KEY.
constexpr ItemRow kItems[] = {
    {2, nullptr, "GASTANK"},     {8, nullptr, "PAINKIL"},        {9, nullptr, "PAINKIL"},
    {16, "fists", "FISTS"},      {18, "knife", "KNIFE"},         {19, "shard", "G_SHARD"},
    {22, "bottle", "BOTTLE"},    {24, "cleaver", "MEAT_C"},      {26, "crowbar", "CROWBAR"},
    {27, "sickle", "SICKLE"},    {28, "nightstick", "NITSTIK"},  {30, "axe", "AXE"},
    {31, "icepick", "ICE_PIK"},  {32, "machete", "MACHETE"},     {33, "smallbat", "BLAKJAK"},
    {34, "baseball", "MBASBAT"}, {35, "wbaseball", "WBASBAT"},   {38, "batblades", "BAT_SPI"},
    {39, "revolver", "REVLVR"},  {40, "glock", "GLOCK"},         {43, "uzi", "UZI"},
    {44, "shotgun", "SHOTGUN"},  {45, "shotgunlamp", "SHO_TOR"}, {46, "desert", "D_EAGLE"},
    {47, "coltcom", "COLT_C"},   {48, "sniper", "SNI_RIF"},      {49, "tranqrifle", "TRANQ_R"},
    {50, "sawnoff", "SAWNOFF"},  {56, "brick", "BRICK"},         {58, "bag", "PLA_BAG"},
    {70, nullptr, "KEY"},        {81, nullptr, "DOLL"},          {83, nullptr, "KEY"},
    {88, "chainsaw", "CHAINSW"}, {89, "nailgun", "NAILGUN"},     {90, "wire", "WIRE"},
    {91, "can", "CAN"},          {92, "woodspike", "SPIKE"},     {93, "sniper", "SSNIRIF"},
    {94, "shardpig", "PIG_SHA"}, {95, "wirepig", "PIG_WIR"},     {96, "woodspike", "SPIKE"},
    {97, "hammer", "HAMMER"},    {98, nullptr, "DOLL_1"},        {99, nullptr, "DOLL_2"},
    {100, nullptr, "DOLL_3"},    {101, "head", "HEAD"},          {102, nullptr, "NAILS"},
    {103, nullptr, "SHELLS"},    {104, nullptr, "HB_BUL"},       {105, nullptr, "A_CLIP"},
    {106, nullptr, "TDARTS"},    {107, nullptr, "RIFLE_A"},      {108, "chainsaw", "CHAINSW"},
    {109, nullptr, "DVTAPE"},    {110, nullptr, "HANDCAM"},
};

} // namespace

// A linear scan; a type with no row gets both fields null, so it has neither an icon nor a
// message.
InventoryHud::ItemArt InventoryHud::itemArt(int32_t type) {
    for (const ItemRow& row : kItems)
        if (row.type == type)
            return {row.icon, row.textKey};
    return {};
}

} // namespace Game

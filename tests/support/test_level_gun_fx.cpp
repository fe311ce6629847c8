#include "tests/support/rw_writer.h"
#include "tests/support/test_level.h"

namespace TestSupport {

using namespace RwWriter;

// The gun effects' dictionary: "fx_streak" and "fx_fire1", one pixel each.
void addGunFxFiles(TestLevelFiles& files) {
    NativeTexture streak;
    streak.name = "fx_streak";
    streak.levels = {Bytes{255, 255, 200, 255}};
    NativeTexture fire = streak;
    fire.name = "fx_fire1";
    files.rootFiles["levels/GLOBAL/SFX/sfx_pc.txd"] = texDictionary({streak, fire}, 1);
}

} // namespace TestSupport

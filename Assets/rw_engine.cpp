/*
 * Starts the RenderWare layer once per process and configures textures and plugins.
 */
#include "Assets/rw_engine.h"

#include "Rw/engine.h"

#include <mutex>

namespace Assets {

void startRwEngine() {
    // The chain stops at the first failing step, so settings and plugins are skipped.
    if (!Rw::engineInit() || !Rw::engineOpen() || !Rw::engineStart())
        return;
    Rw::setLoadTexturesByName(false);
    Rw::setDummyTextures(true);
    Rw::registerSkinPlugin();
    Rw::registerHAnimPlugin();
}

bool ensureRwEngine() {
    static std::once_flag once;
    // Concurrent first callers wait until the single start has finished.
    std::call_once(once, startRwEngine);
    return Rw::engineState() == Rw::EngineState::Started;
}

} // namespace Assets

/*
 * Holds process-wide engine settings in one static Engine built on first use, read and written
 * through free functions. The lifecycle runs Dead, Initialised, Opened, Started, one step per
 * call. A call made in the wrong state returns false and changes nothing. Texture options, plugin
 * flags and the current dictionary are plain stores and loads that any state allows, and plugin
 * flags once set are not cleared here.
 */
#include "Rw/engine.h"

#include "Rw/tex_dictionary.h"

namespace Rw {

namespace {

struct Engine {
    EngineState state = EngineState::Dead;
    int startCount = 0;
    bool failStart = false;
    bool loadTexturesByName = true;
    bool dummyTextures = false;
    bool skinPlugin = false;
    bool hAnimPlugin = false;
    std::shared_ptr<const TexDictionary> currentDictionary;
};

Engine& engine() {
    static Engine instance;
    return instance;
}

bool advance(EngineState from, EngineState to) {
    if (engine().state != from)
        return false;
    engine().state = to;
    return true;
}

} // namespace

bool engineInit() {
    return advance(EngineState::Dead, EngineState::Initialised);
}
bool engineOpen() {
    return advance(EngineState::Initialised, EngineState::Opened);
}
bool engineStart() {
    // failStart is tested first, so a forced failure leaves the state at Opened and the count
    // unchanged.
    if (engine().failStart || !advance(EngineState::Opened, EngineState::Started))
        return false;
    ++engine().startCount;
    return true;
}
EngineState engineState() {
    return engine().state;
}
int engineStartCount() {
    return engine().startCount;
}

void setLoadTexturesByName(bool on) {
    engine().loadTexturesByName = on;
}
void setDummyTextures(bool on) {
    engine().dummyTextures = on;
}
bool loadTexturesByName() {
    return engine().loadTexturesByName;
}
bool dummyTextures() {
    return engine().dummyTextures;
}
void registerSkinPlugin() {
    engine().skinPlugin = true;
}
void registerHAnimPlugin() {
    engine().hAnimPlugin = true;
}
bool skinPluginRegistered() {
    return engine().skinPlugin;
}
bool hAnimPluginRegistered() {
    return engine().hAnimPlugin;
}

void setCurrentTexDictionary(std::shared_ptr<const TexDictionary> dictionary) {
    engine().currentDictionary = std::move(dictionary);
}
std::shared_ptr<const TexDictionary> currentTexDictionary() {
    return engine().currentDictionary;
}

void failEngineStartForTesting() {
    engine().failStart = true;
}

} // namespace Rw

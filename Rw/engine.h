#pragma once

#include <memory>

namespace Rw {

struct TexDictionary;

// The library's process-wide state. Readers need it started; it is never stopped.
enum class EngineState { Dead, Initialised, Opened, Started };

// Each step moves the engine one state on and fails from any other state.
bool engineInit();
bool engineOpen();
bool engineStart();
EngineState engineState();
// How many times engineStart has succeeded in this process.
int engineStartCount();

// Reading switches: looking up texture image files by name and giving unresolved texture names a
// named placeholder. Plugins: skin (0x116) and hierarchical animation (0x11E) data are read only once
// registered.
void setLoadTexturesByName(bool on);
void setDummyTextures(bool on);
bool loadTexturesByName();
bool dummyTextures();
void registerSkinPlugin();
void registerHAnimPlugin();
bool skinPluginRegistered();
bool hAnimPluginRegistered();

// The current texture dictionary. Setting one releases the one it replaces (unless someone else still
// holds it).
void setCurrentTexDictionary(std::shared_ptr<const TexDictionary> dictionary);
std::shared_ptr<const TexDictionary> currentTexDictionary();

// Makes every later engineStart in this process fail (tests of the not-started paths).
void failEngineStartForTesting();

} // namespace Rw

#include "Audio/audio_engine.h"

namespace Audio {

Engine::Status AudioEngine::init() { return Engine::Status::OK; }

} // namespace Audio

#include "Engine/status.h"

namespace Engine {

const Status Status::OK{0, ""};

} // namespace Engine

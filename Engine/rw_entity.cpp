/*
 * Gives each Entity its kind and the next id from a shared counter.
 */
#include "Engine/rw_entity.h"

#include <atomic>

namespace Engine::Rw {

namespace {
std::atomic<uint32_t> nextId{1};
}

Entity::Entity(uint32_t kind) : kindValue(kind), id(nextId.fetch_add(1)) {}

} // namespace Engine::Rw

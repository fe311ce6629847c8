// Placed props that play animations: the runtime's requests turn a prop's static meshes into an
// animated character from the level's model file, placed where the request says.
#include "Engine/paths.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <iostream>

namespace Game {

void GameSession::updatePropAnimations(float dt) {
    if (!runtime || !runtime->levelWorld)
        return;
    LevelWorld& world = *runtime->levelWorld;
    // Moving out and then clearing leaves the runtime's list empty, since a moved-from vector's
    // contents are not guaranteed.
    std::vector<LevelRuntime::ObjectAnimation> requests = std::move(runtime->objectAnimations);
    runtime->objectAnimations.clear();
    for (const LevelRuntime::ObjectAnimation& request : requests) {
        if (!request.instance)
            continue;
        const Assets::InstRecord& prop = *request.instance;
        // operator[] inserts an empty slot, which is erased again when the load fails, so a later
        // request tries the load again.
        std::unique_ptr<Character>& character = propCharacters[prop.id];
        if (!character) {
            auto made = std::make_unique<Character>();
            bool loaded = false;
            // Without the runtime's model library no prop can be made.
            if (DffLibrary* library = runtime->modelLibrary.get()) {
                Character::LoadOptions load;
                load.modelPath = Engine::nativePath(levelFolder + "pak/modelspc.dff");
                load.library = library;
                load.clumpName = prop.typeName;
                load.textures = &world.textures;
                loaded = made->load(load, scene);
            }
            if (!loaded) {
                std::cerr << "session: prop " << prop.typeName << " has no model to animate\n";
                destroyWeaponModel(std::move(made));
                propCharacters.erase(prop.id);
                continue;
            }
            // The static meshes are hidden only once the character has loaded, so a prop that
            // cannot animate stays drawn.
            if (animations)
                made->addAnimations(animations);
            made->preferredBlock = "EntityAnims";
            for (Renderer::Mesh* mesh : world.atomicsOfInstance(prop))
                mesh->visible = false;
            character = std::move(made);
        }
        // Rotation comes from the placed instance and position from the request; every request
        // places the prop again.
        const auto& q = prop.rotation;
        Math::Matrix4 placed = matrixFromBaseQuaternion(q[0], q[1], q[2], q[3]);
        placed.at(0, 3) = request.position.x;
        placed.at(1, 3) = request.position.y;
        placed.at(2, 3) = request.position.z;
        character->world = placed;
        if (character->playAnimation(request.animation, request.loop, 1.0f))
            std::cerr << "session: prop " << prop.typeName << " plays " << request.animation
                      << (request.loop ? " (loop)" : "") << " at (" << request.position.x << ", "
                      << request.position.y << ", " << request.position.z << ")\n";
        else
            std::cerr << "session: prop " << prop.typeName << " cannot play " << request.animation << "\n";
    }
    // Every prop character updates each frame, with or without new requests, and is hidden while
    // the runtime hides its instance.
    for (auto& [id, character] : propCharacters) {
        character->setVisible(!runtime->hiddenInstances.contains(id));
        character->update(dt);
    }
}

} // namespace Game

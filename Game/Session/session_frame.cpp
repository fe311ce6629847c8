// One frame of play: input, the player's actions and move, the level runtime, the character, the camera
// and everything the player hears, in a fixed order. The action, effect and sound steps of later parts
// join in their places as they arrive.
#include "Audio/audio_engine.h"
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Game/Session/player_snapshot_rules.h"
#include "Math/angles.h"
#include "Math/distance.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"

#include <cmath>
#include <iostream>
#include <numbers>

namespace Game {

namespace {

// Turn-in-place triggers above this yaw rate and holds for kTurnInPlaceTime after the last
// qualifying frame.
constexpr float kTurnInPlaceRate = 0.34906584f; // 20 degrees per second
constexpr float kTurnInPlaceTime = 0.25f;

} // namespace

void GameSession::update(float dt) {
    // Sun shadows are drawn only above shadow detail 1.
    scene.sunShadows = options.optionsBlock[OptionWord::ShadowDetail] > 1; // 1
    PlayerInput input = readPlayerInput(dt);                               // 2
    // Outside level mode, no player action runs and the character is held at the origin facing π.
    if (!levelMode) {                                                      // 3
        controls.clearMouse();
        player.setTransform({0.0f, 0.0f, 0.0f}, std::numbers::pi_v<float>);
    } else {
        controls.clearMouse(); // 4
        updateExecution(dt);
        // Recoil recovers and the fired flag resets before the actions run, so firedThisFrame
        // reports only a shot taken this frame.
        actions.recoil.recover(dt);
        actions.firedThisFrame = false;
        runInputHooks(dt, input); // 5
        takeThePlayer(dt, input); // 6
        // Stored after the action steps, so lastInput holds whatever they cleared or capped.
        lastInput = input;
        if (!testCamera) // 7
            moveBody(dt, input);
        updateTurning(dt);                                                                            // 8
        placeCharacter();                                                                             // 9
        // Locomotion clips run only when no action, death, cover, knock-down, peek, ladder or jump
        // state 1 owns the body. Otherwise the phase is set to −1.
        if (actionTimer <= 0.0f && !actions.attack.active && deathTimer < 0.0f && !actions.inCover && // 10
            actions.knockDownState == 0 && !actions.peeking && actions.ladderState == 0 &&
            actions.jumpState != 1) {
            updateLocomotion(input);
            updateLocomotionPhase(dt);
        } else {
            locomotionPhase = -1.0f;
        }
        if (runtime && !videoPlaying()) // 11
            updateWithRuntime(dt, input);
        else if (!runtime) // 12
            player.setTransform({0.0f, 0.0f, 0.0f}, std::numbers::pi_v<float>);
    }
    finishCharacter(dt);  // 13
    updateFieldOfView();  // 14
    runFocusHook();       // 15
    updateCameraPose(dt); // 16
    clock += dt;          // 17
    if (levelMode && runtime) {
        takeSavePointCheckpoint();                       // 18
        if (!videoPlaying() && levelCompleteFade < 0.0f) // 19
            levelTimeMs += std::lround(1000.0 * dt);
    }
    updateLevelComplete(dt); // 20
    if (levelMode && runtime) {
        updateListener();           // 21
        updateRuntimeAftermath(dt); // 22
    }
    updateSubtitles(dt);                  // 23
    runRunHook(dt);                       // 24
    cutscene.update(dt, renderer, audio); // 25
}

// The use test hook runs first. After that an execution, then the first of carried body, gas can,
// ladder and wall cover to claim the frame, then melee, each end the firearm pose and skip
// everything after. Execution and melee also wipe the input.
void GameSession::takeThePlayer(float dt, PlayerInput& input) {
    const auto clearInput = [&input] { input = PlayerInput{}; };
    runUseHook(dt);
    if (actions.executing) {
        clearInput();
        endFirearmPose();
        return;
    }
    // The carried body, the gas can, the ladder and wall cover take the frame first; then melee, and
    // otherwise combat, peeking and jumps.
    if (updateCarriedBody(dt, input) || updateGasCan(dt, input) || updateLadder(dt, input) ||
        updateWallCover(dt, input)) {
        endFirearmPose();
        return;
    }
    if (updateMelee(dt)) {
        clearInput();
        endFirearmPose();
        return;
    }
    updateCombat(dt, input);
    updatePeek(input);
    updateJumpFall(dt, input);
    // The use context is logged only when it changes, not every frame.
    if (options.aiLog) {
        const int32_t context = useContext();
        if (context != loggedUseContext) {
            loggedUseContext = context;
            std::cerr << "session: use context " << context << "\n";
        }
    }
}

// On a ladder only the vertical move is kept. Otherwise the physics body is set to the new
// position and velocity and swept from the old position; the sweep decides grounded and the final
// position.
void GameSession::moveBody(float dt, const PlayerInput& input) {
    const bool onLadder = actions.ladderState != 0;
    const Math::Vector3 before = motion.position;
    motion.step(dt, input, grounded || onLadder);
    if (onLadder) {
        motion.position.x = before.x;
        motion.position.z = before.z;
    } else if (collision.playerBody) {
        PhysicsBody& body = *collision.playerBody;
        body.position = body.shape.centre = motion.position;
        body.velocity = motion.velocity;
        grounded = collision.sweepBody(body, before);
        motion.position = body.position;
    }
}

// Rates are in radians per second; yaw is wrapped so crossing ±π does not read as a full turn.
// With dt = 0 the rates and timer keep their values, but the previous angles are still updated.
void GameSession::updateTurning(float dt) {
    if (dt > 0.0f) {
        const float yawChange = std::remainder(motion.yaw - previousYaw, Math::kTwoPi);
        turnRates = {yawChange / dt, (motion.pitch - previousPitch) / dt};
        if (std::fabs(turnRates[0]) > kTurnInPlaceRate && std::fabs(turnRates[1]) < kTurnInPlaceRate)
            turnInPlaceTimer = kTurnInPlaceTime;
        else
            turnInPlaceTimer = std::max(0.0f, turnInPlaceTimer - dt);
    }
    previousYaw = motion.yaw;
    previousPitch = motion.pitch;
}

// On a ladder in use the character sits at the ladder attach point. In cover the feet are moved
// back along the wall direction by the cover offset.
void GameSession::placeCharacter() {
    if (actions.ladderState != 0 && actions.ladderInUse) {
        player.setTransform(actions.ladderAttach, facingYaw());
        return;
    }
    Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    if (actions.inCover)
        feet -= wallDirection * actions.coverOffset;
    player.setTransform(feet, facingYaw());
}

void GameSession::updateWithRuntime(float dt, const PlayerInput& input) {
    LevelRuntime& level = *runtime;
    if (actions.firedThisFrame) // 11.1
        lastShotTime = clock;
    const PlayerSnapshot snapshot = playerSnapshot();
    // The level gets the camera's right and up axes from the first two rows of the view matrix.
    if (camera) { // 11.2
        level.cameraPosition = camera->position;
        const Math::Matrix4& view = camera->view;
        level.cameraRight = {view.at(0, 0), view.at(0, 1), view.at(0, 2)};
        level.cameraUp = {view.at(1, 0), view.at(1, 1), view.at(1, 2)};
    }
    level.update(dt, snapshot); // 11.3
    updateCoronas();            // 11.4
    updateCrane(dt, input);     // 11.5: the frame's look x turns it (taken before the deltas were cleared)
    // The list is moved out and cleared before bursting heads, so new entries can collect for the
    // next frame.
    const std::vector<Hunter*> bursts = std::move(level.mutilatedHunters); // 11.6
    level.mutilatedHunters.clear();
    for (Hunter* hunter : bursts)
        burstHead(*hunter, false);
    // 11.7
    const float speed = Math::horizontalLength(motion.velocity);
    const bool moving = speed > kStandingSpeed;
    // Stamina drains for sprint only when moving faster than standing speed, not crouched and not
    // executing. The gait passed is 0 standing, 1 crouched, 2 upright.
    stamina.update(dt, input.sprint && moving && !motion.crouched && !actions.executing,
                   !moving ? 0 : (motion.crouched ? 1 : 2));
    // 11.8
    playerLoudness = std::max(snapshot.fireSound ? level.aiSoundLoudness(snapshot.fireSound) : 0.0f,
                              snapshot.movementNoise ? level.aiSoundLoudness(snapshot.movementNoise) : 0.0f);
    // Noises are turned into radar blips once and cleared, so none is counted twice.
    for (const RadarNoise& noise : level.radarNoises) // 11.9
        radar.addBlip(noise.position, noise.loudness);
    level.radarNoises.clear();
    radar.updateBlips(dt, motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f},
                      playerLoudness);
    if (renderState.inventoryShown) // 11.10: only after a frame that drew the inventory HUD
        inventoryHud.tick(dt);
    // 11.11
    motion.position += level.pendingPlayerOffset;
    level.pendingPlayerOffset = {};
    if (const auto teleport = level.takePlayerTeleport(); teleport.pending)
        motion.place(teleport.value + Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f}, motion.yaw,
                     motion.pitch);
    if (const auto heading = level.takePlayerHeading(); heading.pending && !options.hasPlayerAt)
        motion.place(motion.position, heading.value, motion.pitch);
}

void GameSession::finishCharacter(float dt) {
    if (!levelMode) {
        animator.update();
    } else {
        const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
        // The floor colour is sampled from 0.5 above the feet. Only colours with every channel at
        // most 1 are taken.
        const CollisionWorld::FloorColour floor =
            collision.floorBelow(feet + Math::Vector3{0.0f, 0.5f, 0.0f});
        const Math::Vector3& c = floor.colour;
        if (floor.found && c.x <= 1.0f && c.y <= 1.0f && c.z <= 1.0f) {
            const std::array<float, 3> sample{c.x, c.y, c.z};
            // The first sample is taken as is. Later ones ease in with k = 1 − 0.875^(30·dt), e.g.
            // 0.125 at dt = 1/30, the same per second at any frame rate. Channels within 0.001 are
            // left alone.
            if (!characterTintStarted) {
                characterTint = sample;
                characterTintStarted = true;
            } else {
                const float k = 1.0f - std::pow(0.875f, 30.0f * dt);
                for (size_t i = 0; i < 3; ++i)
                    if (std::fabs(sample[i] - characterTint[i]) > 0.001f)
                        characterTint[i] += (sample[i] - characterTint[i]) * k;
            }
        }
        // Floors keep the character from going black; blue keeps a higher floor.
        characterTint[0] = std::max(characterTint[0], 0.08f);
        characterTint[1] = std::max(characterTint[1], 0.08f);
        characterTint[2] = std::max(characterTint[2], 0.12f);
        player.setTint({characterTint[0], characterTint[1], characterTint[2], 1.0f});
    }
    player.update(dt);
}

void GameSession::updateListener() {
    if (!camera)
        return;
    // The test camera hears along its own yaw; otherwise the listener faces the player's yaw from
    // the camera position.
    const float yaw = testCamera ? camera->yaw : motion.yaw;
    const Math::Vector3 forward = Math::forwardFromYaw(yaw);
    audio.setListener(camera->position, forward, {0.0f, 1.0f, 0.0f});
    updateAcousticProbe(forward);
}

void GameSession::updateRuntimeAftermath(float dt) {
    LevelRuntime& level = *runtime;
    updateGunfire(dt); // 22.1
    updatePlayerSounds();
    playQueuedSounds();         // 22.2
    updateMusic(dt);            // 22.3
    if (level.pendingWeather) { // 22.4
        applyWeatherFog(*level.pendingWeather);
        level.pendingWeather.reset();
    }
    level.subtitlesOn = options.optionsBlock[OptionWord::Subtitles] != 0; // 22.5
    playFrontEndStream();                                                 // 22.6
    silenceSlots();                                                       // 22.7
    reportDirectorStats(dt); // 22.8 (pick-ups and blood pools join here)
    updateDirector(dt);
    updatePickups();
    updateBloodPools(dt);
    // The push-away request lasts only for the frame it was set in.
    level.pushAway.pending = false;
}

} // namespace Game

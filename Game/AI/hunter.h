#pragma once

#include "Game/AI/hunter_world.h"
#include "Game/Characters/hunter_body.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Game {

struct AiBehaviour;
struct AiEntity;
struct AiGoalDefinition;
struct AiIdleAction;
struct EntityType;
struct Firearm;
struct HitResult;
struct HunterType;
struct MeleeProfile;
struct MeleeWeapon;

enum class HunterState : int32_t {
    Active = 0,
    Attacking = 1,
    Hurt = 2,
    Stunned = 3,
    Lying = 4,
    Held = 5,
    BeingExecuted = 6,
    Dead = 7,
};

enum class AlertMode : int32_t {
    NotOnAlert = 0,
    Hunt = 1,
    Investigate = 2,
    Chase = 3,
    Combat = 4,
};

// Where a buddy hunter is in keeping with its buddy; the log prints the names of buddyStateName.
enum class BuddyState : uint8_t {
    None = 0,
    Follow = 1,
    SneakTo = 2,
    SneakOn = 3,
    Hold = 4,
    Wait = 5,
    WaitTo = 6,
    WaitOn = 7, // never entered; behaves as WaitTo
    Fight = 8,
    Shoot = 9,
    Hurt = 10,
};

// "none", "follow", "sneak-to", ... as the buddy trace prints them.
const char* buddyStateName(BuddyState state);

// How a blow lands; chooses the reaction and the death clip.
enum class MeleeHitType : int32_t {
    Quick = 0,
    Hard = 1,
    Kick = 2,
    Stomp = 3,
    WhileHeld = 4,
    Obstruct = 5,
};

// A cover node a hunter used lately, which hiding-spot searches skip until the given world time.
struct UsedHideNode {
    int32_t node = -1;
    float barredUntil = 0.0f;
};

// One AI enemy of a level. The level runtime owns every hunter for the whole level (never deleting
// one while the level runs, so the raw pointers between hunters and into the type data stay valid)
// and calls update once per frame in spawn order.
class Hunter {
public:
    Hunter(std::string name, std::unique_ptr<HunterBody> body, const Math::Vector3& feet, float heading,
           const HunterType& type, float initialHealth, char bodySize, HunterBodySize size);

    void update(float dt, const HunterWorld& world);
    // Integrates the velocity with gravity and collision, starts falls, picks the locomotion clip and
    // places the body: the end of every update.
    void move(float dt, const HunterWorld& world);

    // Movement and animation.
    void playClip(const std::string& clip);
    void playLoop(const std::string& clip, float speed, bool loop);
    std::string walkClipName() const;
    float walkSpeed() const;
    float runSpeed() const;
    float turnToward(const Math::Vector3& direction, float dt);
    void stopAndFace(const Math::Vector3& point, float dt);
    bool moveToward(const Math::Vector3& point, float speed, float radius, float dt);
    void stopMoving();
    void lookAround(float dt);
    void planRoute(const Math::Vector3& goal, const HunterWorld& world);
    bool followRoute(float speed, float dt);
    bool travelTo(const Math::Vector3& goal, float radius, float speed, float dt, const HunterWorld& world);
    int32_t nextNodeToward(const Math::Vector3& target, const HunterWorld& world) const;
    bool nodeHiddenFromPlayer(int32_t node, const HunterWorld& world) const;

    Math::Vector3 feet() const { return {position.x, position.y - groundOffset, position.z}; }
    // True while the be-buddy goal has this hunter follow the player (its own follow state).
    bool followsPlayer() const { return buddyAnnounced == 1; }

    Math::Vector3 eye() const; // 1.65 m above the feet

    // Perception, alerts and speech.
    AlertMode updatePerception(float dt, const HunterWorld& world);
    void updateTaunts(float dt, const HunterWorld& world);
    void onAlertModeChanged(AlertMode old, const HunterWorld& world);
    void say(const std::string& line, const HunterWorld& world);
    void sayContext(int32_t context, const HunterWorld& world);
    void alertTo(const Math::Vector3& point, const AiBehaviour& tuning);
    int32_t canSeeBody(const Math::Vector3& body, float light, const HunterWorld& world) const;

    // Damage, death and what the player does to the body.
    void takeMeleeHit(float damage, const Math::Vector3& source, const HunterWorld& world, MeleeHitType type,
                      const std::string& weapon);
    void takeFirearmHit(float damage, const Math::Vector3& source, const HitResult& hit,
                        const HunterWorld& world);
    void hitHunter(Hunter& target, float damage, MeleeHitType type, const HunterWorld& world);
    void knockDown(bool front, const std::string& weapon, const HunterWorld& world);
    void updateLying(float dt, const HunterWorld& world);
    void updateFall(float dt, const HunterWorld& world);
    void kill(const HunterWorld& world);
    void dieWhileHeld(const std::string& clip, const HunterWorld& world);
    void beginExecution(const Math::Vector3& feetPosition, float newHeading, const std::string& clip,
                        const HunterWorld& world);
    void finishExecution(const std::string& clip, const HunterWorld& world);
    void beginGrab(const std::string& clip, const Math::Vector3& feetPosition, float newHeading);
    void endGrab();
    void poseAsCarriedBody(const std::string& clip, const Math::Matrix4& transform,
                           const Math::Vector3& feetPosition, bool loop);
    void placeBody(const std::string& clip, const Math::Vector3& feetPosition, float newHeading, bool loop);
    bool isAnimForward() const;
    void checkCallForHelp(bool mayShout, const HunterWorld& world);
    void endBlock();
    // base + "Fwd"/"Bkw", then "_" + weapon, "_Fist" or nothing: the first the body has.
    std::string directionalClip(const std::string& base, bool forward, const std::string& weapon) const;

    // Search of dark places, investigation of noises and bodies, and the chase.
    void updateSearch(float dt, const HunterWorld& world);
    void planSearch(const HunterWorld& world);
    void updateInvestigation(float dt, const HunterWorld& world);
    void updateChase(float dt, const HunterWorld& world);
    // Starts the investigation of a body (kind 0), a head (1), a look toward the spot (2) or a body to
    // walk up to and call out over (3).
    void noticeBody(const Math::Vector3& position, bool callOut, const HunterWorld& world, int32_t kind);

    // Hiding in a dark spot the player cannot see, and keeping a distance ring from him.
    void hideInCover(float dt, const HunterWorld& world);
    int32_t findHidingSpot(const HunterWorld& world);
    bool playerInFront(const HunterWorld& world) const;
    void evade(float dt, const HunterWorld& world);
    void pickEvadeNode(const HunterWorld& world);

    // Melee blows against the player or a foe, and leaving the aim and the gun combat.
    void updateSwing(float dt, const HunterWorld& world);
    bool fightFoe(float dt, const HunterWorld& world);
    void updateMeleeCombat(float dt, const HunterWorld& world);
    void stopAiming();
    void leaveGunCombat();

    // What an unalerted hunter does: its scripted aim, its squad leader, its subpack's goal, its idle
    // actions (timed stands, wandering, patrols) or the way home; and the territory an alerted one keeps.
    void updateGoal(float dt, const HunterWorld& world);
    // True when the goal acted this frame.
    bool executeGoal(const AiGoalDefinition& goal, float dt, const HunterWorld& world);
    // True when the territory rule acted this frame.
    bool holdTerritory(float dt, const HunterWorld& world);
    // The be-buddy goal: follow, wait, sneak and fight beside the buddy. False when the buddy is unknown.
    bool updateBuddy(const AiGoalDefinition& goal, float dt, const HunterWorld& world);

    // Hand-to-hand fighting against the player or a foe, and where the hunter stands between blows.
    const MeleeWeapon& meleeRecord(const HunterWorld& world) const; // the held weapon, else fists
    float angleTo(const Math::Vector3& offset) const; // degrees from the facing; 0 when on top of it
    void decideMelee(const HunterWorld& world, const MeleeWeapon& weapon, float distance, float angle);
    bool continueCombo(const HunterWorld& world, const MeleeWeapon& weapon, float distance, float angle);
    void startSwing(const HunterWorld& world);
    void endMeleeAttack(const HunterWorld& world);
    void startBlock(const MeleeProfile& profile, const MeleeWeapon& weapon, const HunterWorld& world);
    void stomp(const HunterWorld& world);
    void swingBlind(float dt, const HunterWorld& world);
    void celebrate(const HunterWorld& world);
    bool meleeTactics(float dt, const HunterWorld& world, float distance, const Math::Vector3& offset);
    void chooseStance(const HunterWorld& world, float distance);
    bool playerAimsAtMe(const HunterWorld& world) const;

    // Firearm combat: the gun states, aiming and firing, cover, peeking and the squad the gunmen of a
    // subpack form on the shared board.
    bool updateGunCombat(float dt, const HunterWorld& world);
    void updateGunStates(float dt, const HunterWorld& world, float distance);
    // Without `announce` the state is set directly: no callout claim and no trace.
    void setGunState(int32_t newState, float duration, const HunterWorld& world, bool announce = true);
    void resetGunState(const HunterWorld& world);
    // Aims at the target (the player when none) and fires when ready; true when a shot left the gun.
    bool aimAndFire(float dt, const HunterWorld& world, float distance,
                    const std::optional<Math::Vector3>& muzzle = std::nullopt,
                    const std::optional<Math::Vector3>& target = std::nullopt);
    void fireAtLastKnown(float dt, const HunterWorld& world);
    // Stands and shoots at the foe, which takes a torso hit when the roll succeeds.
    void shootFoe(float dt, const HunterWorld& world, float distance);
    void shoveObstruction(const HunterWorld& world);
    bool playerShootsAtMe(const HunterWorld& world) const;
    // Nodes near the hunter (with their hop counts from its nearest node), split by whether the player
    // can see them.
    struct CoverSplit {
        std::vector<std::pair<int32_t, int32_t>> hidden;
        std::vector<std::pair<int32_t, int32_t>> seen;
    };
    CoverSplit coverCandidates(const HunterWorld& world) const;
    bool takeCover(float minimum, const HunterWorld& world, bool away);
    bool leaveCover(const HunterWorld& world);
    bool tryPeek(float distance, const HunterWorld& world);
    void publishGunState(const std::string& subpack, const HunterWorld& world);
    bool squadSearch(float dt, const HunterWorld& world, const std::string& subpack);

    std::string label;
    std::string name;
    std::unique_ptr<HunterBody> character;
    std::string modelName;
    std::string headName;
    float typeHitPoints = 100.0f;
    float swingPause = 1.5f;
    float runTime = 45.0f;
    float hitAccuracy = 100.0f;
    float koTime = 15.0f;
    bool hardHead = false;
    float stunTime = 60.0f;
    float blockDamage = 0.25f;
    float blockAccuracy = 50.0f;
    float hideHealth = 30.0f;
    std::string typeVoice;
    std::vector<std::string> skinTextures;
    char bodySize = 'M';
    float groundOffset = 1.15f; // body centre above the feet
    float bodyRadius = 0.5f;
    Math::Vector3 position; // body centre
    Math::Vector3 velocity;
    float heading = 0.0f; // facing (-sin, 0, -cos)
    bool locked = false;
    float speed = 0.0f;
    float health = 100.0f;
    bool lockOnable = true;
    bool executable = true;
    bool invulnerable = false;
    float maxHealth = 100.0f;
    HunterState state = HunterState::Active;
    AlertMode alertMode = AlertMode::NotOnAlert;
    int32_t alertLevel = -1;
    float alertLevelTimer = 0.0f;
    float alertModeTimer = 0.0f;
    int32_t sightingLevel = -1;
    int32_t previousSighting = -1;
    int32_t hearingLevel = -1;
    int32_t hearingRank = -1;
    Math::Vector3 targetPosition;
    bool mediumSightingFired = false;
    bool highSightingFired = false;
    bool safeZoneAlerted = false;
    Math::Vector3 homePosition; // feet
    float homeHeading = 0.0f;
    std::vector<Math::Vector3> route;
    int64_t routeIndex = 0;
    float routeProgress = 0.0f;
    float routeBestDistance = 1e9f;
    float repathTimer = 0.0f;
    std::string voice;
    bool speechEnabled = true;
    float speechCooldown = 0.0f;
    float tauntTimer = 8.0f;
    bool deathTauntDone = false;
    std::vector<int32_t> searchNodes;
    uint64_t patrolIndex = 0;
    float searchPause = 0.0f;
    float idleActionTimer = -1.0f;
    uint64_t idleActionIndex = 0;
    float goalTimer = 6.0f;
    float actionTimer = 0.0f; // 1e9 = until further notice
    float swingImpactTime = 0.4f;
    float swingHunterDamage = 7.5f;
    float swingPlayerDamage = 6.0f;
    float swingReach = 1.1f;
    float swingChainTime = 0.5f;
    const EntityType* heldItemType = nullptr;
    const MeleeWeapon* meleeWeapon = nullptr; // null = fists
    float stunTimer = 0.0f;
    bool executedFlag = false;
    int32_t lyingPhase = 0;
    float lyingTimer = 0.0f;
    bool fellForward = false;
    std::string lyingWeapon;
    bool swingIsStomp = false;
    const Firearm* firearm = nullptr;
    bool removed = false;
    bool investigating = false;
    bool investigateLookDone = false;
    int32_t investigateKind = 0;
    Math::Vector3 investigatePosition;
    float investigateTimer = 0.0f;
    bool posed = false;
    bool posedOwnTransform = false;
    bool putDown = false; // the player put the body down: it lies on its back
    Math::Matrix4 posedTransform;
    int32_t roundsInClip = 0;
    float fireCooldown = 0.0f;
    float aimTimer = 0.0f;
    bool aiming = false;
    bool scriptAim = false;
    int32_t hideHealthPercent = 30;
    bool goalAiming = false;
    int32_t gunState = 0;
    float gunStateTime = 0.0f;
    int32_t gunNode = -1;
    float gunStuckTimer = 0.0f;
    Math::Vector3 gunStuckPosition;
    float lastSeenTime = -1e9f;
    Math::Vector3 lastSeenPosition;
    std::string idleClip;
    std::string scriptAnim;
    int32_t bodyClass = 0;
    float peekSide = 0.0f;
    Math::Vector3 peekPosition;
    float peekStartTime = 0.0f;
    bool peekShotFired = false;
    float nextPeekTime = 0.0f;
    Math::Vector3 blindTarget;
    float blindTargetTime = -1e9f;
    bool coverAway = false;
    float closeRange = 15.0f;
    Math::Vector3 aimTarget;
    bool aimTargetSet = false;
    Hunter* squadLeader = nullptr;
    Math::Vector3 squadLeaderPlanPoint;
    Hunter* foe = nullptr;
    float foeChoiceTime = -1e9f;
    Hunter* meleeTarget = nullptr;
    Hunter* attacker = nullptr;
    bool killedByHunter = false;
    int8_t buddyInside = -1;
    BuddyState buddyState = BuddyState::None;
    int32_t buddyNode = -1;
    float buddyWaitTime = 0.0f;
    float buddyPlayerActiveTime = -1e9f;
    float buddyHurtTime = -1e9f;
    float buddyLastHealth = -1.0f;
    int8_t buddyOverride = -1;
    bool playerBuddy = false;
    int32_t fallPhase = 0;
    float fallStartHeight = 0.0f;
    float fallTimer = 0.0f;
    bool fallLethal = false;
    bool buddyLastFollow = true;
    int32_t goalNode = -1;
    float goalNodeTime = -1e9f;
    bool blindSwingStarted = false;
    bool blindSwingDone = false;
    int32_t territoryNode = -1;
    int32_t evadePhase = 0;
    float evadeRing = 0.0f;
    int32_t hidePhase = 0;
    int32_t hideNode = -1;
    int32_t hideCandidate = -1;
    float hideTime = 0.0f;
    float hideSearchTime = -1e9f;
    float hideStuckTimer = 0.0f;
    Math::Vector3 hideLastPosition;
    std::vector<UsedHideNode> usedHideNodes;
    bool hidingNow = false;
    bool hideGoalNow = false;    // the hide goal ran this frame
    bool hideGoalCrouch = false; // the hide goal set the crouched idle clip
    float lastHitTime = -1e9f;
    bool wantsHelp = false;
    int32_t searchNode = -1;
    bool gunSearchGivenUp = false;
    bool swingIsShove = false;
    float blockTimer = 0.0f;
    float swingDuration = 0.0f;
    float swingTime = 0.0f;
    bool swingImpactDone = false;
    float attackCooldown = 0.0f;
    int32_t celebratePhase = 0;
    int32_t calloutSlot = 5; // none
    bool advancePending = false;
    int8_t buddyAnnounced = -1; // the follow state: 1 following, 0 waiting, -1 not chosen yet
    float celebrateTime = 0.0f;
    bool swingIsHard = false;
    int32_t meleeTraits = 26;
    int32_t meleeMode = 0;
    std::vector<bool> comboQueue;
    int32_t comboIndex = 0;
    int32_t comboClipNumber = 1;
    bool blocking = false;
    float blockEndTime = 0.0f;
    float blockStartTime = 0.0f;
    float quickReadyTime = 0.0f;
    float hardReadyTime = 0.0f;
    float grappleReadyTime = 0.0f;
    float lastDecisionTime = -1e9f;
    int32_t lastSituation = -1;
    int32_t lastPlayerClass = -1;
    int32_t tacticState = 0;
    float nextGunCheckTime = -1.0f;
    int32_t tacticNode = -1;
    float tacticStuckTimer = 0.0f;
    bool tacticFacing = false;
    Math::Vector3 tacticStuckPosition;
    int32_t pauseNextState = 0;
    float pauseEndTime = 0.0f;
    float nextRepositionCheck = 0.0f;
    float backOffDistance = 2.7f;
    float backOffSpeedFactor = 0.75f;
    float stanceEndTime = 0.0f;
    float nextCircleFlip = 0.0f;
    float circleDirection = 1.0f;
    float playerDistance = 1e9f;
    float playerDistanceTime = -1e9f;
    std::string moveClipOverride;
    std::string pendingClip;
    Math::Vector3 heardPosition; // where the loudest noise of this frame came from

private:
    int32_t seePlayer(const Math::Vector3& eyePoint, const Math::Vector3& chest, float headHeight,
                      float sampleFactor, const HunterWorld& world) const;
    void listen(const Math::Vector3& eyePoint, const Math::Vector3& chest, const HunterWorld& world);
    bool inFront(const Math::Vector3& source) const;
    void sound(const char* sample, float volume, const HunterWorld& world) const;
    void dieFromBlow(MeleeHitType type, bool front, const HunterWorld& world);
    bool hasClip(const std::string& clip) const { return character->clipDuration(clip) > 0.0f; }
    void runEvent(const HunterWorld& world, const char* event) const;
    void stopHorizontally();
    void advanceRoutePoint();
    void steerToward(float dx, float dz, float distance, float speed, float dt);
    void logNoRoute(int32_t start, int32_t goal, const HunterWorld& world) const;
    void chooseBehaviour(float dt, const HunterWorld& world);
    void followReplanned(const Math::Vector3& point, float speed, float repathSeconds, float dt,
                         const HunterWorld& world);
    void takeHidingSpot(int32_t node, const HunterWorld& world);
    void leaveHidingSpot();
    void followHidingRoute(float dt, float playerDistance, const HunterWorld& world);
    // Goals, idle actions and buddies.
    void startGoalAim();
    void followSquadLeader(float dt, const HunterWorld& world);
    void runIdleActions(const AiEntity& entity, float dt, const HunterWorld& world);
    void wander(float radius, float speed, float dt, const HunterWorld& world);
    void patrol(const AiEntity& entity, const AiIdleAction& action, float dt, const HunterWorld& world);
    void returnHome(const AiEntity& entity, float dt, const HunterWorld& world);
    bool orbitGoal(const AiGoalDefinition& goal, float dt, const HunterWorld& world);
    bool hideGoal(bool backwards, float dt, const HunterWorld& world);
    void startBuddyWait(const HunterWorld& world);
    void announceBuddyMode(bool follow, const Math::Vector3& buddy, const HunterWorld& world);
    bool buddyEngages(Hunter* enemy, float enemyDistance, float buddyDistance, float sincePlayerActive);
};

inline bool living(const Hunter& hunter) {
    return hunter.state != HunterState::Dead;
}

// The hunter's animated model; null while it has none.
inline Character* hunterCharacter(Hunter& hunter) {
    return hunter.character ? hunter.character->character() : nullptr;
}

// Clears every process-wide piece of hunter state (tests only; the game keeps it across levels).
void resetHunterSharedState();

// Adds or subtracts 2 pi until the angle lies in (-pi, pi].
float wrapAngle(float radians);

} // namespace Game

/*
 * Applies test switches read from TestSwitches to the running level, doing nothing while a
 * cutscene is active. TAVOMIRE_GOD sets invulnerability on every call. ENEMY, KILL and HFALL wait
 * for their time and then fire once through claimOnce. PROVOKE has no claim, so it alerts matching
 * hunters on every call. The kill and fall texts are parsed into orders, and names are compared in
 * lower case.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Runtime/test_switches.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace Game {

namespace {

// "<name>[:<amount>[!]][@<time>]"; the amount is the text between ':' and '@'.
struct KillOrder {
    std::string name;
    bool hasAmount = false;
    float amount = 0.0f;
    bool melee = false; // the amount ends in '!'
    float time = 0.0f;
};

// The time is split off at the first '@' before the amount is read, and any bad number rejects the
// whole order; for example "Guard:30!@5" gives time 5, melee amount 30 and name "guard".
std::optional<KillOrder> parseKill(const std::string& text) {
    KillOrder order;
    std::string rest = text;
    if (const size_t at = rest.find('@'); at != std::string::npos) {
        const auto time = wholeNumber(rest.substr(at + 1));
        if (!time)
            return std::nullopt;
        order.time = *time;
        rest.resize(at);
    }
    if (const size_t colon = rest.find(':'); colon != std::string::npos) {
        std::string amount = rest.substr(colon + 1);
        rest.resize(colon);
        if (!amount.empty() && amount.back() == '!') {
            order.melee = true;
            amount.pop_back();
        }
        const auto value = wholeNumber(amount);
        if (!value)
            return std::nullopt;
        order.hasAmount = true;
        order.amount = *value;
    }
    order.name = Script::toLower(rest);
    return order;
}

// "<name>:<metres>@<time>", both separators required.
struct FallOrder {
    std::string name;
    float metres = 0.0f;
    float time = 0.0f;
};

std::optional<FallOrder> parseFall(const std::string& text) {
    const size_t colon = text.find(':');
    // The '@' is looked for only from the colon onward, so "a@b:3@4" reads as name "a@b", 3
    // metres, time 4.
    const size_t at = text.find('@', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || at == std::string::npos)
        return std::nullopt;
    const auto metres = wholeNumber(text.substr(colon + 1, at - colon - 1));
    const auto time = wholeNumber(text.substr(at + 1));
    if (!metres || !time)
        return std::nullopt;
    return FallOrder{Script::toLower(text.substr(0, colon)), *metres, *time};
}

} // namespace

void LevelRuntime::runEarlyTestSwitches(const HunterWorld&) {
    if (cutsceneActive)
        return;
    if (TestSwitches::value("TAVOMIRE_GOD"))
        playerInvulnerable = true;
    const auto& enemy = TestSwitches::value("TAVOMIRE_ENEMY");
    // The enemy order waits until three seconds into the level.
    if (enemy && clock >= 3.0f) {
        const size_t colon = enemy->find(':');
        // The claim is taken only when the value has a colon, so a malformed value never uses up
        // the switch.
        if (colon != std::string::npos && TestSwitches::claimOnce("TAVOMIRE_ENEMY")) {
            director.addLeaderEnemy(enemy->substr(0, colon), enemy->substr(colon + 1));
        }
    }
}

void LevelRuntime::runHunterTestSwitches(const HunterWorld& view) {
    if (cutsceneActive)
        return;
    if (const auto& kill = TestSwitches::value("TAVOMIRE_KILL")) {
        const std::optional<KillOrder> order = parseKill(*kill);
        // claimOnce is checked last, so the switch is not spent before its time or on a failed
        // parse; it then applies to every living hunter with that name.
        if (order && clock >= order->time && TestSwitches::claimOnce("TAVOMIRE_KILL"))
            for (const std::unique_ptr<Hunter>& hunter : hunters) {
                if (!living(*hunter) || Script::toLower(hunter->name) != order->name)
                    continue;
                // The melee hit is current health minus the amount, never below zero; health 100
                // with amount 30 gives a hit of 70.
                if (!order->hasAmount)
                    hunter->kill(view);
                else if (!order->melee)
                    hunter->health = order->amount;
                else
                    hunter->takeMeleeHit(std::max(hunter->health - order->amount, 0.0f),
                                         playerSnapshot.position, view, MeleeHitType::Quick, "Fist");
            }
    }
    if (const auto& fall = TestSwitches::value("TAVOMIRE_HFALL")) {
        const std::optional<FallOrder> order = parseFall(*fall);
        if (order && clock >= order->time && TestSwitches::claimOnce("TAVOMIRE_HFALL"))
            for (const std::unique_ptr<Hunter>& hunter : hunters)
                if (living(*hunter) && Script::toLower(hunter->name) == order->name)
                    hunter->position.y += order->metres;
    }
    if (const auto& provoke = TestSwitches::value("TAVOMIRE_PROVOKE")) {
        // "*" matches every living hunter; any other value is a name.
        const bool everybody = *provoke == "*";
        const std::string name = Script::toLower(*provoke);
        for (const std::unique_ptr<Hunter>& hunter : hunters)
            if (living(*hunter) && (everybody || Script::toLower(hunter->name) == name))
                hunter->alertTo(playerSnapshot.position, typeData.behaviour);
    }
}

} // namespace Game

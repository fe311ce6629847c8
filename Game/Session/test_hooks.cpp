/*
 * Scripted test input, taken from the TAVOMIRE_ test switches. The first call to any hook parses
 * every switch once into one process-wide HookState, which later calls reuse until reset(). Each
 * hook keeps its own clock, advanced by the dt it is given. The move and run clocks stop advancing
 * once their lists are used up. reset also clears the traversal and throw hooks and the switches.
 */
#include "Game/Session/test_hooks.h"

#include "Game/Runtime/test_switches.h"

#include <cstdlib>
#include <iostream>

namespace Game::SessionTestHooks {

namespace {

// End used when a window gives no end, so the window stays open.
constexpr float kOpenEnd = 1e9f;

struct Window {
    float start = 0.0f;
    float end = kOpenEnd;
    // Set when the text has any third field.
    bool sprint = false; // WALK's third field
};

struct HookState {
    // Set before parsing, so the switches are read once even when they fail to parse.
    bool read = false;
    // True when the switch exists even if its window failed to parse, so the aim clock still runs
    // for shot times.
    bool aimSet = false;
    std::optional<Window> aimWindow;
    bool aimWasHeld = false;
    bool shootSet = false;
    std::vector<float> shotTimes;
    float aimClock = 0.0f;

    bool vpadSet = false;
    std::optional<Window> vpadWindow;
    float vpadClock = 0.0f;

    std::optional<Window> walkWindow;
    float walkClock = 0.0f;

    std::vector<std::string> moveEntries;
    size_t nextMove = 0;
    float moveClock = 0.0f;

    std::optional<FocusOrder> focusOrder;

    std::vector<RunOrder> runs;
    size_t nextRun = 0;
    float runClock = 0.0f;
};

HookState& state() {
    static HookState hooks;
    return hooks;
}

// Always returns at least one part: empty text gives one empty string, and "a::b" gives "a", ""
// and "b".
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Points into the switch's stored value, or is null when the switch is unset.
const std::string* variable(const char* name) {
    const std::optional<std::string>& value = TestSwitches::value(name);
    return value ? &*value : nullptr;
}

// "start[:end]" (AIM) or "start:end[:anything]" (VPAD, WALK).
std::optional<Window> parseWindow(const std::string& text, bool endRequired) {
    // parts[0] always exists, because split returns at least one part.
    const std::vector<std::string> parts = split(text, ':');
    if (endRequired && parts.size() < 2)
        return std::nullopt;
    Window window;
    const std::optional<float> start = wholeNumber(parts[0]);
    // Any part that wholeNumber rejects makes the whole window absent.
    if (!start)
        return std::nullopt;
    window.start = *start;
    if (parts.size() > 1) {
        const std::optional<float> end = wholeNumber(parts[1]);
        if (!end)
            return std::nullopt;
        window.end = *end;
    }
    // Any third part, such as "0:5:x", turns on sprint.
    window.sprint = parts.size() > 2;
    return window;
}

bool inside(const Window& window, float clock) {
    // Half-open window: the hook is active from start and off again at end.
    return clock >= window.start && clock < window.end;
}

// Takes a hunter name and up to three numbers. Parts beyond the fourth are ignored, missing
// numbers keep FocusOrder's defaults, and one bad number drops the whole order.
std::optional<FocusOrder> parseFocus(const std::string& text) {
    const std::vector<std::string> parts = split(text, ':');
    FocusOrder order;
    order.hunter = parts[0];
    float* fields[] = {&order.distance, &order.height, &order.yawDegrees};
    for (size_t i = 1; i < parts.size() && i <= 3; ++i) {
        const std::optional<float> number = wholeNumber(parts[i]);
        if (!number)
            return std::nullopt;
        *fields[i - 1] = *number;
    }
    return order;
}

// Entries are "entity:handler[@time]", separated by ';'. An entry with no colon or a bad time is
// skipped, and the kept order matches the text, which dueRuns relies on.
std::vector<RunOrder> parseRuns(const std::string& text) {
    std::vector<RunOrder> runs;
    for (const std::string& entry : split(text, ';')) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        RunOrder order;
        order.entity = entry.substr(0, colon);
        std::string handler = entry.substr(colon + 1);
        const size_t at = handler.find('@');
        if (at != std::string::npos) {
            const std::optional<float> time = wholeNumber(handler.substr(at + 1));
            if (!time)
                continue;
            order.time = *time;
            handler.resize(at);
        }
        order.handler = handler;
        runs.push_back(order);
    }
    return runs;
}

HookState& hooks() {
    HookState& s = state();
    if (s.read)
        return s;
    s.read = true;
    if (const std::string* aim = variable("TAVOMIRE_AIM")) {
        s.aimSet = true;
        s.aimWindow = parseWindow(*aim, false);
    }
    if (const std::string* shoot = variable("TAVOMIRE_SHOOT")) {
        s.shootSet = true;
        for (const std::string& time : split(*shoot, ','))
            if (const std::optional<float> number = wholeNumber(time))
                s.shotTimes.push_back(*number);
    }
    if (const std::string* vpad = variable("TAVOMIRE_VPAD")) {
        s.vpadSet = true;
        s.vpadWindow = parseWindow(*vpad, true);
    }
    if (const std::string* walk = variable("TAVOMIRE_WALK"))
        s.walkWindow = parseWindow(*walk, true);
    if (const std::string* move = variable("TAVOMIRE_MOVE"))
        s.moveEntries = split(*move, ';');
    if (const std::string* focus = variable("TAVOMIRE_FOCUS"))
        s.focusOrder = parseFocus(*focus);
    if (const std::string* run = variable("TAVOMIRE_RUN"))
        s.runs = parseRuns(*run);
    return s;
}

// "x,z[,yaw]" as far as its fields are numbers.
MoveOrder parseMove(const std::string& text) {
    MoveOrder order;
    float* fields[] = {&order.x, &order.z, &order.yawDegrees};
    const std::vector<std::string> parts = split(text, ',');
    for (size_t i = 0; i < parts.size() && i < 3; ++i) {
        const std::optional<float> number = wholeNumber(parts[i]);
        if (!number)
            break;
        *fields[i] = *number;
        order.numbers = static_cast<int>(i) + 1;
    }
    return order;
}

} // namespace

AimFrame aim(float dt) {
    HookState& s = hooks();
    AimFrame frame;
    if (!s.aimSet && !s.shootSet)
        return frame;
    // A shot fires once when its time lies in (previous, clock]. Because the clock starts at 0, a
    // shot time of 0 or less never fires.
    const float previous = s.aimClock;
    s.aimClock += dt;
    if (s.aimWindow) {
        frame.aimHook = true;
        frame.aimHeld = inside(*s.aimWindow, s.aimClock);
        // The change is logged only when aim switches between held and let go.
        if (frame.aimHeld != s.aimWasHeld)
            std::cerr << "session: test: aim " << (frame.aimHeld ? "held" : "let go") << "\n";
        s.aimWasHeld = frame.aimHeld;
    }
    for (float time : s.shotTimes)
        if (previous < time && time <= s.aimClock) {
            ++frame.fires;
            std::cerr << "session: test: fire\n";
        }
    return frame;
}

// Returns nullopt only when the switch is absent. If the window failed to parse, default axes are
// returned on every frame.
std::optional<PadAxes> virtualPad(float dt) {
    HookState& s = hooks();
    if (!s.vpadSet)
        return std::nullopt;
    s.vpadClock += dt;
    PadAxes axes;
    if (s.vpadWindow && inside(*s.vpadWindow, s.vpadClock))
        axes.y = -1.0f;
    return axes;
}

WalkFrame walk(float dt) {
    HookState& s = hooks();
    WalkFrame frame;
    if (!s.walkWindow)
        return frame;
    s.walkClock += dt;
    if (inside(*s.walkWindow, s.walkClock)) {
        frame.forward = true;
        frame.sprint = s.walkWindow->sprint;
    }
    return frame;
}

// Entries are used one per call, each waiting until the clock reaches its time prefix. An entry
// like "5" with no colon waits 5 s and then yields an empty order; one with no time yields an
// empty order at once.
std::optional<MoveOrder> move(float dt) {
    HookState& s = hooks();
    if (s.nextMove >= s.moveEntries.size())
        return std::nullopt;
    s.moveClock += dt;
    const std::string& entry = s.moveEntries[s.nextMove];
    const size_t colon = entry.find(':');
    const std::optional<float> time = wholeNumber(entry.substr(0, colon));
    if (time && s.moveClock < *time)
        return std::nullopt;
    ++s.nextMove;
    if (!time || colon == std::string::npos)
        return MoveOrder{};
    return parseMove(entry.substr(colon + 1));
}

const std::optional<FocusOrder>& focus() {
    return hooks().focusOrder;
}

std::vector<RunOrder> dueRuns(float dt) {
    HookState& s = hooks();
    std::vector<RunOrder> due;
    if (s.nextRun >= s.runs.size())
        return due;
    s.runClock += dt;
    // Every run that is due is released in list order, so an earlier entry with a later time holds
    // back the entries after it.
    while (s.nextRun < s.runs.size() && s.runs[s.nextRun].time <= s.runClock)
        due.push_back(s.runs[s.nextRun++]);
    return due;
}

const std::vector<RunOrder>& runList() {
    return hooks().runs;
}

// The next hook call parses the switches again from scratch.
void reset() {
    state() = HookState{};
    resetTraversalHooks();
    resetThrowHook();
    TestSwitches::reset();
}

} // namespace Game::SessionTestHooks

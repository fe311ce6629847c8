/*
 * Adapts SDL2's event queue, input state, gamepads and virtual joysticks to the engine's Event
 * records and 1-based ids declared in the header. Incoming SDL events flow through pollEvent or
 * waitEvent into translate, which drops kinds the engine does not model and rewrites joystick
 * instance ids with engineId; pushEvent runs the reverse mapping through sdlInstance. Gamepad
 * calls take the opaque Gamepad handle that openGamepad hands out, while id-based calls resolve a
 * device index by scanning SDL's joystick list on every call. The only shared state is the clock
 * origin inside ticksNS and the background-events hint set by attachVirtualGamepad.
 */
#include "Engine/sdl_events.h"

#include <SDL.h>

#include <algorithm>

// The engine speaks SDL3's event vocabulary; the library underneath is SDL2. The gaps closed here:
// - joystick and gamepad ids: SDL2 instance ids start at 0, the engine's ids use 0 for "none", so an
//   engine id is the SDL2 instance id + 1;
// - SDL2's gamepad-added event carries a device index, the engine's carries the id;
// - SDL2 has no nanosecond tick function: the performance counter stands in;
// - the virtual joystick is attached by description with the game-controller type.
namespace Engine::Sdl {

// These checks let translate and pushEvent copy key codes and the Shift mask with a plain cast
// instead of a lookup table; a keycode constant that drifts from SDL's value stops the build.
static_assert(Keycode::Return == SDLK_RETURN && Keycode::Escape == SDLK_ESCAPE &&
              Keycode::Backspace == SDLK_BACKSPACE && Keycode::Space == SDLK_SPACE && Keycode::A == SDLK_a &&
              Keycode::D == SDLK_d && Keycode::S == SDLK_s && Keycode::W == SDLK_w &&
              Keycode::F7 == SDLK_F7 && Keycode::Right == SDLK_RIGHT && Keycode::Left == SDLK_LEFT &&
              Keycode::Down == SDLK_DOWN && Keycode::Up == SDLK_UP && Keycode::KeypadEnter == SDLK_KP_ENTER);
static_assert(Keycode::Tab == SDLK_TAB && Keycode::Home == SDLK_HOME && Keycode::PageUp == SDLK_PAGEUP &&
              Keycode::End == SDLK_END && Keycode::PageDown == SDLK_PAGEDOWN && Keymod::Shift == KMOD_SHIFT);
// Button and axis numbers go to SDL unchanged, so the header's count and order must match SDL2's
// enums; the bit masks in attachVirtualGamepad rely on the same order.
static_assert(GamepadAxisCount == SDL_CONTROLLER_AXIS_MAX);
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_BACK == 4 &&
              SDL_CONTROLLER_BUTTON_GUIDE == 5 && SDL_CONTROLLER_BUTTON_LEFTSHOULDER == 9 &&
              SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);

namespace {

// SDL2 reports a failed lookup as a negative instance id, which becomes 0, the engine's "none";
// instance 0 becomes id 1, instance 4 becomes id 5.
uint32_t engineId(SDL_JoystickID instance) {
    return instance < 0 ? 0 : static_cast<uint32_t>(instance) + 1;
}

// Inverse of engineId: id 1 gives instance 0, id 5 gives instance 4.
SDL_JoystickID sdlInstance(uint32_t id) {
    return static_cast<SDL_JoystickID>(id) - 1;
}

// Device indices shift as devices come and go, so the matching index is found by a fresh scan on
// each call rather than cached; -1 when no current device has the id.
int deviceIndexOf(uint32_t id) {
    if (id == 0)
        return -1;
    for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == sdlInstance(id))
            return i;
    return -1;
}

// Gamepad is never defined; the handle is the SDL_GameController pointer returned by openGamepad,
// cast back here.
SDL_GameController* controller(Gamepad* gamepad) {
    return reinterpret_cast<SDL_GameController*>(gamepad);
}

// SIZE_CHANGED maps to the pixel-size event while RESIZED maps to WindowResized; unlisted kinds
// become None, which translate treats as an event to drop.
EventType windowEventType(uint8_t kind) {
    switch (kind) {
    case SDL_WINDOWEVENT_SHOWN:
        return EventType::WindowShown;
    case SDL_WINDOWEVENT_HIDDEN:
        return EventType::WindowHidden;
    case SDL_WINDOWEVENT_EXPOSED:
        return EventType::WindowExposed;
    case SDL_WINDOWEVENT_MOVED:
        return EventType::WindowMoved;
    case SDL_WINDOWEVENT_RESIZED:
        return EventType::WindowResized;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        return EventType::WindowPixelSizeChanged;
    case SDL_WINDOWEVENT_MINIMIZED:
        return EventType::WindowMinimized;
    case SDL_WINDOWEVENT_MAXIMIZED:
        return EventType::WindowMaximized;
    case SDL_WINDOWEVENT_RESTORED:
        return EventType::WindowRestored;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return EventType::WindowFocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        return EventType::WindowFocusLost;
    case SDL_WINDOWEVENT_CLOSE:
        return EventType::WindowCloseRequested;
    default:
        return EventType::None;
    }
}

// Fills `out` from an SDL event; false for events the engine does not look at.
bool translate(const SDL_Event& in, Event& out) {
    // Resetting first keeps fields from an earlier event out of the reused output, so only the
    // record matching type holds data.
    out = Event();
    switch (in.type) {
    case SDL_QUIT:
        out.type = EventType::Quit;
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = in.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        out.key.windowId = in.key.windowID;
        out.key.scancode = static_cast<uint32_t>(in.key.keysym.scancode);
        out.key.key = static_cast<uint32_t>(in.key.keysym.sym);
        out.key.mod = in.key.keysym.mod;
        out.key.down = in.key.state == SDL_PRESSED;
        out.key.repeat = in.key.repeat != 0;
        return true;
    case SDL_MOUSEMOTION:
        out.type = EventType::MouseMotion;
        // SDL2 reports integer mouse positions; they are widened to float to fit the engine's
        // records.
        out.motion = {in.motion.windowID, static_cast<float>(in.motion.x), static_cast<float>(in.motion.y),
                      static_cast<float>(in.motion.xrel), static_cast<float>(in.motion.yrel)};
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = in.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
        out.button = {in.button.windowID,
                      in.button.button,
                      in.button.state == SDL_PRESSED,
                      in.button.clicks,
                      static_cast<float>(in.button.x),
                      static_cast<float>(in.button.y)};
        return true;
    case SDL_MOUSEWHEEL:
        out.type = EventType::MouseWheel;
        // The precise fields keep fractional scroll amounts that SDL2's integer wheel fields
        // truncate.
        out.wheel = {in.wheel.windowID, in.wheel.preciseX, in.wheel.preciseY};
        return true;
    case SDL_CONTROLLERAXISMOTION:
        out.type = EventType::GamepadAxisMotion;
        // which is SDL's instance id, shifted by engineId so it matches the ids that gamepadId and
        // openGamepad use.
        out.gaxis = {engineId(in.caxis.which), in.caxis.axis, in.caxis.value};
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        out.type =
            in.type == SDL_CONTROLLERBUTTONDOWN ? EventType::GamepadButtonDown : EventType::GamepadButtonUp;
        out.gbutton = {engineId(in.cbutton.which), in.cbutton.button, in.cbutton.state == SDL_PRESSED};
        return true;
    case SDL_CONTROLLERDEVICEADDED: {
        // SDL2 names the device by its index at the time of the event.
        uint32_t id = engineId(SDL_JoystickGetDeviceInstanceID(in.cdevice.which));
        // When the index no longer names a device, SDL gives a negative instance id, engineId
        // yields 0 and the event is dropped, keeping GamepadDevice::which non-zero.
        if (id == 0)
            return false;
        out.type = EventType::GamepadAdded;
        out.gdevice.which = id;
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        out.type = EventType::GamepadRemoved;
        // The removed event already carries the instance id, so no index lookup is needed.
        out.gdevice.which = engineId(in.cdevice.which);
        return true;
    case SDL_WINDOWEVENT:
        out.type = windowEventType(in.window.event);
        out.window = {in.window.windowID, in.window.data1, in.window.data2};
        // Window events that windowEventType does not map are reported as not translated.
        return out.type != EventType::None;
    default:
        return false;
    }
}

} // namespace

uint64_t ticksNS() {
    // The statics are set on the first call, so that call marks time zero and every later call
    // measures from it.
    static const uint64_t start = SDL_GetPerformanceCounter();
    static const uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t ticks = SDL_GetPerformanceCounter() - start;
    // Splitting into whole seconds and a remainder keeps ticks times 10^9 from overflowing 64 bits
    // on long runs. With a 10 MHz counter and 25,000,000 ticks: 2 whole seconds give 2,000,000,000
    // ns and the remaining 5,000,000 ticks give 500,000,000 ns, 2.5 s in all.
    return ticks / frequency * 1000000000ull + (ticks % frequency) * 1000000000ull / frequency;
}

bool initGamepadSubsystem() {
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool initVideoSubsystem() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void quit() {
    SDL_Quit();
}

bool gamepadSubsystemRunning() {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
}

bool pollEvent(Event& event) {
    SDL_Event in;
    // Events that translate rejects are consumed and skipped, so the loop runs until an engine
    // event or an empty queue.
    while (SDL_PollEvent(&in) != 0)
        if (translate(in, event))
            return true;
    return false;
}

bool waitEvent(Event& event, int timeoutMs) {
    SDL_Event in;
    // Negative timeouts count as 0. The deadline is fixed once, so events that translate rejects
    // do not restart the wait.
    const uint64_t deadline = SDL_GetTicks64() + static_cast<uint64_t>(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const uint64_t now = SDL_GetTicks64();
        // Each pass waits only the time left: with 100 ms asked and an ignored event after 30 ms,
        // the next wait is 70 ms.
        const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        // A zero return means SDL timed out or failed; both are reported as no event.
        if (SDL_WaitEventTimeout(&in, left) == 0)
            return false;
        if (translate(in, event))
            return true;
    }
}

bool pushEvent(const Event& event) {
    SDL_Event out;
    // Zeroing first leaves the timestamp and every field the switch does not set at 0.
    SDL_zero(out);
    switch (event.type) {
    case EventType::Quit:
        out.type = SDL_QUIT;
        break;
    case EventType::KeyDown:
    case EventType::KeyUp:
        out.type = event.type == EventType::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        out.key.windowID = event.key.windowId;
        out.key.state = event.type == EventType::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        out.key.repeat = event.key.repeat ? 1 : 0;
        out.key.keysym.scancode = static_cast<SDL_Scancode>(event.key.scancode);
        out.key.keysym.sym = static_cast<SDL_Keycode>(event.key.key);
        out.key.keysym.mod = event.key.mod;
        break;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
        out.type = event.type == EventType::MouseButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        out.button.windowID = event.button.windowId;
        out.button.button = event.button.button;
        out.button.state = event.type == EventType::MouseButtonDown ? SDL_PRESSED : SDL_RELEASED;
        out.button.clicks = event.button.clicks;
        out.button.x = static_cast<int>(event.button.x);
        out.button.y = static_cast<int>(event.button.y);
        break;
    case EventType::MouseWheel:
        out.type = SDL_MOUSEWHEEL;
        out.wheel.windowID = event.wheel.windowId;
        out.wheel.preciseX = event.wheel.x;
        out.wheel.preciseY = event.wheel.y;
        // The integer wheel fields are filled from the floats too, truncating toward zero, so 1.5
        // becomes 1.
        out.wheel.x = static_cast<Sint32>(event.wheel.x);
        out.wheel.y = static_cast<Sint32>(event.wheel.y);
        break;
    case EventType::GamepadButtonDown:
    case EventType::GamepadButtonUp:
        out.type =
            event.type == EventType::GamepadButtonDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        // Engine id back to SDL instance id, the reverse of translate's mapping.
        out.cbutton.which = sdlInstance(event.gbutton.which);
        out.cbutton.button = event.gbutton.button;
        out.cbutton.state = event.type == EventType::GamepadButtonDown ? SDL_PRESSED : SDL_RELEASED;
        break;
    case EventType::GamepadAxisMotion:
        out.type = SDL_CONTROLLERAXISMOTION;
        out.caxis.which = sdlInstance(event.gaxis.which);
        out.caxis.axis = event.gaxis.axis;
        out.caxis.value = event.gaxis.value;
        break;
    // Mouse motion, window and device events are not rebuilt and are refused.
    default:
        return false;
    }
    // SDL_PushEvent returns 1 when queued, 0 when an event filter dropped it and negative on
    // error; only 1 counts as success.
    return SDL_PushEvent(&out) == 1;
}

std::span<const uint8_t> keyboardState() {
    int count = 0;
    const uint8_t* state = SDL_GetKeyboardState(&count);
    // A null array or a non-positive count gives an empty span.
    if (state == nullptr || count <= 0)
        return {};
    return {state, static_cast<size_t>(count)};
}

uint32_t mouseButtons() {
    // SDL's mask puts button n at bit n-1; keeping the low five bits leaves left, middle, right,
    // X1 and X2.
    return SDL_GetMouseState(nullptr, nullptr) & 0x1fu;
}

void setRelativeMouseMode(bool on) {
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

Gamepad* openGamepad(uint32_t id) {
    // Null when no current device has this id or SDL does not treat the device as a game
    // controller.
    int index = deviceIndexOf(id);
    if (index < 0 || !SDL_IsGameController(index))
        return nullptr;
    return reinterpret_cast<Gamepad*>(SDL_GameControllerOpen(index));
}

void closeGamepad(Gamepad* gamepad) {
    if (gamepad != nullptr)
        SDL_GameControllerClose(controller(gamepad));
}

uint32_t gamepadId(Gamepad* gamepad) {
    if (gamepad == nullptr)
        return 0;
    // Reads the instance id through the controller's joystick and shifts it to the engine's
    // numbering.
    return engineId(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller(gamepad))));
}

bool gamepadButton(Gamepad* gamepad, int button) {
    // A null handle or an out-of-range button reads as not pressed without reaching SDL.
    return gamepad != nullptr && button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX &&
           SDL_GameControllerGetButton(controller(gamepad), static_cast<SDL_GameControllerButton>(button)) !=
               0;
}

int16_t gamepadAxis(Gamepad* gamepad, int axis) {
    // Same guards as gamepadButton; out of range reads as 0.
    if (gamepad == nullptr || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX)
        return 0;
    return SDL_GameControllerGetAxis(controller(gamepad), static_cast<SDL_GameControllerAxis>(axis));
}

uint32_t attachVirtualGamepad(const char* name, int axes, int buttons) {
    // A virtual pad is driven by a program, not a player at the window: its events must arrive
    // whether or not a window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The hint is process-wide and nothing here resets it, so it stays in force for every joystick
    // after this call.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    // The masks name every gamepad control, mapped in gamepad order from joystick control 0.
    desc.axis_mask = (1u << std::min(axes, static_cast<int>(SDL_CONTROLLER_AXIS_MAX))) - 1;
    // With 6 axes the axis mask is (1 << 6) - 1 = 0x3F; with 20 buttons the count is capped at 15,
    // giving 0x7FFF, so joystick controls past the gamepad's set are left out of the masks.
    desc.button_mask = (1u << std::min(buttons, static_cast<int>(SDL_CONTROLLER_BUTTON_MAX))) - 1;
    desc.name = name;
    // SDL2 answers with the new device index, negative on failure; the index is turned into an id
    // at once because indices shift.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        return 0;
    return engineId(SDL_JoystickGetDeviceInstanceID(index));
}

bool detachVirtualJoystick(uint32_t id) {
    int index = deviceIndexOf(id);
    // SDL2 detaches by device index, so the id is mapped back first; an unknown id fails without
    // calling SDL.
    return index >= 0 && SDL_JoystickDetachVirtual(index) == 0;
}

bool joystickOpen(uint32_t id) {
    // SDL_JoystickFromInstanceID finds only joysticks that are open, so an attached but unopened
    // joystick reports false.
    return id != 0 && SDL_JoystickFromInstanceID(sdlInstance(id)) != nullptr;
}

bool setVirtualJoystickAxis(uint32_t id, int axis, int16_t value) {
    // The setters need an open SDL_Joystick, found by the same lookup as joystickOpen; id 0 is
    // screened first since no instance matches it.
    SDL_Joystick* joystick = id == 0 ? nullptr : SDL_JoystickFromInstanceID(sdlInstance(id));
    return joystick != nullptr && SDL_JoystickSetVirtualAxis(joystick, axis, value) == 0;
}

bool setVirtualJoystickButton(uint32_t id, int button, bool down) {
    SDL_Joystick* joystick = id == 0 ? nullptr : SDL_JoystickFromInstanceID(sdlInstance(id));
    return joystick != nullptr && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

} // namespace Engine::Sdl

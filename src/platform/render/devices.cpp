/*
 * Turns SDL events into a per-frame snapshot of keys, mouse, merged gamepads and touches.
 * beginFrame() clears the one-frame values, handle() updates the lasting state and records edges
 * as events arrive, and endFrame() derives what depends on the whole frame: joystick buttons held
 * by any pad, merged axes and the touch list. Keys and mouse buttons write straight into held,
 * while joystick buttons live per pad and are folded into held at the end. Skipping beginFrame()
 * leaves old edges standing, and skipping endFrame() leaves the axes and touches of an earlier
 * frame.
 */
#include "platform/render/devices.hpp"

#include <SDL.h>

#include <algorithm>

namespace Halvenmark::Fennick::Platform {
namespace {

// Touch device id of the finger driven by the mouse. findTouch() matches device and finger
// together, so its finger 0 is not mixed up with finger 0 of a touch screen.
constexpr std::int64_t kMouseDevice = -1;

// Sint16 reaches one step further below zero than above: -32768 / 32767 is about -1.00003, which
// the clamp brings back to -1.
float axisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

// SDL controller buttons in JoystickButton order (see device_input.hpp).
int joystickIndexOf(int sdlButton) {
    // The result indexes Pad::buttons and feeds joystickButton(); -1 marks a button without a
    // slot, which padButton() drops.
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        case SDL_CONTROLLER_BUTTON_GUIDE: return 10;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return 11;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 12;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 13;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 14;
        case SDL_CONTROLLER_BUTTON_MISC1: return 15;
        case SDL_CONTROLLER_BUTTON_PADDLE1: return 16;
        case SDL_CONTROLLER_BUTTON_PADDLE2: return 17;
        case SDL_CONTROLLER_BUTTON_PADDLE3: return 18;
        case SDL_CONTROLLER_BUTTON_PADDLE4: return 19;
        default: return -1;
    }
}

// SDL numbers the middle button before the right one, while Mouse1 is right and Mouse2 is middle,
// so this can't be plain arithmetic. Other buttons give None, which setKey() ignores.
KeyCode mouseCode(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
        default: return KeyCode::None;
    }
}

}  // namespace

KeyCode keyCodeFromScancode(int sc) {
    // The range cases need KeyCode to list its letters, digits 1 to 9 and F1 to F12 in the same
    // unbroken order as SDL. SDL_SCANCODE_C lies 2 past A and so becomes KeyCode::A + 2.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, outside the 1 to 9 range above, so it needs its own case.
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

DeviceTranslator::DeviceTranslator(const Vec2& screenSize) { input_.screenSize = screenSize; }

// Closes the controllers still open. A pad entry can lack a handle, because a button or axis event
// creates the entry through pads_[] if it isn't there yet. Copying is deleted, so two translators
// never close the same handle.
DeviceTranslator::~DeviceTranslator() {
    for (auto& [id, pad] : pads_)
        if (pad.handle) SDL_GameControllerClose(pad.handle);
}

void DeviceTranslator::setScreenSize(const Vec2& size) { input_.screenSize = size; }

// ---- Frame ----------------------------------------------------------------------
void DeviceTranslator::beginFrame() {
    // The held bits are left alone: a key that stays down sends no new event to set them again.
    input_.pressed.reset();
    input_.released.reset();
    input_.mouseDelta = Vec2(0);
    input_.wheel = Vec2(0);
    input_.text.clear();
    input_.resized = false;
    input_.quitRequested = false;
    // Finished touches were reported by the last endFrame() and go now. This must come before the
    // loop below: a quick tap gets its ended flag there, and erasing afterwards would remove it
    // before Ended was ever reported.
    std::erase_if(touches_, [](const Touch& t) { return t.ended || t.canceled; });
    for (Touch& t : touches_) {
        // Makes the next movement count from where the finger was at the end of the last frame.
        t.previous = t.position;
        t.began = t.moved = false;
        if (t.endNextFrame) t.ended = true;
    }
}

void DeviceTranslator::endFrame() {
    // Joystick buttons held by any pad.
    for (int b = 0; b < kJoystickButtonCount; ++b) {
        // Pads are the source of truth for joystick buttons, so held is rebuilt here and overrides
        // what padButton() left during the frame.
        bool down = std::any_of(pads_.begin(), pads_.end(), [&](const auto& p) { return p.second.buttons[static_cast<std::size_t>(b)]; });
        input_.held[static_cast<int>(joystickButton(b))] = down;
    }
    input_.gamepadAxes.fill(0.0f);
    const auto merge = [&](int axis, float value) {
        // The dead zone cuts off without rescaling: at 0.1 a value of 0.1 reads 0, but 0.11 stays
        // 0.11. Between pads the larger magnitude wins with its sign kept, so 0.4 and -0.9 give
        // -0.9; on a tie the pad with the lower instance id stays.
        if (std::abs(value) <= deadZone_) return;
        float& slot = input_.gamepadAxes[static_cast<std::size_t>(axis)];
        if (std::abs(value) > std::abs(slot)) slot = value;
    };
    for (const auto& [id, pad] : pads_) {
        const auto& a = pad.axes;
        const float lt = a[SDL_CONTROLLER_AXIS_TRIGGERLEFT], rt = a[SDL_CONTROLLER_AXIS_TRIGGERRIGHT];
        merge(0, a[SDL_CONTROLLER_AXIS_LEFTX]);
        // SDL counts stick y as positive downwards, so both y axes are negated to make up
        // positive.
        merge(1, -a[SDL_CONTROLLER_AXIS_LEFTY]);
        merge(2, a[SDL_CONTROLLER_AXIS_RIGHTX]);
        merge(3, -a[SDL_CONTROLLER_AXIS_RIGHTY]);
        // Taken per pad before merging: left 1 and right 0.25 give -0.75, and triggers on two
        // different pads don't cancel each other.
        merge(4, rt - lt);
        // The d-pad is read from button slots as numbered by joystickIndexOf(), giving -1, 0 or 1;
        // opposite directions held together give 0.
        merge(5, static_cast<float>(pad.buttons[14]) - static_cast<float>(pad.buttons[13]));
        merge(6, static_cast<float>(pad.buttons[11]) - static_cast<float>(pad.buttons[12]));
        merge(8, lt);
        merge(9, rt);
    }
    input_.gamepadCount = static_cast<int>(pads_.size());

    input_.touches.clear();
    for (const Touch& t : touches_) {
        TouchPoint p;
        p.fingerId = t.id;
        p.position = t.position;
        // A new touch reports no movement even if the finger has already moved since it went down;
        // that motion shows only in the position.
        p.movement = t.began ? Vec2(0) : t.position - t.previous;
        // Several flags can be set at once, so the order decides: a finger that moved and lifted
        // is Ended, and focus loss overrides everything. A tap within one frame has began and
        // endNextFrame but not ended, so it reads Began here and Ended next time.
        p.phase = t.canceled ? TouchPhase::Canceled
                  : t.ended  ? TouchPhase::Ended
                  : t.began  ? TouchPhase::Began
                  : t.moved  ? TouchPhase::Moved
                             : TouchPhase::Stationary;
        input_.touches.push_back(p);
    }
}

void DeviceTranslator::poll(const std::function<void(const SDL_Event&)>& observer) {
    beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The observer runs after the event has been applied, so input() already reflects it,
        // except for what endFrame() works out.
        handle(e);
        if (observer) observer(e);
    }
    endFrame();
}

// ---- Events -----------------------------------------------------------------------
void DeviceTranslator::setKey(KeyCode code, bool down) {
    if (code == KeyCode::None) return;
    const int i = static_cast<int>(code);
    // An edge is recorded only when the state changes, so a repeated down adds no press. A press
    // and release in one frame sets both edges and leaves held false.
    if (down && !input_.held[i]) input_.pressed[i] = true;
    if (!down && input_.held[i]) input_.released[i] = true;
    input_.held[i] = down;
}

void DeviceTranslator::releaseAll() {
    // Going through setKey() records a released edge for each held code, joystick codes included.
    for (int i = 0; i < kKeyCodeCount; ++i)
        if (input_.held[i]) setKey(static_cast<KeyCode>(i), false);
    for (auto& [id, pad] : pads_) {
        // Without this, endFrame() would read the old pad buttons and turn held back on. A button
        // or stick that is physically still in use reads as idle until SDL sends another event for
        // it.
        pad.buttons.reset();
        pad.axes.fill(0.0f);
    }
    for (Touch& t : touches_) t.canceled = true;
    // Keeps later mouse motion from being passed on as a finger drag until the next left press.
    mouseTouchDown_ = false;
}

void DeviceTranslator::padButton(std::int32_t pad, int button, bool down) {
    const int index = joystickIndexOf(button);
    if (index < 0) return;
    // Updated before the edge checks; the release check below skips this pad and asks only the
    // others.
    Pad& p = pads_[pad];
    p.buttons[static_cast<std::size_t>(index)] = down;
    const int code = static_cast<int>(joystickButton(index));
    // Edges per event, so a press and release within one frame still shows.
    if (down && !input_.held[code]) input_.pressed[code] = true;
    // A button shared by two pads counts as released only when the last pad lets go.
    if (!down) {
        const bool otherHolds = std::any_of(pads_.begin(), pads_.end(), [&](const auto& q) {
            return q.first != pad && q.second.buttons[static_cast<std::size_t>(index)];
        });
        if (!otherHolds) input_.released[code] = true;
    }
    // A release doesn't clear held here, since another pad may still hold the button; endFrame()
    // settles the final value.
    input_.held[code] = input_.held[code] || down;
}

DeviceTranslator::Touch* DeviceTranslator::findTouch(std::int64_t device, std::int64_t finger) {
    for (Touch& t : touches_)
        if (t.device == device && t.finger == finger && !t.ended && !t.canceled && !t.endNextFrame) return &t;
    return nullptr;
}

void DeviceTranslator::touchDown(std::int64_t device, std::int64_t finger, const Vec2& position) {
    if (findTouch(device, finger)) return;
    // Takes the lowest id not in the list: with 0 and 2 in use the new touch gets 1. Touches that
    // finished this frame still hold their ids, so no two entries in one frame share an id.
    int id = 0;
    while (std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; })) ++id;
    Touch t;
    t.device = device;
    t.finger = finger;
    t.id = id;
    t.position = t.previous = position;
    t.began = true;
    touches_.push_back(t);
}

void DeviceTranslator::touchMove(std::int64_t device, std::int64_t finger, const Vec2& position) {
    // Motion of an unknown finger is dropped, which also covers a finger still on the screen after
    // focus loss canceled its touch.
    if (Touch* t = findTouch(device, finger)) {
        t->position = position;
        t->moved = true;
    }
}

void DeviceTranslator::touchUp(std::int64_t device, std::int64_t finger, const Vec2& position) {
    if (Touch* t = findTouch(device, finger)) {
        t->position = position;
        // Ending at once would hide the Began phase, so the end waits for the next beginFrame().
        // That frame then shows Ended with zero movement, because previous has caught up with
        // position.
        if (t->began) t->endNextFrame = true;
        else t->ended = true;
    }
}

Vec2 DeviceTranslator::fromNormalized(float x, float y) const {
    // Maps 0..1 onto the first to last pixel, matching fromWindow(). At 1280 by 720, (0, 0) at the
    // top left becomes (0, 719) and (1, 1) becomes (1279, 0). The max keeps a zero-sized window
    // from giving a negative span.
    const Vec2 span = glm::max(input_.screenSize - 1.0f, Vec2(0));
    return {x * span.x, (1.0f - y) * span.y};
}

// Flips y about the last row: with a height of 720, row 0 becomes 719 and row 719 becomes 0.
Vec2 DeviceTranslator::fromWindow(float x, float y) const { return {x, input_.screenSize.y - 1.0f - y}; }

void DeviceTranslator::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: input_.quitRequested = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Takes effect at once, so later events in the same frame are converted with
                    // the new height.
                    input_.screenSize = {static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
                    input_.resized = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE: input_.quitRequested = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input_.focused = false;
                    releaseAll();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: input_.focused = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped; after releaseAll() a repeat of a key still down would
            // otherwise count as a new press.
            if (e.key.repeat == 0) setKey(keyCodeFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: input_.text += e.text.text; break;
        case SDL_MOUSEMOTION: {
            // Mouse events SDL makes up from fingers are left out: the input state
            // derives the mouse from touches itself, and Mouse0 must stay a real button.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.mousePosition = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // Motion is summed because many events can arrive in one frame; yrel grows downwards,
            // hence the minus.
            input_.mouseDelta += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
            if (mouseTouch_ && mouseTouchDown_)
                touchMove(kMouseDevice, 0, input_.mousePosition);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            input_.mousePosition = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            setKey(mouseCode(e.button.button), down);
            // The click counts twice on purpose: as Mouse0 through setKey() and as a finger here.
            if (mouseTouch_ && e.button.button == SDL_BUTTON_LEFT) {
                if (down) touchDown(kMouseDevice, 0, input_.mousePosition);
                else touchUp(kMouseDevice, 0, input_.mousePosition);
                mouseTouchDown_ = down;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // With flipped scrolling SDL reports the values reversed, so they are turned back to
            // keep y up. The precise values can be fractions of a notch.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input_.wheel += Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
            break;
        }
        case SDL_FINGERDOWN:
            touchDown(e.tfinger.touchId, e.tfinger.fingerId, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            touchMove(e.tfinger.touchId, e.tfinger.fingerId, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            touchUp(e.tfinger.touchId, e.tfinger.fingerId, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event which is a device index, while the other controller events carry an
            // instance id. The controller has to be opened to learn the id that keys pads_.
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            Pad& pad = pads_[id];
            // SDL counts opens of the same controller, so closing here gives back only the extra
            // reference and the stored handle stays usable.
            if (pad.handle) SDL_GameControllerClose(gc);  // already open under this id
            else pad.handle = gc;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            for (int b = 0; b < kJoystickButtonCount; ++b)
                if (it->second.buttons[static_cast<std::size_t>(b)]) {
                    it->second.buttons[static_cast<std::size_t>(b)] = false;
                    const int code = static_cast<int>(joystickButton(b));
                    const bool otherHolds = std::any_of(pads_.begin(), pads_.end(), [&](const auto& q) {
                        return q.first != it->first && q.second.buttons[static_cast<std::size_t>(b)];
                    });
                    // The edge must be recorded now: after the erase, endFrame() clears held but
                    // never sets released.
                    if (!otherHolds) input_.released[code] = true;
                }
            if (it->second.handle) SDL_GameControllerClose(it->second.handle);
            pads_.erase(it);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Guards the fixed array of 6 axes in Pad; the SDL field is unsigned, so an upper
            // bound is enough.
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                pads_[e.caxis.which].axes[static_cast<std::size_t>(e.caxis.axis)] = axisValue(e.caxis.value);
            break;
        default: break;
    }
}

}  // namespace Halvenmark::Fennick::Platform

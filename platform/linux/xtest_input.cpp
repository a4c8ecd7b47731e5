#include "platform/linux/xtest_input.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/log.h"
#include "platform/linux/x11_error_handlers.h"

namespace quivan {
namespace {

constexpr int kKeyCodeOffset = 8;  // X server key code = evdev code + 8
constexpr int kWheelNotch = 120;
constexpr int kButtonLeft = 1;
constexpr int kButtonMiddle = 2;
constexpr int kButtonRight = 3;
constexpr int kButtonWheelForward = 4;
constexpr int kButtonWheelBackward = 5;
constexpr uint16_t kScanCapsLock = 0x3A;

// Extended scan codes (the byte after 0xE0) and their evdev codes.
struct ExtendedKey {
    uint8_t scan;
    uint16_t evdev;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x10, 165},  // previous song
    {0x19, 163},  // next song
    {0x1C, 96},   // keypad Enter
    {0x1D, 97},   // right Control
    {0x20, 113},  // mute
    {0x21, 140},  // calculator
    {0x22, 164},  // play/pause
    {0x24, 166},  // stop CD
    {0x2E, 114},  // volume down
    {0x30, 115},  // volume up
    {0x32, 172},  // home page
    {0x35, 98},   // keypad slash
    {0x37, 99},   // Print Screen
    {0x38, 100},  // right Alt
    {0x47, 102},  // Home
    {0x48, 103},  // Up
    {0x49, 104},  // Page Up
    {0x4B, 105},  // Left
    {0x4D, 106},  // Right
    {0x4F, 107},  // End
    {0x50, 108},  // Down
    {0x51, 109},  // Page Down
    {0x52, 110},  // Insert
    {0x53, 111},  // Delete
    {0x5B, 125},  // left GUI
    {0x5C, 126},  // right GUI
    {0x5D, 127},  // menu
    {0x5E, 116},  // power
    {0x5F, 142},  // sleep
    {0x63, 143},  // wake up
    {0x65, 217},  // search
    {0x66, 156},  // bookmarks
    {0x67, 173},  // refresh
    {0x68, 128},  // stop
    {0x69, 159},  // forward
    {0x6A, 158},  // back
    {0x6B, 157},  // computer
    {0x6C, 155},  // mail
    {0x6D, 226},  // media
};

// Media and browser virtual keys and their keysyms.
struct MediaKey {
    uint16_t virtual_key;
    KeySym keysym;
};
constexpr MediaKey kMediaKeys[] = {
    {kVkBrowserBack, XF86XK_Back},
    {kVkBrowserForward, XF86XK_Forward},
    {kVkBrowserRefresh, XF86XK_Reload},
    {kVkBrowserStop, XF86XK_Stop},
    {kVkBrowserSearch, XF86XK_Search},
    {kVkBrowserFavorites, XF86XK_Favorites},
    {kVkBrowserHome, XF86XK_HomePage},
    {kVkVolumeMute, XF86XK_AudioMute},
    {kVkVolumeDown, XF86XK_AudioLowerVolume},
    {kVkVolumeUp, XF86XK_AudioRaiseVolume},
    {kVkMediaNextTrack, XF86XK_AudioNext},
    {kVkMediaPrevTrack, XF86XK_AudioPrev},
    {kVkMediaStop, XF86XK_AudioStop},
    {kVkMediaPlayPause, XF86XK_AudioPlay},
    {kVkLaunchMail, XF86XK_Mail},
    {kVkLaunchApp1, XF86XK_MyComputer},
};

// Scan codes of virtual keys on the US layout, for keys the layout does not move (letters and
// digits are looked up in the server's keymap first).
uint16_t UsLayoutScanCode(uint16_t vk) {
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        const char* letters =
            "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32"
            "\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
        for (int i = 0; i < 26; ++i)
            t['A' + i] = static_cast<uint8_t>(letters[i]);
        t['0'] = 0x0B;
        for (int i = 1; i <= 9; ++i)
            t['0' + i] = static_cast<uint16_t>(0x01 + i);
        const uint16_t numpad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int i = 0; i < 10; ++i)
            t[0x60 + i] = numpad[i];
        for (int i = 0; i < 10; ++i)
            t[0x70 + i] = static_cast<uint16_t>(0x3B + i);  // F1-F10
        t[0x7A] = 0x57;                                     // F11
        t[0x7B] = 0x58;                                     // F12
        const std::pair<uint16_t, uint16_t> others[] = {
            {0x08, 0x0E},   {0x09, 0x0F},   {0x0D, 0x1C},   {0x10, 0x2A},   {0x11, 0x1D},
            {0x12, 0x38},   {0x14, 0x3A},   {0x1B, 0x01},   {0x20, 0x39},   {0x21, 0xE049},
            {0x22, 0xE051}, {0x23, 0xE04F}, {0x24, 0xE047}, {0x25, 0xE04B}, {0x26, 0xE048},
            {0x27, 0xE04D}, {0x28, 0xE050}, {0x2C, 0xE037}, {0x2D, 0xE052}, {0x2E, 0xE053},
            {0x5B, 0xE05B}, {0x5C, 0xE05C}, {0x5D, 0xE05D}, {0x6A, 0x37},   {0x6B, 0x4E},
            {0x6D, 0x4A},   {0x6E, 0x53},   {0x6F, 0xE035}, {0x90, 0x45},   {0x91, 0x46},
            {0xA0, 0x2A},   {0xA1, 0x36},   {0xA2, 0x1D},   {0xA3, 0xE01D}, {0xA4, 0x38},
            {0xA5, 0xE038}, {0xA6, 0xE06A}, {0xA7, 0xE069}, {0xA8, 0xE067}, {0xA9, 0xE068},
            {0xAA, 0xE065}, {0xAB, 0xE066}, {0xAC, 0xE032}, {0xAD, 0xE020}, {0xAE, 0xE02E},
            {0xAF, 0xE030}, {0xB0, 0xE019}, {0xB1, 0xE010}, {0xB2, 0xE024}, {0xB3, 0xE022},
            {0xB4, 0xE06C}, {0xB6, 0xE06B}, {0xB7, 0xE021}, {0xBA, 0x27},   {0xBB, 0x0D},
            {0xBC, 0x33},   {0xBD, 0x0C},   {0xBE, 0x34},   {0xBF, 0x35},   {0xC0, 0x29},
            {0xDB, 0x1A},   {0xDC, 0x2B},   {0xDD, 0x1B},   {0xDE, 0x28},   {0xE2, 0x56},
        };
        for (const auto& [key, scan] : others)
            t[key] = scan;
        return t;
    }();
    return vk < table.size() ? table[vk] : 0;
}

Window WindowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
        value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr)
        XFree(data);
    return value;
}

std::vector<long> CardinalOrAtomList(Display* display, Window window, Atom property,
                                     Atom wanted_type) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, 64, False, wanted_type, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr && type == wanted_type && format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

// The child of the root window that contains `window` (the window itself for a top-level).
Window TopLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    while (window != None && window != root) {
        Window window_root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &window_root, &parent, &children, &count))
            return None;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return None;
}

// The window manager's active window, else the top-level window holding the focus.
Window ForegroundWindow(Display* display, const XTestInput::Atoms& atoms) {
    const Window root = DefaultRootWindow(display);
    const Window active = WindowProperty(display, root, atoms.active_window);
    if (active != None)
        return active;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return None;
    return TopLevelOf(display, focus);
}

bool IsMaximised(Display* display, Window window, const XTestInput::Atoms& atoms) {
    const auto states = CardinalOrAtomList(display, window, atoms.wm_state, XA_ATOM);
    const Atom vertical = atoms.maximized_vert;
    const Atom horizontal = atoms.maximized_horz;
    bool has_vertical = false;
    bool has_horizontal = false;
    for (long state : states) {
        has_vertical |= static_cast<Atom>(state) == vertical;
        has_horizontal |= static_cast<Atom>(state) == horizontal;
    }
    return has_vertical && has_horizontal;
}

}  // namespace

int ScanCodeToX11KeyCode(uint16_t scan_code, bool extended) {
    const uint8_t low = static_cast<uint8_t>(scan_code);
    if (extended || (scan_code >> 8) == 0xE0) {
        for (const ExtendedKey& key : kExtendedKeys) {
            if (key.scan == low)
                return key.evdev + kKeyCodeOffset;
        }
        return 0;
    }
    if (scan_code >> 8)
        return 0;
    // Set 1 and evdev share numbering from Escape (1) to keypad period (0x53) and F11/F12.
    if ((low >= 0x01 && low <= 0x53) || (low >= 0x56 && low <= 0x58))
        return low + kKeyCodeOffset;
    if (low == 0x54)
        return 99 + kKeyCodeOffset;  // Alt+Print Screen
    return 0;
}

std::unique_ptr<XTestInput> XTestInput::Open(const char* display_name) {
    Display* display = XOpenDisplay(display_name);
    if (display == nullptr) {
        Log("input: cannot open the X display %s", display_name ? display_name : "");
        return nullptr;
    }
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        Log("input: the X display has no XTest extension");
        XCloseDisplay(display);
        return nullptr;
    }
    // Our own events must not be held back by another client's server grab.
    XTestGrabControl(display, True);
    auto input = std::unique_ptr<XTestInput>(new XTestInput(display));
    int randr_event = 0;
    int randr_error = 0;
    input->have_randr_ = XRRQueryExtension(display, &randr_event, &randr_error) &&
                         XRRQueryVersion(display, &major, &minor) &&
                         (major > 1 || (major == 1 && minor >= 3));
    return input;
}

XTestInput::XTestInput(_XDisplay* display) : display_(display) {
    // X errors (a window that went away between two requests) are logged, never fatal.
    HandleX11Errors(display, [](const X11Error& error) {
        Log("X error: %s (request %d, resource 0x%lx)", error.text.c_str(), error.request_code,
            error.resource);
    });
    atoms_.active_window = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    atoms_.wm_state = XInternAtom(display, "_NET_WM_STATE", False);
    atoms_.maximized_vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    atoms_.maximized_horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    atoms_.frame_extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    atoms_.caps_lock = XInternAtom(display, "Caps Lock", False);
}

XTestInput::~XTestInput() {
    StopHandlingX11Errors(display_);
    XCloseDisplay(display_);
}

void XTestInput::InjectMouse(const MouseInput& input) {
    std::lock_guard<std::mutex> lock(mutex_);
    Display* display = display_;
    const uint32_t flags = input.flags;

    if (flags & kMouseMove) {
        if (flags & kMouseAbsolute) {
            // The primary monitor, else the whole screen.
            int left = 0;
            int top = 0;
            int width = DisplayWidth(display, DefaultScreen(display));
            int height = DisplayHeight(display, DefaultScreen(display));
            if (have_randr_) {
                const Window root = DefaultRootWindow(display);
                const RROutput primary = XRRGetOutputPrimary(display, root);
                XRRScreenResources* resources =
                    primary != None ? XRRGetScreenResourcesCurrent(display, root) : nullptr;
                XRROutputInfo* output =
                    resources ? XRRGetOutputInfo(display, resources, primary) : nullptr;
                XRRCrtcInfo* crtc = output && output->crtc != None
                                        ? XRRGetCrtcInfo(display, resources, output->crtc)
                                        : nullptr;
                if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
                    left = crtc->x;
                    top = crtc->y;
                    width = static_cast<int>(crtc->width);
                    height = static_cast<int>(crtc->height);
                }
                if (crtc)
                    XRRFreeCrtcInfo(crtc);
                if (output)
                    XRRFreeOutputInfo(output);
                if (resources)
                    XRRFreeScreenResources(resources);
            }
            const auto scale = [](int32_t position, int size) {
                const int64_t clamped = position < 0 ? 0 : position > 65535 ? 65535 : position;
                return static_cast<int>(clamped * size / 65536);
            };
            XTestFakeMotionEvent(display, DefaultScreen(display), left + scale(input.dx, width),
                                 top + scale(input.dy, height), CurrentTime);
        } else {
            XTestFakeRelativeMotionEvent(display, input.dx, input.dy, CurrentTime);
        }
    }

    const uint32_t button_flags = kMouseLeftDown | kMouseLeftUp | kMouseRightDown | kMouseRightUp |
                                  kMouseMiddleDown | kMouseMiddleUp;
    if (flags & button_flags) {
        // A press of a button that is already down (the phone repeats DOWN while a button is
        // held) keeps it held rather than pressing it twice.
        Window root = None;
        Window child = None;
        int root_x = 0;
        int root_y = 0;
        int x = 0;
        int y = 0;
        unsigned int state = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y,
                      &state);
        const struct {
            uint32_t down;
            uint32_t up;
            int button;
            unsigned int mask;
        } buttons[] = {{kMouseLeftDown, kMouseLeftUp, kButtonLeft, Button1Mask},
                       {kMouseRightDown, kMouseRightUp, kButtonRight, Button3Mask},
                       {kMouseMiddleDown, kMouseMiddleUp, kButtonMiddle, Button2Mask}};
        for (const auto& b : buttons) {
            bool down = (state & b.mask) != 0;
            if ((flags & b.down) && !down) {
                XTestFakeButtonEvent(display, b.button, True, CurrentTime);
                down = true;
            }
            if ((flags & b.up) && down) {
                XTestFakeButtonEvent(display, b.button, False, CurrentTime);
            }
        }
    }

    if (flags & kMouseWheel) {
        wheel_remainder_ += input.mouse_data;
        const int clicks = wheel_remainder_ / kWheelNotch;
        wheel_remainder_ -= clicks * kWheelNotch;
        if (clicks > 0)
            ClickWheel(kButtonWheelForward, clicks);
        if (clicks < 0)
            ClickWheel(kButtonWheelBackward, -clicks);
    }
    XSync(display, False);
}

void XTestInput::ClickWheel(int button, int clicks) {
    for (int i = 0; i < clicks; ++i) {
        XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    }
}

void XTestInput::InjectKey(const KeyInput& input) {
    std::lock_guard<std::mutex> lock(mutex_);
    int key_code = 0;
    if (input.flags & kKeyScanCode) {
        key_code = ScanCodeToX11KeyCode(input.scan_code, input.flags & kKeyExtended);
    } else {
        for (const MediaKey& media : kMediaKeys) {
            if (media.virtual_key == input.virtual_key) {
                key_code = XKeysymToKeycode(display_, media.keysym);
                break;
            }
        }
        if (key_code == 0) {
            const uint16_t scan = VirtualKeyToScanCodeLocked(input.virtual_key);
            key_code = scan != 0 ? ScanCodeToX11KeyCode(scan, false) : 0;
        }
    }
    if (key_code == 0)
        return;  // no such key here
    XTestFakeKeyEvent(display_, static_cast<unsigned>(key_code), !(input.flags & kKeyUp),
                      CurrentTime);
    XSync(display_, False);
}

bool XTestInput::IsCapsLockOn() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool toggled = false;
    Bool state = False;
    int index = 0;
    if (XkbGetNamedIndicator(display_, atoms_.caps_lock, &index, &state, nullptr, nullptr)) {
        toggled = state;
    } else {
        XkbStateRec keyboard{};
        if (XkbGetState(display_, XkbUseCoreKbd, &keyboard) == Success) {
            toggled = (keyboard.locked_mods & LockMask) != 0;
        }
    }
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    const int caps = ScanCodeToX11KeyCode(kScanCapsLock, false);
    const bool held = (keys[caps / 8] >> (caps % 8)) & 1;
    return toggled || held;
}

uint16_t XTestInput::VirtualKeyToScanCode(uint16_t virtual_key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return VirtualKeyToScanCodeLocked(virtual_key);
}

uint16_t XTestInput::VirtualKeyToScanCodeLocked(uint16_t virtual_key) {
    // Letters and digits sit where the server's layout puts them.
    KeySym keysym = NoSymbol;
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        keysym = XK_a + (virtual_key - 'A');
    if (virtual_key >= '0' && virtual_key <= '9')
        keysym = XK_0 + (virtual_key - '0');
    if (keysym != NoSymbol) {
        const int key_code = XKeysymToKeycode(display_, keysym);
        const int scan = key_code - kKeyCodeOffset;
        if (scan >= 0x02 && scan <= 0x35 && ScanCodeToX11KeyCode(scan, false) == key_code) {
            return static_cast<uint16_t>(scan);
        }
    }
    return UsLayoutScanCode(virtual_key);
}

void XTestInput::MoveForegroundWindow(int dx, int dy) {
    std::lock_guard<std::mutex> lock(mutex_);
    Display* display = display_;
    const Window window = ForegroundWindow(display, atoms_);
    if (window == None || IsMaximised(display, window, atoms_))
        return;

    // Outer top-left: the window's origin on the root, less its border and the frame the
    // window manager drew around it. With the default north-west gravity a move request names
    // that corner.
    const Window root = DefaultRootWindow(display);
    Window geometry_root = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, window, &geometry_root, &x, &y, &width, &height, &border, &depth)) {
        return;
    }
    int root_x = 0;
    int root_y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &root_x, &root_y, &child))
        return;
    const auto extents = CardinalOrAtomList(display, window, atoms_.frame_extents, XA_CARDINAL);
    const long frame_left = extents.size() == 4 ? extents[0] : 0;
    const long frame_top = extents.size() == 4 ? extents[2] : 0;
    const int outer_x = root_x - static_cast<int>(border) - static_cast<int>(frame_left);
    const int outer_y = root_y - static_cast<int>(border) - static_cast<int>(frame_top);
    XMoveWindow(display, window, outer_x + dx, outer_y + dy);
    XSync(display, False);
}

}  // namespace quivan

/*
 * Turns characters and X key names into key codes and queues fake key events on a display
 * connection of its own. Type maps characters directly and flushes once after the whole text;
 * Down, Up and Chord go through Send, which looks a key up by name and flushes after each event.
 */
#include "XKeyboard.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <vector>

namespace qor::test {

// The XTest header is not installed with the run-time library, so its one call is looked up.
using FakeKeyEvent = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);

struct XKeyboard::Impl {
    Display* display = nullptr;
    void* library = nullptr;
    FakeKeyEvent fakeKey = nullptr;
};

XKeyboard::XKeyboard() : impl_(new Impl) {
    impl_->display = XOpenDisplay(nullptr);
    impl_->library = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    // To glibc's dlsym a null handle means a search of the whole program, not a failure.
    if (impl_->library)
        impl_->fakeKey = reinterpret_cast<FakeKeyEvent>(dlsym(impl_->library, "XTestFakeKeyEvent"));
}

XKeyboard::~XKeyboard() {
    // The display closes before the library unloads, because libXtst hooks clean-up code into the
    // connection that XCloseDisplay calls.
    if (impl_->display)
        XCloseDisplay(impl_->display);
    if (impl_->library)
        dlclose(impl_->library);
    delete impl_;
}

bool XKeyboard::Valid() const {
    return impl_->display && impl_->fakeKey;
}

bool XKeyboard::Type(const std::string& text) {
    if (!Valid())
        return false;
    for (char c : text) {
        // Letters, digits, blank and ';' are their own Latin-1 key symbols.
        const KeySym symbol = c == '\n' ? XK_Return : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(impl_->display, symbol);
        if (code == 0)
            return false;
        impl_->fakeKey(impl_->display, code, True, 0);
        impl_->fakeKey(impl_->display, code, False, 0);
    }
    XFlush(impl_->display);
    return true;
}

bool XKeyboard::Send(const std::string& key, bool press) {
    if (!Valid())
        return false;
    const KeySym symbol = XStringToKeysym(key.c_str());
    // NoSymbol also marks empty slots of the keyboard map, so looking it up could yield a real
    // key.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(impl_->display, symbol);
    if (code == 0)
        return false;
    impl_->fakeKey(impl_->display, code, press ? True : False, 0);
    XFlush(impl_->display);
    return true;
}

bool XKeyboard::Down(const std::string& key) {
    return Send(key, true);
}

bool XKeyboard::Up(const std::string& key) {
    return Send(key, false);
}

bool XKeyboard::Chord(const std::string& keys) {
    std::vector<std::string> parts;
    // "Control_L+n" splits into "Control_L" and "n"; a name without '+' is the single part.
    for (size_t start = 0;;) {
        const size_t plus = keys.find('+', start);
        parts.push_back(keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    bool ok = true;
    // Down stands before && so that a failed key doesn't keep later ones from being pressed.
    for (const std::string& part : parts)
        ok = Down(part) && ok;
    // Releases in reverse order, n before Control_L, and tries each part even after a failure, so
    // that no modifier stays held.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        ok = Up(*part) && ok;
    return ok;
}

} // namespace qor::test

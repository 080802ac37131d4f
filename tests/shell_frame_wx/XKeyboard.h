// Key presses sent to the X server as a keyboard sends them (the XTest extension), several at a
// time and without waiting for the program to take each one, the way a quick typist or a tool
// such as xdotool sends them. The program under test is never yielded to in between.
#pragma once
#include <string>

namespace qor::test {

class XKeyboard {
public:
    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    // False when there is no display or no XTest extension.
    bool Valid() const;
    // Presses and releases the key of each character (letters, digits, blank, ';' and '\n' for
    // Return) and hands them to the server at once.
    bool Type(const std::string& text);
    // A key with its modifiers held, named as X names them, joined by '+': "Control_L+n",
    // "Control_L+Shift_L+Tab", "F7".
    bool Chord(const std::string& keys);
    // One key pressed or released ("Control_L").
    bool Down(const std::string& key);
    bool Up(const std::string& key);

private:
    bool Send(const std::string& key, bool press);

    struct Impl;
    Impl* impl_;
};

} // namespace qor::test

// Command routing as the programs' menus, toolbars and accelerators expect it: a command id goes
// to the active view first, then to the main frame, then to the application, and the first of
// them whose table holds a handler for the id carries it out. The enabled and checked state of
// a menu item or button comes from the first update rule found on the same path; a rule that
// does not decide the enabled state leaves it to whether any target handles the id, and an id
// that no target handles is disabled whatever a rule says. A disabled command is never carried out, whether it comes
// from a menu, a key or a button.
//
// The tables are plain data; the wx side (platform/wx/WxCommandBridge.h) only turns menu and
// update events into calls of this router.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qor {

using CommandId = uint32_t;

// The state an update rule sets for one command.
class CommandUi {
public:
    explicit CommandUi(CommandId id) : id_(id) {}
    CommandId Id() const { return id_; }
    void Enable(bool enabled = true) {
        enabled_ = enabled;
        enableDecided_ = true;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) { check_ = check; }
    // A radio mark (one of a group, such as the visual themes).
    void SetRadio(bool on = true) {
        radio_ = true;
        check_ = on ? 1 : 0;
    }
    // A text of the moment for the command's menu item (tool bars keep their tips).
    void SetText(std::string text) { text_ = std::move(text); }
    bool Enabled() const { return enabled_; }
    bool EnableDecided() const { return enableDecided_; }
    const std::optional<std::string>& Text() const { return text_; }
    int Check() const { return check_; }
    bool Radio() const { return radio_; }

private:
    CommandId id_;
    bool enabled_ = true;
    bool enableDecided_ = false;
    int check_ = 0;
    bool radio_ = false;
    std::optional<std::string> text_;
};

using CommandHandler = std::function<void(CommandId)>;
using CommandUpdateRule = std::function<void(CommandUi&)>;

// One target's map of command ids (single ids and inclusive ranges) to handlers and update
// rules. The first entry added for an id wins, as in a message map.
class CommandTable {
public:
    void On(CommandId id, CommandHandler handler) { OnRange(id, id, std::move(handler)); }
    void OnRange(CommandId first, CommandId last, CommandHandler handler);
    void Update(CommandId id, CommandUpdateRule rule) { UpdateRange(id, id, std::move(rule)); }
    void UpdateRange(CommandId first, CommandId last, CommandUpdateRule rule);

    const CommandHandler* FindHandler(CommandId id) const;
    const CommandUpdateRule* FindUpdateRule(CommandId id) const;

private:
    struct HandlerEntry {
        CommandId first, last;
        CommandHandler handler;
    };
    struct RuleEntry {
        CommandId first, last;
        CommandUpdateRule rule;
    };
    std::vector<HandlerEntry> handlers_;
    std::vector<RuleEntry> rules_;
};

// A view, frame or application: anything that owns a command table.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    CommandTable& Commands() { return commands_; }
    const CommandTable& Commands() const { return commands_; }

private:
    CommandTable commands_;
};

struct CommandState {
    bool enabled = false;
    int check = 0;
    bool radio = false;
    std::optional<std::string> text;
};

class CommandRouter {
public:
    void SetApplication(CommandTarget* application) { application_ = application; }
    void SetFrame(CommandTarget* frame) { frame_ = frame; }
    void SetActiveView(CommandTarget* view) { activeView_ = view; }
    CommandTarget* ActiveView() const { return activeView_; }

    CommandState QueryState(CommandId id) const;
    // Some target on the route has a handler for the command (whether or not it is enabled now).
    bool Handles(CommandId id) const;
    // Carries out the command when it is enabled; true when a handler ran.
    bool Execute(CommandId id) const;

private:
    template <typename Visit>
    void Walk(Visit visit) const;

    CommandTarget* activeView_ = nullptr;
    CommandTarget* frame_ = nullptr;
    CommandTarget* application_ = nullptr;
};

} // namespace qor

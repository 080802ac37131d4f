/*
 * Finds who carries out a command and what state its menu item shows. Walk goes through the
 * targets in routing order, and each target's CommandTable is searched for a handler or a rule.
 * Execute first asks QueryState, so the same decision that greys an item also blocks the command.
 */
#include "platform/CommandRouter.h"

namespace qor {

void CommandTable::OnRange(CommandId first, CommandId last, CommandHandler handler) {
    handlers_.push_back(HandlerEntry{first, last, std::move(handler)});
}

void CommandTable::UpdateRange(CommandId first, CommandId last, CommandUpdateRule rule) {
    rules_.push_back(RuleEntry{first, last, std::move(rule)});
}

// Entries are searched in the order they were added, so a single id must be added before a range
// that covers it. The pointer leads into the vector and is void once another entry is added.
const CommandHandler* CommandTable::FindHandler(CommandId id) const {
    for (const HandlerEntry& e : handlers_)
        if (id >= e.first && id <= e.last)
            return &e.handler;
    return nullptr;
}

const CommandUpdateRule* CommandTable::FindUpdateRule(CommandId id) const {
    for (const RuleEntry& e : rules_)
        if (id >= e.first && id <= e.last)
            return &e.rule;
    return nullptr;
}

// Skips targets that are not set and stops at the first one for which `visit` returns true.
template <typename Visit>
void CommandRouter::Walk(Visit visit) const {
    for (CommandTarget* target : {activeView_, frame_, application_})
        if (target && visit(*target))
            return;
}

CommandState CommandRouter::QueryState(CommandId id) const {
    const CommandHandler* handler = nullptr;
    Walk([&](const CommandTarget& t) { return (handler = t.Commands().FindHandler(id)) != nullptr; });

    CommandUi ui(id);
    // Searched apart from the handler, so the two may come from different targets: a rule in the
    // view can govern a command that the frame carries out.
    const CommandUpdateRule* rule = nullptr;
    Walk([&](const CommandTarget& t) { return (rule = t.Commands().FindUpdateRule(id)) != nullptr; });
    if (rule)
        (*rule)(ui);

    CommandState state;
    // A rule never enables what nobody would carry out: such a command could only do nothing.
    state.enabled = handler != nullptr && (!ui.EnableDecided() || ui.Enabled());
    state.check = ui.Check();
    state.radio = ui.Radio();
    state.text = ui.Text();
    return state;
}

bool CommandRouter::Handles(CommandId id) const {
    const CommandHandler* handler = nullptr;
    Walk([&](const CommandTarget& t) { return (handler = t.Commands().FindHandler(id)) != nullptr; });
    return handler != nullptr;
}

bool CommandRouter::Execute(CommandId id) const {
    if (!QueryState(id).enabled)
        return false;
    // Looked up again because QueryState hands back only the state, and the update rule it ran may
    // have changed the tables.
    const CommandHandler* handler = nullptr;
    Walk([&](const CommandTarget& t) { return (handler = t.Commands().FindHandler(id)) != nullptr; });
    if (!handler)
        return false;
    // The handler may change the active view or the tables; run a copy.
    CommandHandler run = *handler;
    run(id);
    return true;
}

} // namespace qor

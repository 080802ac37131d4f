// The problems the last validation found, each naming the main-window control that holds the
// offending value, in the order they were found. The window lists them and colours the controls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor::portscribe {

struct Message {
    uint32_t control = 0;
    std::string text;
    bool operator==(const Message&) const = default;
};

class MessageList {
public:
    void Clear() { messages_.clear(); }
    void Add(uint32_t control, std::string text) { messages_.push_back({control, std::move(text)}); }

    bool Empty() const { return messages_.empty(); }
    const std::vector<Message>& Entries() const { return messages_; }
    // The first message on the control, or null.
    const Message* Find(uint32_t control) const;

private:
    std::vector<Message> messages_;
};

} // namespace qor::portscribe

// Monitor commands gathered to go out together (LinkBatches::SendBatch, TakeBatch, RunBatch): the line
// carries them back to back instead of idling a turnaround for each reply, and a second batch may
// follow the first before its replies are in. Every command's reply is known before it is sent
// (an acknowledge, one word, or an internal-RAM word of the chip's width), so the replies are taken
// apart in the order sent. A batch is meant for a short sequence that belongs together, such as
// one flash page with its set-up or a run of internal-RAM words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qor {

class CommandBatch {
public:
    struct Command {
        enum class Kind { WriteIo, WriteWord, WriteBlock, ReadIo, ReadWord, ReadIram };
        Kind kind;
        uint32_t address; // the register for the I/O commands
        uint16_t value;
        std::span<const uint16_t> words; // WriteBlock only; the caller keeps them until the batch ran
    };

    void WriteIo(uint8_t reg, uint16_t value) { commands_.push_back({Command::Kind::WriteIo, reg, value, {}}); }
    void WriteWord(uint32_t address, uint16_t value) {
        commands_.push_back({Command::Kind::WriteWord, address, value, {}});
    }
    // Without read-back; at most monitor::MaxWriteBlockWords words.
    void WriteBlock(uint32_t address, std::span<const uint16_t> words) {
        commands_.push_back({Command::Kind::WriteBlock, address, 0, words});
    }
    // The reads answer the index of their value.
    size_t ReadIo(uint8_t reg) { return Read(Command::Kind::ReadIo, reg); }
    size_t ReadWord(uint32_t address) { return Read(Command::Kind::ReadWord, address); }
    size_t ReadIram(uint16_t address) { return Read(Command::Kind::ReadIram, address); }

    // After a batch that ran: the word read by read `index` (24 bits for the internal RAM of
    // QORCxxx chips, else 16).
    uint32_t Value(size_t index) const { return values_[index]; }
    const std::vector<Command>& Commands() const { return commands_; }
    std::vector<uint32_t>& Values() { return values_; }
    void Clear() {
        commands_.clear();
        values_.clear();
        link_ = {};
    }

    // What the link keeps of a batch it sent (LinkBatches only).
    struct LinkState {
        size_t replyBytes = 0;
        size_t lineBytes = 0; // commands and replies
        uint64_t generation = 0;
        int ranAlready = 0; // 1 or -1: run one command after the other, with that outcome
    };
    LinkState& Link() { return link_; }

private:
    size_t Read(Command::Kind kind, uint32_t address) {
        commands_.push_back({kind, address, 0, {}});
        values_.push_back(0);
        return values_.size() - 1;
    }

    std::vector<Command> commands_;
    std::vector<uint32_t> values_;
    LinkState link_;
};

} // namespace qor

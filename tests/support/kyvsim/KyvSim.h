// The simulated target as one object with its own notion of time: bytes from the host go in
// with the time they arrived, answers come out when they are due. Due times model the reply
// latency, the line rate (the time each byte takes on the wire, 0 to answer at once) and the
// faults armed. The program around it (KyvSimLoop.cpp) moves the bytes between this object and
// a pseudo-terminal; tests can drive it directly.
#pragma once
#include "tests/support/kyvsim/KyvSimChip.h"
#include "tests/support/kyvsim/KyvSimDecoder.h"
#include "tests/support/kyvsim/KyvSimFaults.h"
#include "tests/support/kyvsim/KyvSimMemory.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qor::kyvsim {

class KyvSim {
public:
  explicit KyvSim(const KyvSimChip& chip);
  KyvSim(const KyvSim&) = delete;
  KyvSim& operator=(const KyvSim&) = delete;

  const KyvSimChip& Chip() const { return chip_; }
  KyvSimMemory& Memory() { return memory_; }
  const KyvSimDecoder& Decoder() const { return decoder_; }

  void SetLatency(double milliseconds) { latency_ = milliseconds; }
  void SetByteTime(double milliseconds) { byteTime_ = milliseconds; }
  // Called with one line per decoded command (without its end).
  void SetTranscript(std::function<void(const std::string&)> sink) { transcript_ = std::move(sink); }

  void ArmFault(Fault fault);
  void ClearFaults();
  bool Dead() const { return dead_; }

  void Receive(uint8_t byte, double now);
  // The monitor starts again: a partial command is forgotten, a dead target lives again, and
  // the start-up acknowledge is sent.
  void Reset(double now);

  std::vector<uint8_t> TakeDue(double now);
  // When the next byte is due; a negative value when nothing waits.
  double NextDue() const { return out_.empty() ? -1 : out_.front().due; }
  // When to write next so that the bytes due within `window` of the next one go out together:
  // the due time of the last of them. No byte goes out before it is due, and the last byte of a
  // reply goes out when it is due; bytes before it may wait up to `window`.
  double BatchDue(double window) const;

private:
  struct Pending {
    double due;
    uint8_t byte;
  };
  void Queue(const std::vector<uint8_t>& bytes, double ready);
  void Feed(uint8_t byte, double now);
  void Transcribe(double now, const std::string& text);

  KyvSimChip chip_;
  KyvSimMemory memory_;
  KyvSimDecoder decoder_;
  double latency_ = 0;
  double byteTime_ = 0;
  double inputEnd_ = 0;
  double lastOutDue_ = 0;
  std::deque<Pending> out_;
  std::vector<Fault> faults_;
  bool dead_ = false;
  uint64_t inBytes_ = 0;
  uint64_t inCommands_ = 0;
  uint64_t outBytes_ = 0;
  uint64_t outReplies_ = 0;
  std::function<void(const std::string&)> transcript_;
};

} // namespace qor::kyvsim

// A record of every byte on the target link, both directions, with its run-stopwatch time, so a
// session on a real board can be looked at afterwards and played back against the simulated
// target. One line per block of bytes:
//
//   ; Qorlan link capture: milliseconds, H host to target or T target to host, bytes in hex
//   12.345 H 05 10 34 12
//   13.002 T AC
//
// Written from the user-interface thread (sent bytes) and the reader thread (received bytes).
// A failed write ends the capture and keeps its reason; the link itself goes on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace qor {

enum class LinkDirection { HostToTarget, TargetToHost };

class LinkCapture {
public:
    LinkCapture() = default;
    ~LinkCapture();
    LinkCapture(const LinkCapture&) = delete;
    LinkCapture& operator=(const LinkCapture&) = delete;

    // Starts a new file (an existing one is replaced); false with the reason.
    bool Open(const std::string& path, std::string& error);
    // False with the reason when the last lines could not be written.
    bool Close(std::string& error);
    bool IsOpen() const;

    void Record(LinkDirection direction, double stamp, const uint8_t* bytes, size_t count);
    // The reason the capture ended early, once; empty when it did not.
    std::string TakeError();

private:
    void Fail(const std::string& reason);

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace qor

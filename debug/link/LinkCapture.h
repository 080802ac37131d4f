// A record of every byte on the target link, both directions, with its run-stopwatch time, so a
// session on a real board can be looked at afterwards and played back against the simulated
// target. One line per block of bytes:
//
//   ; Qorlan link capture: milliseconds, H host to target or T target to host, bytes in hex
//   12.345 H 05 10 34 12
//   13.002 T AC
//
// Bytes that carry a secret (a session key) are written as "--", one per byte; the link's own
// remarks (stale bytes it threw away) are lines of their own that begin with ";".
//
// Written from the user-interface thread (sent bytes) and the reader thread (received bytes).
// A failed write ends the capture and keeps its reason; the link itself goes on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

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
    // While on, bytes of both directions are recorded without their values.
    void SetWithheld(bool on);
    void Note(double stamp, std::string_view text);
    // The reason the capture ended early, once; empty when it did not.
    std::string TakeError();

private:
    void Fail(const std::string& reason);
    void WriteLine(const std::string& line);

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    bool withheld_ = false;
};

} // namespace qor

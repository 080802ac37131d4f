/*
 * Turns link traffic into a text file, one flushed line per block of bytes or remark. Open writes
 * the header before the file counts as open; Record and Note then build their lines under the
 * mutex and hand them to WriteLine. A failed write goes to Fail, which closes the file and keeps
 * the reason for TakeError, and from then on Record and Note return at once because file_ is null.
 */
#include "debug/link/LinkCapture.h"

#include "common/Numbers.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace qor {

LinkCapture::~LinkCapture() {
    std::string ignored;
    Close(ignored);
}

bool LinkCapture::Open(const std::string& path, std::string& error) {
    std::string ignored;
    Close(ignored);
    // Taken only after Close has released it: std::mutex is not recursive, so calling Close with
    // the lock held would deadlock.
    std::lock_guard lock(mutex_);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create the link capture: " + std::strerror(errno);
        return false;
    }
    static const char header[] =
        "; Qorlan link capture: milliseconds, H host to target or T target to host, bytes in hex\n";
    if (std::fputs(header, file) < 0 || std::fflush(file) != 0) {
        error = path + ": cannot write the link capture: " + std::strerror(errno);
        std::fclose(file);
        return false;
    }
    // Set last, so a file whose header failed never becomes the current capture.
    file_ = file;
    path_ = path;
    error_.clear();
    return true;
}

bool LinkCapture::Close(std::string& error) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return true;
    bool ok = std::fclose(file_) == 0;
    // Cleared even when fclose failed, because the stream may not be used again either way.
    file_ = nullptr;
    if (!ok)
        error = path_ + ": cannot write the link capture: " + std::strerror(errno);
    return ok;
}

bool LinkCapture::IsOpen() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

void LinkCapture::Fail(const std::string& reason) {
    error_ = path_ + ": the link capture ended: " + reason;
    std::fclose(file_);
    file_ = nullptr;
}

namespace {

std::string StampText(double stamp) {
    char head[48];
    // Locale-free: the capture is read back by programs.
    auto [end, ec] = std::to_chars(head, head + sizeof head, stamp, std::chars_format::fixed, 3);
    return std::string(head, ec == std::errc() ? end : head);
}

} // namespace

// The caller holds mutex_ and has checked file_. The errno text is made before Fail runs, so its
// fclose cannot change the reason.
void LinkCapture::WriteLine(const std::string& line) {
    // Flushed per line: the capture is most wanted after a session that ended badly.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        Fail(std::strerror(errno));
}

void LinkCapture::Record(LinkDirection direction, double stamp, const uint8_t* bytes, size_t count) {
    std::lock_guard lock(mutex_);
    if (!file_ || count == 0)
        return;
    std::string line = StampText(stamp);
    // Room for the direction, three characters per byte and the newline: 4 bytes need 15, and 16
    // are reserved.
    line.reserve(line.size() + 4 + count * 3);
    line += direction == LinkDirection::HostToTarget ? " H" : " T";
    for (size_t i = 0; i < count; ++i) {
        line += ' ';
        if (withheld_)
            line += "--";
        else
            AppendHexWidth(line, bytes[i], 2);
    }
    line += '\n';
    WriteLine(line);
}

void LinkCapture::SetWithheld(bool on) {
    std::lock_guard lock(mutex_);
    withheld_ = on;
}

void LinkCapture::Note(double stamp, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    WriteLine("; " + StampText(stamp) + " " + std::string(text) + "\n");
}

std::string LinkCapture::TakeError() {
    std::lock_guard lock(mutex_);
    std::string error;
    error.swap(error_);
    return error;
}

} // namespace qor

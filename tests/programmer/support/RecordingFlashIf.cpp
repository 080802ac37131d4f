/*
 * Calls made on the flash context end up in one shared log, as lines that start with a keyword, so
 * a test can check the order of results, messages and progress together. Message boxes and menus
 * are logged first and then take the next scripted answer, with a fixed answer once the script is
 * used up. Abort polls are only counted and leave no line in the log.
 */
#include "tests/programmer/support/RecordingFlashIf.h"

#include <cstdio>

namespace qor::test {

// The window base is built first, so the context may be given itself as its progress window.
RecordingFlashIf::RecordingFlashIf(MSComm& link, const TargetProfile& profile) : FlashDriverIf(link, profile, this) {}

void RecordingFlashIf::SetOperationState(std::string_view text) {
    log_.push_back("result " + std::string(text));
}

void RecordingFlashIf::ShowStatus(std::string_view text) {
    log_.push_back("status " + std::string(text));
}

int RecordingFlashIf::ShowMessage(std::string_view text, std::string_view caption, unsigned) {
    log_.push_back("message " + std::string(caption) + ": " + std::string(text));
    if (answers_.empty())
        return FlashBox::IdOk;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

// The poll is counted before the comparison: after AbortAfterPolls(2) the first two polls return
// false, the third and later ones true. With 0 the first poll already asks to stop.
bool RecordingFlashIf::PollAbort() {
    ++polls_;
    return abortAfter_ >= 0 && polls_ > abortAfter_;
}

// The address is logged in upper-case hex without a prefix, so 1024 gives "start 400". It is also
// stored, and GetStartAddress returns it from then on.
void RecordingFlashIf::ShowStartAddress(int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(address));
    log_.push_back(std::string("start ") + text);
    startAddress_ = address;
}

int RecordingFlashIf::ChooseFromList(std::string_view title, const std::vector<std::string>& items) {
    std::string line = "menu " + std::string(title);
    for (const std::string& item : items)
        line += " | " + item;
    log_.push_back(line);
    if (menuAnswers_.empty())
        return -1;
    const int answer = menuAnswers_.front();
    menuAnswers_.pop_front();
    return answer;
}

void RecordingFlashIf::SetProgressRange(int minimum, int maximum) {
    log_.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
}

void RecordingFlashIf::SetProgressPosition(int position) {
    log_.push_back("pos " + std::to_string(position));
}

std::vector<std::string> RecordingFlashIf::Results() const {
    std::vector<std::string> results;
    for (const std::string& line : log_) {
        // A search from position 0 backwards matches only at the start of the line, so a message
        // that merely contains "result " is not taken. The prefix is 7 characters long.
        if (line.rfind("result ", 0) == 0)
            results.push_back(line.substr(7));
    }
    return results;
}

} // namespace qor::test

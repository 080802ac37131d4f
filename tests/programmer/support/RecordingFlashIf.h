// The flash context of tests: it is its own progress window and writes one log line for each
// range and position the window receives, each result line, status text and message box; it
// answers message boxes from a script, connects as told and asks to stop after a number of polls.
#pragma once
#include "programmer/FlashDriverIf.h"

#include <deque>
#include <string>
#include <vector>

namespace qor::test {

class RecordingFlashIf : public FlashWindowIf, public FlashDriverIf {
public:
    RecordingFlashIf(MSComm& link, const TargetProfile& profile);

    void SetOperationState(std::string_view text) override;
    void ShowStatus(std::string_view text) override;
    int ShowMessage(std::string_view text, std::string_view caption, unsigned flags) override;
    bool PollAbort() override;
    bool ConnectTarget() override { return connects_; }
    int GetStartAddress() override { return startAddress_; }
    void ShowStartAddress(int address) override;
    int QueryOffset() override { return 0; }
    FlashWindowIf* GetOwnerWindow() override { return this; }

    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    int ChooseFromList(std::string_view title, const std::vector<std::string>& items) override;

    // "range 0 100", "pos 5", "result Ready", "status EXT:1000", "message Caption: text",
    // "start 400", "menu Title | item | item", in the order they came.
    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // The result lines alone.
    std::vector<std::string> Results() const;
    // Message boxes answer these in turn, then OK.
    void AnswerMessages(std::vector<int> answers) { answers_.assign(answers.begin(), answers.end()); }
    // Polls after the first `polls` answer true; negative: never.
    void AbortAfterPolls(int polls) {
        polls_ = 0;
        abortAfter_ = polls;
    }
    int Polls() const { return polls_; }
    // Menus answer these indexes in turn, then -1 (dismissed).
    void AnswerMenus(std::vector<int> answers) { menuAnswers_.assign(answers.begin(), answers.end()); }
    void SetConnects(bool connects) { connects_ = connects; }
    // What the start-address edits hold; ShowStartAddress changes it too.
    void SetStartAddress(int address) { startAddress_ = address; }

private:
    std::vector<std::string> log_;
    std::deque<int> answers_;
    std::deque<int> menuAnswers_;
    int polls_ = 0;
    int abortAfter_ = -1;
    bool connects_ = true;
    int startAddress_ = 0;
};

} // namespace qor::test

// The prompt of tests: answers message boxes from a script given in advance
// and records everything it was shown, so a test can check the texts byte for byte.
#pragma once
#include "platform/Prompt.h"

#include <deque>
#include <string>
#include <vector>

namespace qor {

class ScriptedPrompt : public PromptIf {
public:
    struct Shown {
        std::string text;
        std::string caption;
        PromptButtons buttons;
        PromptIcon icon;
        int answer;
    };

    // Queues the answer for the next message box.
    void Answer(int answer) { answers_.push_back(answer); }
    // The next `polls` cancel polls give false, the one after them true (and every later one).
    void CancelAfter(int polls) { cancelAfter_ = polls; }
    // One ESC, seen by the abort poll after the next `polls` ones; each call queues one more, counted
    // from the ESC before it.
    void PressEscAfter(int polls) { escapes_.push_back(polls); }

    int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon) override;
    void SetStatusText(std::string_view text) override { status_.emplace_back(text); }
    void SetProgressRange(int lower, int upper) override {
        progressLower_ = lower;
        progressUpper_ = upper;
    }
    void SetProgressPosition(int position) override { progressPosition_ = position; }
    bool CancelRequested() override;
    bool CheckUserAbort() override;
    void Beep() override { ++beeps_; }

    const std::vector<Shown>& Messages() const { return shown_; }
    const std::vector<std::string>& StatusTexts() const { return status_; }
    int ProgressLower() const { return progressLower_; }
    int ProgressUpper() const { return progressUpper_; }
    int ProgressPosition() const { return progressPosition_; }
    int Beeps() const { return beeps_; }
    int AbortPolls() const { return abortPolls_; }
    // Message boxes that came with no scripted answer left (they were dismissed).
    int Unscripted() const { return unscripted_; }
    size_t AnswersLeft() const { return answers_.size(); }

private:
    std::deque<int> answers_;
    std::vector<Shown> shown_;
    std::vector<std::string> status_;
    int progressLower_ = 0, progressUpper_ = 0, progressPosition_ = 0;
    int cancelAfter_ = -1;
    std::deque<int> escapes_;
    int abortPolls_ = 0;
    int beeps_ = 0;
    int unscripted_ = 0;
};

} // namespace qor

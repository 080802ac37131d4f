// The programmer dialog's window in tests: it records every message box, answers them from a
// script (then with the box's dismiss answer), reports ESC on the polls it is told to, and
// keeps the progress it was sent.
#pragma once
#include "programmer/ProgrammerViewIf.h"

#include <deque>
#include <string>
#include <vector>

namespace qor::test {

class ScriptedProgrammerView : public ProgrammerViewIf {
public:
    struct Box {
        std::string caption;
        std::string text;
    };

    int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) override {
        boxes_.push_back({std::string(caption), std::string(text)});
        if (answers_.empty())
            return DismissAnswer(buttons);
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    bool CheckUserAbort() override {
        ++polls_;
        return escapeAtPoll_ > 0 && polls_ == escapeAtPoll_;
    }
    void OperationChanged() override { ++changes_; }
    void SetProgressRange(int, int maximum) override { progressMaximum_ = maximum; }
    void SetProgressPosition(int position) override { progress_ = position; }
    int ChooseFromList(std::string_view, const std::vector<std::string>& items) override {
        menus_.push_back(items);
        return menuAnswer_;
    }

    void Answer(std::vector<int> answers) { answers_.assign(answers.begin(), answers.end()); }
    // The poll with this number (from 1) sees ESC.
    void EscapeAtPoll(int poll) { escapeAtPoll_ = poll; }
    void AnswerMenus(int index) { menuAnswer_ = index; }
    const std::vector<Box>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    int Polls() const { return polls_; }
    const std::vector<std::vector<std::string>>& Menus() const { return menus_; }

private:
    std::vector<Box> boxes_;
    std::deque<int> answers_;
    int polls_ = 0;
    int escapeAtPoll_ = 0;
    int changes_ = 0;
    int progress_ = 0;
    int progressMaximum_ = 0;
    int menuAnswer_ = -1;
    std::vector<std::vector<std::string>> menus_;
};

} // namespace qor::test

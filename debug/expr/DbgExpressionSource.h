// Input of the debugger expression scanner: the expression text, and a message list that
// collects the scanner's and parser's errors for the watch list, the memory view or the
// hover tip to show.
#pragma once
#include "common/YyInOut.h"

#include <string>
#include <string_view>
#include <vector>

namespace qor {

class DbgExpressionSource : public YyInOutStreamIf {
public:
    explicit DbgExpressionSource(std::vector<std::string>& messages) : messages_(messages) {}

    // The text must outlive the parse; line numbers start at 1.
    void SetInput(std::string_view text, bool upperCase) { SetText(text, upperCase, 1); }

    // Appends the message (cut to 1024 characters) to the list.
    bool Error(const std::string& text) override;
    bool Fatal(const std::string& text) override;

private:
    std::vector<std::string>& messages_;
};

} // namespace qor

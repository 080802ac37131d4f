// Message boxes over the main window and texts in its status line, for the logic that asks the
// user through PromptIf.
#pragma once
#include "platform/Prompt.h"

#include <wx/frame.h>

namespace qor {

class FramePrompt : public PromptIf {
public:
  explicit FramePrompt(wxFrame* frame) : frame_(frame) {}

  int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons,
                 PromptIcon icon) override;
  void SetStatusText(std::string_view text) override;
  void SetProgressRange(int, int) override {}
  void SetProgressPosition(int) override {}
  bool CancelRequested() override { return false; }
  void Beep() override;

private:
  wxFrame* frame_;
};

} // namespace qor

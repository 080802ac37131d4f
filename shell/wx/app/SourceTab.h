// A file shown in a tab of the main frame: a read-only editor control holding the file's bytes.
// Each byte 0x80-0xFF is shown as its Latin-1 character, so every byte of the file survives the
// trip into the control and back. Editing and saving come with the source views; until then a
// tab shows the file and can be reloaded when the file changes outside.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/MainFrameModifiedCheck.h"

#include <string>
#include <wx/stc/stc.h>

namespace qor {

class SourceTab : public wxStyledTextCtrl, public CommandTarget, public WatchedDocumentIf {
public:
  // An empty path gives an untitled, empty document.
  SourceTab(wxWindow* parent, const std::string& path);

  // Reads the file; false with the reason when it cannot be read.
  bool Load(std::string& error);
  std::string Title() const;

  std::string Path() const override { return path_; }
  int64_t KeptTime() const override { return keptTime_; }
  void SetKeptTime(int64_t time) override { keptTime_ = time; }
  bool Reload() override;

private:
  std::string path_;
  int64_t keptTime_ = 0;
};

} // namespace qor

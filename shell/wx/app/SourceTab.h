// A file shown in a tab of the main frame, in the system's editor control (with the lexer its
// name chooses). The tab is read-only: editing and saving come with the source documents and
// views. It can be reloaded when the file changes outside.
#pragma once
#include "platform/CommandRouter.h"
#include "shell/MainFrameModifiedCheck.h"
#include "shell/wx/WxEditorControl.h"

#include <string>
#include <wx/panel.h>

namespace qor {

class SourceTab : public wxPanel, public CommandTarget, public WatchedDocumentIf {
public:
  // An empty path gives an untitled, empty document.
  SourceTab(wxWindow* parent, const std::string& path);

  // Reads the file; false when it cannot be read (or only in part).
  bool Load();
  std::string Title() const;
  // Text typed into an untitled document that nothing has kept yet.
  bool IsModified() { return editor_.IsModified(); }

  std::string Path() const override { return path_; }
  int64_t KeptTime() const override { return keptTime_; }
  void SetKeptTime(int64_t time) override { keptTime_ = time; }
  bool Reload() override;

private:
  std::string path_;
  int64_t keptTime_ = 0;
  WxEditorControl editor_;
};

} // namespace qor

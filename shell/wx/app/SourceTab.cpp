/*
 * Shows one file in an editor control that fills the panel, unlocking the control for each load.
 */
#include "shell/wx/app/SourceTab.h"

#include "common/Paths.h"

#include <wx/sizer.h>

namespace qor {

SourceTab::SourceTab(wxWindow* parent, const std::string& path) : wxPanel(parent), path_(path) {
  editor_.Create(this, wxID_ANY);
  editor_.Init();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(editor_.Control(), 1, wxEXPAND);
  SetSizer(sizer);
}

bool SourceTab::Load() {
  editor_.SetReadOnly(false);
  bool loaded = editor_.LoadFile(path_);
  // Only an untitled tab, whose path is empty, stays open for typing.
  editor_.SetReadOnly(!path_.empty());
  int64_t time = 0;
  // A failed load leaves the earlier kept time.
  if (loaded && ReadFileTime(path_, time)) keptTime_ = time;
  return loaded;
}

std::string SourceTab::Title() const { return path_.empty() ? std::string("Untitled") : PathFileName(path_); }

bool SourceTab::Reload() {
  editor_.SetReadOnly(false);
  editor_.SetText("");
  return Load();
}

} // namespace qor

#include "shell/wx/app/SourceTab.h"

#include "common/Paths.h"
#include "platform/BoundedFileRead.h"
#include "platform/wx/WxText.h"

namespace qor {

namespace {

// Files larger than this are not shown: a source or listing is far smaller.
constexpr size_t MaxShownFileBytes = 256u << 20;

} // namespace

SourceTab::SourceTab(wxWindow* parent, const std::string& path)
    : wxStyledTextCtrl(parent, wxID_ANY), path_(path) {
  wxFont mono(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE));
  StyleSetFont(wxSTC_STYLE_DEFAULT, mono);
  StyleClearAll();
  SetMarginType(0, wxSTC_MARGIN_NUMBER);
  SetMarginWidth(0, TextWidth(wxSTC_STYLE_LINENUMBER, "_99999"));
  SetEOLMode(wxSTC_EOL_CRLF);
}

bool SourceTab::Load(std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(PathToFileSystem(path_), MaxShownFileBytes, bytes, error)) return false;
  SetReadOnly(false);
  SetText(ToWx(bytes));
  SetReadOnly(true);
  EmptyUndoBuffer();
  SetSavePoint();
  int64_t time = 0;
  if (ReadFileTime(path_, time)) keptTime_ = time;
  return true;
}

std::string SourceTab::Title() const { return path_.empty() ? std::string("Untitled") : PathFileName(path_); }

bool SourceTab::Reload() {
  SetReadOnly(false);
  ClearAll();
  std::string error;
  return Load(error);
}

} // namespace qor

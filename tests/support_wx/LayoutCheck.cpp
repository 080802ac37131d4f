// The room a control needs is asked of the toolkit where it knows it (a check box's box, an
// entry's frame, a combo box's button): the text alone would pass a value that the frame cuts.
#include "LayoutCheck.h"

#include <optional>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace qor::test {

namespace {

// Rounding of the toolkit's own sizes.
constexpr int Slack = 1;
// A group box's label sits behind its frame's corner and the gaps either side of it.
constexpr int GroupLabelMargin = 16;

std::string Describe(wxWindow* window, const wxString& text) {
    return "#" + std::to_string(window->GetId()) + " " +
           std::string(wxString(window->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
           std::string(text.utf8_str()) + "\"";
}

struct Need {
    wxString text;
    int width = 0;
    int height = 0; // 0: the height is the toolkit's own
};

// The width a push button with this label takes when the toolkit sizes it to the label.
int ButtonWidthFor(wxWindow* parent, const wxString& label) {
    auto* probe = new wxButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    probe->Hide();
    const int width = probe->GetBestSize().x;
    probe->Destroy();
    return width;
}

// A shown single-line text field aligned to the left in the same window, with this font.
wxTextCtrl* LeftAlignedEntry(wxWindow* window, const wxFont& font) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (auto* edit = dynamic_cast<wxTextCtrl*>(child);
            edit && !edit->IsMultiLine() && !edit->HasFlag(wxTE_RIGHT | wxTE_CENTRE) && edit->GetFont() == font)
            return edit;
        if (wxTextCtrl* found = LeftAlignedEntry(child, font))
            return found;
    }
    return nullptr;
}

// The width an entry (a text field, a combo box with its button) takes around this text. The
// toolkit answers for a field aligned to the right with its text's offset from the left, which
// grows with the field: the frame is asked of a field aligned to the left where the window has
// one.
int EntryWidthFor(wxWindow* control, const wxString& text) {
    const int textWidth = control->GetTextExtent(text).x;
    if (auto* combo = dynamic_cast<wxComboBox*>(control))
        return combo->GetSizeFromTextSize(textWidth).x;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
        if (edit->HasFlag(wxTE_RIGHT | wxTE_CENTRE))
            if (wxTextCtrl* left = LeftAlignedEntry(wxGetTopLevelParent(edit), edit->GetFont()))
                return textWidth + left->GetSizeFromTextSize(0).x;
        return edit->GetSizeFromTextSize(textWidth).x;
    }
    return textWidth;
}

// A label's text as the toolkit lays it out: broken at blanks to the label's width, each
// line break of the text kept. The width is that of the widest word that had to stand alone
// when it is wider than the label, else the label's own.
Need WrappedLabel(wxStaticText* label) {
    Need need{label->GetLabelText()};
    const int width = label->GetSize().x;
    int lineHeight = 0;
    label->GetTextExtent("Ag", nullptr, &lineHeight);
    int lines = 0;
    need.width = 0;
    for (const wxString& paragraph : wxSplit(need.text, '\n', '\0')) {
        wxString line;
        ++lines;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString longer = line.empty() ? word : line + " " + word;
            if (line.empty() || label->GetTextExtent(longer).x <= width) {
                line = longer;
            } else {
                ++lines;
                line = word;
            }
            need.width = std::max(need.width, label->GetTextExtent(line).x);
        }
    }
    need.height = need.text.empty() ? 0 : lines * lineHeight;
    return need;
}

// The widest of a list's entries, which the closed list shows when chosen.
wxString WidestItem(wxItemContainer& list, wxWindow* control) {
    wxString widest;
    int widestWidth = -1;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (const int width = control->GetTextExtent(list.GetString(i)).x; width > widestWidth) {
            widest = list.GetString(i);
            widestWidth = width;
        }
    return widest;
}

std::optional<Need> NeedOf(wxWindow* window) {
    if (auto* label = dynamic_cast<wxStaticText*>(window))
        return WrappedLabel(label);
    if (auto* box = dynamic_cast<wxStaticBox*>(window)) {
        Need need{box->GetLabelText()};
        if (!need.text.empty())
            need.width = box->GetTextExtent(need.text).x + GroupLabelMargin;
        return need;
    }
    if (dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window) ||
        dynamic_cast<wxToggleButton*>(window))
        return Need{window->GetLabel(), window->GetBestSize().x};
    if (auto* button = dynamic_cast<wxButton*>(window)) {
        const wxString text = button->GetLabelText();
        if (text.empty()) {
            const wxBitmap bitmap = button->GetBitmap();
            if (!bitmap.IsOk())
                return std::nullopt;
            return Need{"<icon>", bitmap.GetWidth(), bitmap.GetHeight()};
        }
        return Need{text, ButtonWidthFor(button->GetParent(), text)};
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(window)) {
        wxString text = WidestItem(*combo, combo);
        if (combo->GetTextExtent(combo->GetValue()).x > combo->GetTextExtent(text).x)
            text = combo->GetValue();
        return Need{text, EntryWidthFor(combo, text)};
    }
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        if (edit->IsMultiLine())
            return std::nullopt; // scrolls
        return Need{edit->GetValue(), EntryWidthFor(edit, edit->GetValue())};
    }
    return std::nullopt;
}

void CheckText(wxWindow* window, std::vector<std::string>& faults) {
    const std::optional<Need> need = NeedOf(window);
    if (!need || need->text.empty())
        return;
    const wxSize size = window->GetSize();
    if (need->width > size.x + Slack)
        faults.push_back(Describe(window, need->text) + " needs " + std::to_string(need->width) + " px, has " +
                         std::to_string(size.x));
    if (need->height > size.y + Slack)
        faults.push_back(Describe(window, need->text) + " needs " + std::to_string(need->height) +
                         " px of height, has " + std::to_string(size.y));
}

wxString TextOf(wxWindow* window) {
    if (auto* entry = dynamic_cast<wxTextCtrl*>(window))
        return entry->GetValue();
    return window->GetLabel();
}

void CheckSiblings(const std::vector<wxWindow*>& siblings, std::vector<std::string>& faults) {
    for (size_t i = 0; i < siblings.size(); ++i)
        for (size_t j = i + 1; j < siblings.size(); ++j) {
            const wxRect a = siblings[i]->GetRect(), b = siblings[j]->GetRect();
            const wxRect common = a.Intersect(b);
            if (common.IsEmpty() || a.Contains(b) || b.Contains(a))
                continue;
            faults.push_back(Describe(siblings[i], TextOf(siblings[i])) + " and " +
                             Describe(siblings[j], TextOf(siblings[j])) + " overlap by " +
                             std::to_string(common.width) + "x" + std::to_string(common.height) + " px");
        }
}

void Visit(wxWindow* parent, const std::set<int>& scrolling, std::vector<std::string>& faults) {
    std::vector<wxWindow*> controls;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (child->IsKindOf(wxCLASSINFO(wxControl))) {
            controls.push_back(child);
            if (!scrolling.contains(child->GetId()))
                CheckText(child, faults);
        }
        Visit(child, scrolling, faults);
    }
    CheckSiblings(controls, faults);
}

} // namespace

std::vector<std::string> LayoutFaults(wxWindow* top, const std::set<int>& scrolling) {
    std::vector<std::string> faults;
    if (top)
        Visit(top, scrolling, faults);
    return faults;
}

std::string LayoutFaultText(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += fault + '\n';
    return text;
}

} // namespace qor::test

// "Algorithm Memory (MP)": the 16 words of one algorithm of a QORAxxx chip's signal-processing
// unit. A field acts when it loses the focus: the algorithm field selects another algorithm, a
// word field writes its word and shows what the unit then holds. Enter moves to the next field
// instead of closing the window.
#pragma once
#include "debug/target/AlgorithmMemory.h"
#include "platform/wx/QorDialog.h"

namespace qor {

class TargetAccess;

class CEditAlg : public QorDialog {
public:
    static constexpr uint32_t TemplateId = 178;
    static constexpr uint32_t IdAlgorithm = 1228;
    static constexpr uint32_t IdFirstWord = 1229;

    // `algorithm` is the one the debug bar selected.
    CEditAlg(TargetAccess& target, int algorithm, wxWindow* parent);
    ~CEditAlg() override;

    // The hidden default button never closes the window.
    bool TransferDataFromWindow() override { return false; }

    int Algorithm() const { return memory_.Algorithm(); }
    // What a field does when it loses the focus.
    void FieldLeft(uint32_t id);

private:
    void ShowAll();
    void ShowWord(int word);
    void SetField(uint32_t id, const std::string& text);
    void OnKillFocus(wxFocusEvent& event);
    void OnCharHook(wxKeyEvent& event);

    AlgorithmMemory memory_;
};

} // namespace qor

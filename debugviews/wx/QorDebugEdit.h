// The debug bar's register fields: a colour edit (QorCEdit) over one RegisterField. The field's
// format comes from its context menu (the background follows it), its text from the bar's refresh
// (SetValue), and leaving the field hands its text to the bar's commit. A text the commit refuses
// turns the background to the error colour until the next refresh or format change.
//
// Six kinds, as the bar's pages need them: QorDebugEditHex (hexadecimal only, no format items),
// QorDebugKyvEditR, QorDebugKyvEditReven (with the pair look: the field grows over its odd partner,
// which is hidden with its label), QorDebugKyvEditDR, QorDebugWyxEditR and QorDebugWyxEditX.
#pragma once
#include "debugviews/RegisterField.h"
#include "debugviews/wx/QorCEdit.h"

#include <functional>

namespace qor {

class QorDebugEdit : public QorCEdit {
public:
    // The colour of a refused entry (light red).
    static constexpr uint32_t ErrorBackground = 0xC0C0FF;

    // What a field asks of the bar: the current Wyx fixed-point format (5-8) and the commit of a
    // text at focus loss.
    struct Owner {
        std::function<int()> currentFixed;
        std::function<void(QorDebugEdit& field)> commit;
    };

    QorDebugEdit(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, RegisterFieldKind kind,
                 int registerIndex, Owner owner);

    RegisterField& Field() { return field_; }
    const RegisterField& Field() const { return field_; }
    int CurrentFixed() const { return owner_.currentFixed ? owner_.currentFixed() : 5; }

    virtual void SetFormat(int format);
    void SetValue(uint64_t value);
    void Redisplay();
    void ShowRefused() { SetBackgroundRef(ErrorBackground); }

protected:
    void FillMenu(wxMenu& menu) override;

private:
    void OnKillFocus(wxFocusEvent& event);

    RegisterField field_;
    Owner owner_;
};

class QorDebugEditHex : public QorDebugEdit {
public:
    QorDebugEditHex(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                    Owner owner)
        : QorDebugEdit(parent, id, place, size, style, RegisterFieldKind::Hex, index, std::move(owner)) {}
};

class QorDebugKyvEditR : public QorDebugEdit {
public:
    QorDebugKyvEditR(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                     Owner owner, RegisterFieldKind kind = RegisterFieldKind::KyvR)
        : QorDebugEdit(parent, id, place, size, style, kind, index, std::move(owner)) {}
};

class QorDebugKyvEditReven : public QorDebugKyvEditR {
public:
    // The partner field, the field's own label and the partner's label, by control id.
    QorDebugKyvEditReven(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                         Owner owner, int partnerId, int labelId, int partnerLabelId);
    void SetFormat(int format) override;
    void SetPartnerValue(uint64_t value);
    int PartnerLabelId() const { return partnerLabelId_; }
    // The bar placed its controls anew (each in its single place): the look is laid out again.
    void Replaced();

private:
    void LayoutPair();

    int partnerId_, labelId_, partnerLabelId_;
    bool saved_ = false;
    wxRect fieldRect_, labelRect_;
};

class QorDebugKyvEditDR : public QorDebugEdit {
public:
    QorDebugKyvEditDR(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                      Owner owner)
        : QorDebugEdit(parent, id, place, size, style, RegisterFieldKind::KyvDR, index, std::move(owner)) {}
};

class QorDebugWyxEditR : public QorDebugEdit {
public:
    QorDebugWyxEditR(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                     Owner owner)
        : QorDebugEdit(parent, id, place, size, style, RegisterFieldKind::WyxR, index, std::move(owner)) {}
};

class QorDebugWyxEditX : public QorDebugEdit {
public:
    QorDebugWyxEditX(wxWindow* parent, int id, const wxPoint& place, const wxSize& size, long style, int index,
                     Owner owner)
        : QorDebugEdit(parent, id, place, size, style, RegisterFieldKind::WyxX, index, std::move(owner)) {}
};

} // namespace qor

// Ctrl+Tab's document list; see DocumentNavigatorDialog.h.
#include "shell/wx/documents/DocumentNavigatorDialog.h"

#include "platform/wx/WxText.h"

#include <wx/utils.h>

namespace qor {

namespace {

constexpr uint32_t DocumentList = 1801;

// Reduces toolkit key codes to the keys the model tells apart; both Enter keys count as one.
NavigatorModel::Key KeyOf(int code) {
    switch (code) {
    case WXK_TAB:
        return NavigatorModel::Key::Tab;
    case WXK_CONTROL:
        return NavigatorModel::Key::Ctrl;
    case WXK_ESCAPE:
        return NavigatorModel::Key::Escape;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        return NavigatorModel::Key::Enter;
    default:
        return NavigatorModel::Key::Other;
    }
}

} // namespace

DocumentNavigator::DocumentNavigator(wxWindow* parent, const std::vector<std::string>& titles, bool fromLast)
    : QorDialog(parent, TemplateId), model_(titles.size(), fromLast) {
    // Read again on each tick of the poll, so a replacement set after construction takes effect.
    ctrlDown = [] { return wxGetKeyState(WXK_CONTROL); };
    if (wxListCtrl* list = List()) {
        for (size_t i = 0; i < titles.size(); ++i)
            list->InsertItem(static_cast<long>(i), ToWx(titles[i]));
        list->Bind(wxEVT_LEFT_DOWN, [this, list](wxMouseEvent& event) {
            int flags = 0;
            // HitTest gives -1 beside the items, which the model receives as no item. The event is
            // not skipped, so the list control does not apply a selection of its own.
            const long item = list->HitTest(event.GetPosition(), flags);
            model_.Click(item >= 0 ? std::optional<size_t>(static_cast<size_t>(item)) : std::nullopt);
            ShowSelection();
            Finish();
        });
    }
    ShowSelection();
    // Keys reach the dialog before the list's own handling (which would move by arrows only).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // A key held down repeats its key-down events without key-ups; only the first one moves.
        const int code = event.GetKeyCode();
        // With Tab held down, the first event passes false and the repeats pass true, because
        // heldKey_ still holds Tab's code.
        model_.KeyDown(KeyOf(code), event.ShiftDown(), code == heldKey_);
        heldKey_ = code;
        ShowSelection();
        Finish();
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        // Any key-up clears the held key, so the next key-down counts as a fresh press even if it
        // is the same key.
        heldKey_ = 0;
        model_.KeyUp(KeyOf(event.GetKeyCode()));
        Finish();
        event.Skip();
    });
    // Catches a Ctrl release whose key-up never reached this dialog, for instance one that came
    // before it had the focus. Finish runs on each tick, so a model that ended before the modal
    // loop started still closes the dialog.
    poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (!ctrlDown())
            model_.KeyUp(NavigatorModel::Key::Ctrl);
        Finish();
    });
}

wxListCtrl* DocumentNavigator::List() const {
    return wxDynamicCast(Item(DocumentList), wxListCtrl);
}

// Sets the state of every row, not just the new one, so that the previously selected row loses its
// highlight. The last argument names the state bits to change.
void DocumentNavigator::ShowSelection() {
    wxListCtrl* list = List();
    if (!list || !model_.Selection())
        return;
    const long selected = static_cast<long>(*model_.Selection());
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, i == selected ? wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED : 0,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(selected);
}

// Called after each input. It acts only once the model has ended and the modal loop is running,
// since EndModal is not allowed outside it.
void DocumentNavigator::Finish() {
    if (model_.Ended() && IsModal()) {
        poll_.Stop();
        EndModal(IdOk);
    }
}

std::optional<size_t> DocumentNavigator::Run() {
    // With no documents the window is not shown at all.
    if (model_.Count() == 0)
        return std::nullopt;
    // Started before ShowModal, which does not return until the list closes. The stop afterwards
    // covers a close that did not pass through Finish.
    poll_.Start(CtrlPollMs);
    ShowModal();
    poll_.Stop();
    // However the list ended (Escape included), the selected document becomes active.
    return model_.Selection();
}

} // namespace qor

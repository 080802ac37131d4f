// The source view's hover tip: on each mouse move while the Kyv core is halted, the selection
// under the mouse (or the word there) is evaluated by the debugger and its value shown in the
// editor's hover tip. The area of the word is kept, so moving within it reads the target once;
// a running target shows nothing and takes a shown tip away.
#include "shell/documents/HoverEvaluatorIf.h"
#include "shell/documents/QorDoc.h"
#include "shell/documents/QorDocTemplate.h"
#include "shell/documents/QorView.h"

namespace qor {

namespace {

// The height of the area a word's tip belongs to, and how far below the mouse the tip goes.
constexpr int HoverLineHeight = 16;
constexpr int HoverTipOffsetY = 20;

} // namespace

void CQorView::HideHoverTip() {
    if (hoverTipShown_)
        Editor().HoverTipHide();
    hoverTipShown_ = false;
    hoverRect_ = {};
}

void CQorView::OnMouseMove(int x, int y) {
    HoverEvaluatorIf* evaluator = context_.hoverEvaluator;
    if (evaluator == nullptr || !evaluator->KyvHalted()) {
        HideHoverTip();
        return;
    }
    if (!HoverQualifies(Document().Path(), context_.documents.Frame().ProjectOpen()))
        return;

    IEditorControl& e = Editor();
    const int position = e.PositionFromPointClose(x, y);
    int start = e.GetSelectionStart();
    int end = e.GetSelectionEnd();
    // A selection is evaluated whole when the mouse rests on it (its end included: the control
    // gives the nearer edge of a character).
    if (start == end || position < start || position > end) {
        if (position < 0)
            return;
        start = e.WordStartPosition(position, false);
        end = e.WordEndPosition(position, false);
    }
    std::string expression;
    if (!e.GetTextRange(expression, start, end))
        return;
    const int line = e.LineFromPosition(start);

    HoverRect area;
    const int startX = e.PointXFromPosition(start), endX = e.PointXFromPosition(end);
    const int startY = e.PointYFromPosition(start), endY = e.PointYFromPosition(end);
    if (startY == endY && startX < endX)
        area = {startX, startY, endX, startY + HoverLineHeight};
    if (area == hoverRect_)
        return;
    HideHoverTip();
    hoverRect_ = area;

    if (expression.empty())
        return;
    // A failed evaluation keeps the area: the same word is not tried again until the mouse
    // has left it.
    const std::optional<HoverEvaluation> result = evaluator->Evaluate(expression, Document().Path(), line);
    if (!result)
        return;
    const std::string text = HoverTipText(expression, result->value, result->location);
    if (text.empty())
        return;
    e.HoverTipShow(x, y + HoverTipOffsetY, text);
    hoverTipShown_ = true;
}

} // namespace qor

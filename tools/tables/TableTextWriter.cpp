// The table's source text; see TableTextWriter.h.
#include "tools/tables/TableTextWriter.h"

#include "tools/tables/NumberText.h"

namespace qor {

// Formats an already sampled table as text: head comment, declaration or label, data lines and
// closing. The request and data must belong together, since the head quotes the request's own
// texts while the symbol, end values and numbers come from data.
std::string WriteTableText(const TableRequest& request, const TableData& data) {
    const TableFormat& format = TableFormatAt(request.format);
    const std::string mark = format.cForm ? "//" : ";";
    // Negative values arrive sign-extended to 64 bits; -1 prints as 0xFFFF with 4 digits and
    // 0xFFFFFFFF with 8.
    const uint64_t mask = format.digits == 4 ? 0xFFFFu : 0xFFFFFFFFu;
    std::string text;
    text += mark + "\r\n";
    text += mark + " Table created by Qorlan for " + request.formula + "\r\n";
    text += mark + " " + request.stepsText + " steps from " + request.xStartText + " (Y=" + FixedText(data.yStart, 6) +
            ") to " + request.xEndText + " (Y=" + FixedText(data.yEnd, 6) + ")\r\n";
    text += mark + " Format: " + format.label + "\r\n";
    text += mark + "\r\n";
    if (format.cForm)
        text += std::string(format.form) + data.symbol + "[" + std::to_string(data.steps) + "] = {\r\n";
    else
        text += data.symbol + ":\r\n";

    const std::string lineStart = format.cForm ? "\t" : format.form;
    const std::string indexComment = format.cForm ? ",\t// " : "\t; ";
    bool lineOpen = false;
    for (size_t i = 0; i < data.values.size(); ++i) {
        text += lineOpen ? ", " : lineStart;
        lineOpen = true;
        text += HexWord(static_cast<uint64_t>(data.values[i]) & mask, format.digits);
        if (!data.deltas.empty())
            text += ", " + HexWord(static_cast<uint64_t>(data.deltas[i]) & mask, format.digits);
        // Sample 7 closes the line marked 0..7. A shorter last line, such as samples 8 and 9 of
        // ten, gets no index comment.
        if (i % 8 == 7) {
            text += indexComment + " " + std::to_string(i - 7) + ".." + std::to_string(i) + "\r\n";
            lineOpen = false;
        }
    }
    // Also ends a line left open by the loop, which adds CR LF only after an eighth sample.
    text += format.cForm ? "\t};\r\n" : "\r\n";
    return text;
}

} // namespace qor

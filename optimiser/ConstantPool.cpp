// String constants of the written text: the DB runs of pooled labels move into the "cnstu" area
// at the end, where the linker can share equal strings; every labelled DB run gets its text as
// a comment, so the listing shows which string a label holds.
#include "optimiser/COptim.h"

#include <cstdio>
#include <iterator>
#include <utility>

namespace qor {

namespace {

// Byte values as a comment shows them. Every byte is escaped the same way: a raw line end in
// the comment would end the output line inside the string, and the listing's lines would no
// longer match the text's.
std::string EscapedText(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        switch (byte) {
        case 8:
            text += "\\b";
            break;
        case 9:
            text += "\\t";
            break;
        case 10:
            text += "\\n";
            break;
        case 11:
            text += "\\v";
            break;
        case 13:
            text += "\\r";
            break;
        case '"':
        case '\\':
            // Escaped so that the quotes around the comment still show where the text ends.
            text += '\\';
            text += static_cast<char>(byte);
            break;
        default:
            if (byte >= 32 && byte <= 127) {
                text += static_cast<char>(byte);
            } else if (byte != 0 && byte < 128) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                text += hex;
            }
            break;
        }
    }
    return text;
}

struct DbLine {
    bool isDb = false;
    std::string label;
    std::vector<uint8_t> bytes;
};

// The line's label and, when it is a DB line, every value it lists (the compiler may put
// several on one line); values that are not numbers add nothing.
DbLine ReadDbLine(const std::string& line) {
    DbLine db;
    std::string normal = line;
    if (!NormalizeLine(normal, false))
        return db;
    const LineFields fields = SplitLine(normal);
    db.label = fields.label;
    db.isDb = fields.mnemonic == "DB";
    if (!db.isDb)
        return db;
    std::string values = fields.operand1;
    for (const std::string* more : {&fields.operand2, &fields.operand3})
        if (!more->empty())
            values += "," + *more;
    size_t start = 0;
    while (start <= values.size()) {
        const size_t comma = std::min(values.find(',', start), values.size());
        int32_t value = 0;
        if (EvalNumber(std::string_view(values).substr(start, comma - start), value))
            db.bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        start = comma + 1;
    }
    return db;
}

} // namespace

void COptim::PoolConstants(std::vector<std::string>& output) {
    std::vector<std::string> kept;
    std::vector<std::string> pool;
    kept.reserve(output.size());
    for (size_t i = 0; i < output.size();) {
        const std::string& line = output[i];
        const uint32_t number = CompilerLabelNumber(line, true);
        const bool pooled = number != 0 && (number == UpperStringLabelNumber || labelBits.IsPooled(number));
        const bool local = number != 0 && !pooled && line.find("\tDB\t") != std::string::npos;
        const DbLine head = pooled || local ? ReadDbLine(line) : DbLine();
        if (!head.isDb) {
            // The output is replaced by kept below: its lines are moved, not copied.
            kept.push_back(std::move(output[i]));
            ++i;
            continue;
        }
        // The run: the label line and the unlabelled DB lines after it.
        size_t end = i + 1;
        std::vector<uint8_t> bytes = head.bytes;
        for (; end < output.size(); ++end) {
            const DbLine next = ReadDbLine(output[end]);
            if (!next.isDb || !next.label.empty())
                break;
            bytes.insert(bytes.end(), next.bytes.begin(), next.bytes.end());
        }
        const std::string quoted = "\"" + EscapedText(bytes) + "\"";
        if (!pooled) {
            kept.push_back(line + " ; " + quoted + " Local");
            ++i;
        } else if (number != UpperStringLabelNumber && labelBits.IsLocked(number)) {
            kept.push_back(line + " ; " + quoted + " Relocate Locked");
            ++i;
        } else {
            pool.push_back(line + "\t;" + quoted);
            pool.insert(pool.end(), std::make_move_iterator(output.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                        std::make_move_iterator(output.begin() + static_cast<std::ptrdiff_t>(end)));
            kept.push_back(";" + head.label + " ; " + quoted + " Relocated");
            i = end;
        }
    }
    if (!pool.empty()) {
        kept.push_back("\t.area cnstu(ROM,REL,CON)");
        kept.insert(kept.end(), pool.begin(), pool.end());
    }
    output = std::move(kept);
}

} // namespace qor

// Writing and reading the line tables of the debug file.
#include "buildsys/LineTables.h"

#include "buildsys/LineDatabase.h"
#include "common/CompactCode.h"
#include "common/Numbers.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"

namespace qor {

namespace {

constexpr std::string_view LineEnd = "\r\n";

void AppendTable(std::string& out, std::string header, const std::vector<ListingLinePair>& pairs) {
    ListingLinePair last;
    if (!pairs.empty())
        last = pairs.back();
    header += " " + HexToString(static_cast<uint32_t>(pairs.size())) + " " +
              HexToString(static_cast<uint32_t>(last.address)) + " " + HexToString(static_cast<uint32_t>(last.line));
    out += header;
    out += LineEnd;
    std::string body;
    ListingLinePair previous;
    for (const ListingLinePair& pair : pairs) {
        EncodeDeltaPair(body, pair.address - previous.address, pair.line - previous.line);
        previous = pair;
        if (body.size() >= LineTableBodyWidth) {
            out += body;
            out += LineEnd;
            body.clear();
        }
    }
    if (!body.empty()) {
        out += body;
        out += LineEnd;
    }
    out += LineEnd;
}

// Lines read on their own may keep the CR of a CR LF end, and hand edits leave blanks behind.
std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// The running sums of one table while its body is decoded. Sums wrap instead of overflowing
// on a damaged file; the comparison with the header then fails.
struct TableRun {
    uint32_t expectedCount = 0;
    uint32_t count = 0;
    int32_t address = 0;
    int32_t line = 0;

    static int32_t Add(int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }

    // Decodes the pairs of one body line and hands each to store. The pairs are counted rather
    // than ended at a running line of 0, because a program whose first code word stands on
    // listing line 0 has such a pair as its first. Only a pair beyond the expected count that
    // returns to line 0 is taken for the terminator older writers put behind the last pair:
    // it ends the line uncounted. False on a character that starts no pair.
    template <class Store>
    bool DecodeBodyLine(std::string_view text, Store store) {
        int32_t addressStep = 0;
        int32_t lineStep = 0;
        while (!text.empty()) {
            if (!DecodeDeltaPair(text, addressStep, lineStep))
                return false;
            int32_t nextAddress = Add(address, addressStep);
            int32_t nextLine = Add(line, lineStep);
            if (nextLine == 0 && count >= expectedCount)
                return true;
            ++count;
            address = nextAddress;
            line = nextLine;
            store(address, line);
        }
        return true;
    }

    bool Matches(uint32_t lastAddress, uint32_t lastLine) const {
        return count == expectedCount && static_cast<uint32_t>(address) == lastAddress &&
               static_cast<uint32_t>(line) == lastLine;
    }

    std::string Mismatch(const std::string& table, uint32_t lastAddress, uint32_t lastLine) const {
        return table + ": " + HexToString(count) + " pairs ending at address " +
               HexToString(static_cast<uint32_t>(address)) + " line " + HexToString(static_cast<uint32_t>(line)) +
               ", but the header says " + HexToString(expectedCount) + " pairs ending at address " +
               HexToString(lastAddress) + " line " + HexToString(lastLine);
    }
};

std::string BadCharacterError(const std::string& table, size_t lineIndex) {
    return table + ": line " + std::to_string(lineIndex + 1) + " holds a character that is no pair code";
}

} // namespace

WyxListingTable* ListingTables::WyxProgram(std::string_view name) {
    if (name.empty())
        return nullptr;
    for (WyxListingTable& table : wyx_) {
        if (table.name == name)
            return &table;
    }
    if (wyx_.size() >= MaxWyxPrograms)
        return nullptr;
    // Tables handed out earlier stay where they are.
    if (wyx_.empty())
        wyx_.reserve(MaxWyxPrograms);
    wyx_.push_back({std::string(name), {}});
    return &wyx_.back();
}

std::string FormatLineTables(const ListingTables& tables) {
    std::string out;
    AppendTable(out, "KYVLIST", tables.Kyv());
    for (const WyxListingTable& table : tables.Wyx())
        AppendTable(out, "WYX " + table.name, table.pairs);
    return out;
}

bool AppendLineTables(const std::string& debugFilePath, const ListingTables& tables, std::string& error) {
    SequentialReadFile file;
    if (!file.Open(debugFilePath)) {
        error = "Cannot read debug file " + debugFilePath;
        return false;
    }
    std::string content = file.TakeBuffer();
    // The header must start a line of its own.
    if (!content.empty() && content.back() != '\n')
        content += LineEnd;
    content += FormatLineTables(tables);
    if (!ReplaceFileContents(debugFilePath, content)) {
        error = "Cannot write debug file " + debugFilePath;
        return false;
    }
    return true;
}

bool ReadLineTables(const std::vector<std::string_view>& lines, size_t first, uint32_t expectedCount,
                    uint32_t expectedLastAddress, uint32_t expectedLastLine, LineDatabase& database,
                    std::string& error) {
    const std::string kyvTable = "Kyv line table";
    TableRun kyv;
    kyv.expectedCount = expectedCount;
    size_t index = first;
    while (index < lines.size()) {
        std::string_view text = WithoutLineEnd(lines[index++]);
        if (text.empty())
            break;
        if (!kyv.DecodeBodyLine(text, [&](int32_t address, int32_t line) { database.SetListingLine(address, line); })) {
            error = BadCharacterError(kyvTable, index - 1);
            return false;
        }
    }
    if (!kyv.Matches(expectedLastAddress, expectedLastLine)) {
        error = kyv.Mismatch(kyvTable, expectedLastAddress, expectedLastLine);
        return false;
    }

    std::vector<std::string> words;
    while (index < lines.size()) {
        std::string_view text = WithoutLineEnd(lines[index++]);
        if (text.empty())
            continue;
        // Whatever follows the tables and is no Wyx header ends them.
        if (SplitAtBlanks(text, words) != 5 || !StrEqualNoCase(words[0], "WYX"))
            return true;
        const std::string table = "Wyx line table " + words[1];
        TableRun run;
        run.expectedCount = ParseHex(words[2]);
        uint32_t lastAddress = ParseHex(words[3]);
        uint32_t lastLine = ParseHex(words[4]);
        if (run.expectedCount == UnknownValue || lastAddress == UnknownValue || lastLine == UnknownValue) {
            error = table + ": the header's numbers are not hexadecimal";
            return false;
        }
        WyxLineTable& module = database.FindOrAddModule(words[1]);
        while (index < lines.size()) {
            std::string_view body = WithoutLineEnd(lines[index]);
            if (body.empty())
                break; // left for the next header search
            ++index;
            if (!run.DecodeBodyLine(body, [&](int32_t address, int32_t line) { module.SetLine(address, line); })) {
                error = BadCharacterError(table, index - 1);
                return false;
            }
        }
        if (!run.Matches(lastAddress, lastLine)) {
            error = run.Mismatch(table, lastAddress, lastLine);
            return false;
        }
    }
    return true;
}

} // namespace qor

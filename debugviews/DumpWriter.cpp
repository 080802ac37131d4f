// Writing the memory view's dump files.
#include "debugviews/DumpWriter.h"

#include "common/Paths.h"
#include "common/SequentialFiles.h"
#include "common/TextHelpers.h"
#include "common/UnknownValue.h"
#include "debug/expr/TargetValue.h"
#include "debugviews/HtmlExportHead.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace qor {

namespace {

// Produces the memory view's dumps in two ways: the text formats are built whole in memory from
// the shown list, the binary one is streamed from the target. WriteDumpText picks a builder by
// format and hands the finished string to ReplaceFileContents. WriteBinaryDump resolves the
// location first, because the resolved kind decides the read call and the bytes each read gives,
// and then copies piece by piece into a PendingFile. That file takes the target name only in
// Commit, which is why the loop can simply return on an error or a cancel.
constexpr std::string_view DumpBody =
    "<BODY BGCOLOR=\"#F0F0F8\" TEXT=\"#3F3F3F\" LINK=\"#0000ff\" VLINK=\"#303000\" ALINK=\"#FF0000\">\n"
    "<H1>\xA3"
    "title\xA3"
    "</H1>\n"
    "<H3>Dump for \xA3"
    "expression\xA3"
    "</H3>\n"
    "<HR>\n"
    "<TABLE border=1>\n";

// Shared by the comma-separated and the C text, which puts a comment mark before it. Title P,
// expression buf, ten titles and four rows give "P,Dump for,buf,columns,10,rows,4".
std::string FirstLine(const std::string& title, const std::string& expression, const DumpTable& table) {
    return title + ",Dump for," + expression + ",columns," + std::to_string(table.titles.size()) + ",rows," +
           std::to_string(table.rows.size()) + "\n";
}

// A row may hold fewer cells than there are titles; a missing cell reads as empty text, so callers
// can index by the title count.
std::string Cell(const std::vector<std::string>& row, size_t column) {
    return column < row.size() ? row[column] : std::string();
}

// A file written piece by piece under a temporary name beside the target, renamed over it by
// Commit; a file never committed is removed.
class PendingFile {
public:
    explicit PendingFile(const std::string& path) : target_(PathToFileSystem(path)) {
        // The process id keeps two running debuggers from writing to one temporary file. Staying
        // in the target's folder keeps the rename within one file system.
        temp_ = target_ + ".part" + std::to_string(::getpid());
        // The "x" makes fopen fail when a file of that name exists, rather than truncate it;
        // Open() then answers false.
        file_ = std::fopen(temp_.c_str(), "wbx");
    }
    ~PendingFile() {
        // Commit sets file_ to null, so the file is not closed twice.
        if (file_ != nullptr)
            std::fclose(file_);
        if (!committed_)
            std::remove(temp_.c_str());
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Open() const { return file_ != nullptr; }
    bool Write(const void* data, size_t size) { return std::fwrite(data, 1, size, file_) == size; }
    // Call this once, and only after Open() answered true, since fclose needs a valid stream.
    // Closing flushes the buffered bytes, so a full disk may show up only here; the rename is
    // therefore tried only after a clean close.
    bool Commit() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        std::error_code failure;
        if (closed)
            std::filesystem::rename(temp_, target_, failure);
        committed_ = closed && !failure;
        return committed_;
    }

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

} // namespace

// "a.HTM" gives Html and "a.txt" gives Csv; an unknown extension is not an error.
DumpFormat DumpFormatOfPath(const std::string& path) {
    const std::string extension = PathExtension(path);
    if (StrEqualNoCase(extension, "html") || StrEqualNoCase(extension, "htm"))
        return DumpFormat::Html;
    if (StrEqualNoCase(extension, "bin"))
        return DumpFormat::Binary;
    if (StrEqualNoCase(extension, "c") || StrEqualNoCase(extension, "cpp"))
        return DumpFormat::CSource;
    return DumpFormat::Csv;
}

// The order of the pieces matters: the head start leaves the style element open, HtmlTableStyleEnd
// closes it, DumpBody opens the table and HtmlExportFoot closes that.
std::string DumpHtmlPage::Page(const std::string& title, const ListRows& rows) const {
    std::string page;
    AppendFilled(page, HtmlExportHeadStart, {{"title", title}});
    page += HtmlTableStyleEnd;
    AppendFilled(page, DumpBody, {{"title", title}, {"expression", expression_}});
    page += "  <TR class='head'>\n";
    // Titles and cells are escaped by hand because they do not pass through AppendFilled, which
    // escapes its own values.
    for (const std::string& columnTitle : titles_)
        page += "  <TH>" + Escaped(columnTitle) + "</TH>\n";
    page += "</TR>\n";
    for (const std::vector<std::string>& row : rows) {
        page += "<TR class='cont'>";
        for (const std::string& cell : row)
            page += "<TD>" + Escaped(cell) + "</TD>";
        page += "</TR>\n";
    }
    page += HtmlExportFoot;
    return page;
}

std::string DumpCsvText(const std::string& title, const std::string& expression, const DumpTable& table) {
    std::string text = FirstLine(title, expression, table);
    text += JoinStrings(table.titles, ",") + "\n";
    for (const std::vector<std::string>& row : table.rows)
        text += JoinStrings(row, ",") + "\n";
    return text;
}

// The first column (the address) is left out, the last one (the ASCII text) becomes a trailing
// comment, and those between are the values. A row 8000, 0012, 0034, "..4." under four titles
// gives 0x0012,0x0034, and then the comment.
std::string DumpCText(const std::string& title, const std::string& expression, const DumpTable& table) {
    std::string text = "// " + FirstLine(title, expression, table);
    const size_t columns = table.titles.size();
    for (const std::vector<std::string>& row : table.rows) {
        text += "\t0x";
        for (size_t column = 1; column + 1 < columns; ++column) {
            text += Cell(row, column) + ",";
            // The prefix for the next value is written only if another value column follows; the
            // one before the loop serves the first.
            if (column + 2 < columns)
                text += "0x";
        }
        // The test keeps columns - 1 from wrapping round when there are no titles.
        text += "\t // " + (columns > 0 ? Cell(row, columns - 1) : std::string()) + "\n";
    }
    return text;
}

bool WriteDumpText(const std::string& path, DumpFormat format, const std::string& title, const std::string& expression,
                   const DumpTable& table, std::string& error) {
    std::string text;
    switch (format) {
    case DumpFormat::Html:
        text = DumpHtmlPage(expression, table.titles).Page(title, table.rows);
        break;
    case DumpFormat::CSource:
        text = DumpCText(title, expression, table);
        break;
    case DumpFormat::Csv:
        text = DumpCsvText(title, expression, table);
        break;
    // The table holds only shown texts, not memory, so this format is refused before any file is
    // touched; WriteBinaryDump handles it.
    case DumpFormat::Binary:
        error = "A binary dump is read from the target";
        return false;
    }
    if (!ReplaceFileContents(path, text)) {
        error = "Cannot create file";
        return false;
    }
    return true;
}

bool WriteBinaryDump(const std::string& path, const BinaryDumpSource& source, const DumpProgress& progress,
                     std::string& error) {
    // The count is limited before the multiplication, which is done in 64 bits: 0x8000000 elements
    // of 32 bytes are already 2^32 bytes.
    const uint32_t count = std::min(source.count, MaxBinaryDumpElements);
    const uint64_t length = static_cast<uint64_t>(source.elementBytes) * count;
    uint32_t address = 0;
    const LocationKind kind = TargetValue(source.target, source.location).ResolveAddress(address);
    // Kinds that name memory resolve to a full address; registers, internal RAM and Wyx memory
    // keep their own.
    uint32_t perWord = 0; // bytes each read gives
    uint64_t reads = 0;
    switch (kind) {
    case LocationKind::FullAddress:
        perWord = 2;
        // Rounded up so that an odd length still reads its last word: 5 bytes need 3 reads.
        reads = (length + 1) / 2;
        break;
    case LocationKind::IoRegister:
    case LocationKind::InternalRam:
        perWord = 2;
        reads = length / 2;
        break;
    // Only whole 24-bit words are read here: 8 bytes give 2 reads and 6 bytes in the file.
    case LocationKind::WyxMemory:
        perWord = 3;
        reads = length / 3;
        break;
    default:
        error = "The location cannot be read";
        return false;
    }
    // Created only once the location has resolved, and before progress begins, so a refusal
    // neither leaves a file nor starts a progress display.
    PendingFile file(path);
    if (!file.Open()) {
        error = "Cannot create file";
        return false;
    }
    if (progress.begin)
        progress.begin(static_cast<uint32_t>(reads));
    std::vector<uint16_t> words(BinaryDumpPieceWords);
    std::vector<uint8_t> bytes;
    uint64_t written = 0;
    for (uint64_t done = 0; done < reads;) {
        // Asked once per piece, so a cancel takes effect at the next piece. The return destroys
        // the PendingFile, which removes the partial file.
        if (progress.cancelled && progress.cancelled()) {
            error = "Cancelled";
            return false;
        }
        // The last piece may be shorter: 1000 reads are done as 512 and 488.
        const auto piece = static_cast<uint32_t>(std::min<uint64_t>(BinaryDumpPieceWords, reads - done));
        const auto at = static_cast<uint32_t>(address + done);
        bytes.clear();
        if (kind == LocationKind::FullAddress) {
            if (!source.target.ReadMemoryBlock(at, static_cast<int>(piece), words.data())) {
                error = "Reading the target failed";
                return false;
            }
            // Splitting by shifts fixes the byte order in the file whatever the host's own order
            // is.
            for (uint32_t i = 0; i < piece; ++i) {
                bytes.push_back(static_cast<uint8_t>(words[i]));
                bytes.push_back(static_cast<uint8_t>(words[i] >> 8));
            }
        } else {
            for (uint32_t i = 0; i < piece; ++i) {
                uint32_t value = 0;
                if (kind == LocationKind::WyxMemory) {
                    // The low 16 bits are the address and the high 16 bits go in the second
                    // argument: 0x00021000 is passed as 0x1000 and 2.
                    value = source.target.ReadWyx(static_cast<uint16_t>(at + i), static_cast<uint16_t>((at + i) >> 16));
                    if (value == UnknownValue) {
                        error = "Reading the target failed";
                        return false;
                    }
                } else {
                    // The range is checked before the casts below narrow the address; otherwise
                    // internal RAM address 0x10000 would wrap to 0 and read the wrong word.
                    const uint32_t last = kind == LocationKind::IoRegister ? TargetValue::LastIoRegister : 0xFFFF;
                    value = at + i > last ? UnknownValue
                            : kind == LocationKind::IoRegister
                                ? source.target.ReadIoRegister(static_cast<uint8_t>(at + i))
                                : source.target.ReadIramWord(static_cast<uint16_t>(at + i));
                    if (value == UnknownValue) {
                        error = "Reading the target failed";
                        return false;
                    }
                }
                // Low byte first for either width: the 24-bit value 0x123456 is stored as 56 34
                // 12.
                for (uint32_t b = 0; b < perWord; ++b)
                    bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
            }
        }
        // An odd length ends in the low byte of the last word.
        const uint64_t keep = std::min<uint64_t>(bytes.size(), length - written);
        // With a length of 5, three words give 6 bytes but keep is 5, so the last high byte stays
        // out of the file.
        if (!file.Write(bytes.data(), keep)) {
            error = "Writing the file failed";
            return false;
        }
        // The two counters differ in unit: written counts bytes, while done counts reads and also
        // advances the address.
        written += keep;
        done += piece;
        if (progress.step)
            progress.step(static_cast<uint32_t>(done));
    }
    // Nothing appears under the target name until this succeeds.
    if (!file.Commit()) {
        error = "Writing the file failed";
        return false;
    }
    return true;
}

} // namespace qor

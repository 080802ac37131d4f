// Converting module listings into the linked listing.
#include "debug/listing/LinkedListingWriter.h"

#include "asm/wyx/passes/WyxInclusionStatement.h"
#include "buildsys/BuildLog.h"
#include "buildsys/ProgramImage.h"
#include "common/MemZip.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"
#include "debug/listing/ListingLineText.h"
#include "platform/Prompt.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

// Rewrites module listings line by line into one linked listing. The statement decides the route:
// an area line switches the slot, a Wyx inclusion hands the '>' lines behind it to
// EmbedWyxListing, and ordinary code lines get a relocated address and the word the image holds
// there. The running address lives in the module's slot, so both paths move the same position.
// Lines and tables grow together across modules: a pair must be recorded before its line is
// written, because NextLine gives the index that line will get.
std::string LowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiToLower(c);
    return out;
}

// Addresses add with wrap-around: a damaged map may give any base.
int32_t Plus(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

bool IsWyxInclusion(std::string_view lowerWord) {
    return lowerWord == "$incwyx" || lowerWord == "$incwyxdeflate";
}

// The statement of a listing line: the text behind its second TAB, unless the line is a
// diagnostic.
std::string StatementOf(const std::string& line) {
    if (line.empty() || line[0] == '!')
        return {};
    const size_t first = line.find('\t');
    // A missing first TAB carries over to second, so one test below covers both cases. An empty
    // statement leaves the caller only the address and code fields.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos || second + 1 >= line.size())
        return {};
    return NormalizeAsmLine(std::string_view(line).substr(second + 1));
}

} // namespace

LinkedListingWriter::LinkedListingWriter(const ProgramImage& image, LinkMap& map, PromptIf& prompt, BuildLog& log)
    : image_(image), map_(map), prompt_(prompt), log_(log) {}

void LinkedListingWriter::ReportError(const Source& source, size_t index, const std::string& text) {
    log_.AppendBuildLine("!E " + source.path + "(" + std::to_string(index + 1) + "): " + text);
}

bool LinkedListingWriter::ConvertModuleListing(const std::vector<std::string>& listing, LinkMapModule& module,
                                               const std::string& listingPath, std::string& error) {
    const Source source{listing, listingPath};
    bool anchored = false;
    ListingArea area = ListingArea::Text;
    for (size_t index = 1; index < listing.size(); ++index) {
        std::string line = listing[index];
        if (line.empty()) {
            Write(std::move(line));
            continue;
        }
        const std::string statementText = StatementOf(line);
        AsmStatement statement;
        if (!statementText.empty())
            statement = SplitStatement(statementText);
        if (!statement.label.empty() && statement.label.back() == ':')
            statement.label.pop_back();
        const std::string& label = statement.label;
        std::string lowerLabel = LowerCopy(label);
        std::string lowerMnemonic = LowerCopy(statement.mnemonic);
        // SplitStatement gives the directive as mnemonic behind a leading blank, but as label at
        // the first column. Moving it leaves one case to test.
        if (lowerLabel.empty() && IsWyxInclusion(lowerMnemonic)) {
            lowerLabel = lowerMnemonic;
            lowerMnemonic.clear();
        }
        ListingAreaSlot& slot = module.Slot(area);

        if (IsWyxInclusion(lowerLabel)) {
            // The assembler's own reading of the statement, so that the program gets the name
            // the assembler gave it whether its name follows a comma or a blank.
            const WyxInclusionStatement inclusion = ParseWyxInclusion(statementText);
            // Only a comma in front of the comment counts. The line is cut there, so "$incwyx
            // a.wyx,b ; c" is listed as "$incwyx a.wyx"; the parameter was already taken from
            // statementText.
            const size_t comma = line.substr(0, line.find(';')).find(',');
            if (comma != std::string::npos)
                line.erase(comma);
            Write(std::move(line));
            // A slot's running address starts at 0, so an inclusion reached before anything set it
            // would read the image below the module's part.
            if (slot.current < slot.base)
                slot.current = slot.base;
            EmbedWyxListing(inclusion.fileName, inclusion.parameter, slot.current, source, index,
                            lowerLabel == "$incwyxdeflate");
            continue;
        }
        const int32_t address = ListingLineAddress(line);
        if (lowerMnemonic == ".area") {
            const std::string& name = statement.operands[0];
            area = AreaKindOf(std::string_view(name).substr(0, name.find('(')));
            ListingAreaSlot& areaSlot = module.Slot(area);
            // An area line without an address gives -1, which counts as the start of the module's
            // part. With base 0x100 and address 0x20 the area continues at 0x120.
            areaSlot.current = Plus(areaSlot.base, std::max(address, 0));
            if (address >= 0)
                SetListingAddress(line, static_cast<uint32_t>(areaSlot.current));
            Write(std::move(line));
            continue;
        }
        // These lines leave before the symbol lookup, so a name defined here neither anchors the
        // module nor moves the running address.
        if (lowerMnemonic == "equ" || lowerMnemonic == "set") {
            Write(std::move(line));
            continue;
        }
        if (lowerMnemonic == "org") {
            // Fixed areas list absolute addresses.
            if ((area == ListingArea::Fixd || area == ListingArea::Fixi) && address >= 0) {
                // With the base at 0, base plus address is the absolute address itself for the
                // lines that follow: 0x41 stays 0x41.
                slot.base = 0;
                slot.current = address;
            }
            anchored = true;
            Write(std::move(line));
            continue;
        }
        // Lines of an area outside the table are listed as they are.
        if (area == ListingArea::None) {
            Write(std::move(line));
            continue;
        }
        if (address >= 0) {
            // The map is asked for an xfunc label with a leading underscore: "foo" is looked up as
            // "_foo".
            const std::string symbolName = lowerMnemonic == "xfunc" ? "_" + label : label;
            const SymbolRecord* symbol = symbolName.empty() ? nullptr : map_.symbols.Lookup(symbolName);
            if (symbol != nullptr) {
                anchored = true;
                const auto value = static_cast<int32_t>(symbol->value.IntValue());
                // For base 0x100 and address 0x10 the label is expected at 0x110. If the map says
                // 0x112, the message shows both, the listing goes on with 0x110 and the module
                // still counts as anchored.
                const int32_t expected = Plus(slot.base, address);
                if (area == ListingArea::SysTab) {
                    // The system tables are placed by the linker: the map's address holds.
                    slot.current = value;
                } else if (value != expected) {
                    const std::string text =
                        "Out of Sync on Symbol " + label + ": " + HexString5(static_cast<uint32_t>(value)) + " / " +
                        HexString5(static_cast<uint32_t>(expected)) + " in area " + std::string(ListingAreaLabel(area));
                    prompt_.MessageBox(text, "Qorlan", PromptButtons::Ok, PromptIcon::Warning);
                    error += text + "\r\n";
                }
            }
            // In the system tables a label known to the map sets the address, and the lines after
            // it count on from there; their own address field is not used.
            if (area != ListingArea::SysTab)
                slot.current = Plus(slot.base, address);
            SetListingAddress(line, static_cast<uint32_t>(slot.current));
        }
        bool continuation = false;
        if (!HasCodeField(line, continuation)) {
            Write(std::move(line));
            continue;
        }
        if (continuation)
            continue;
        SetListingCode(line, image_.WordAt(static_cast<uint32_t>(slot.current)));
        // The pair needs the address before it advances and the index before the line is written.
        // Code lines without an address of their own get no pair.
        if (address >= 0 && EntersLineTables(area))
            tables_.AddKyv(slot.current, NextLine());
        // Lines without an address rely on this step: after a line at 0x120 the next two read the
        // image at 0x121 and 0x122.
        slot.current = Plus(slot.current, 1);
        Write(std::move(line));
    }
    return anchored;
}

void LinkedListingWriter::EmbedWyxListing(const std::string& fileOperand, const std::string& nameOperand,
                                          int32_t& kyvAddress, const Source& source, size_t& index, bool deflated) {
    const size_t statementIndex = index;
    const std::string name = nameOperand.empty() ? PathBaseName(fileOperand) : nameOperand;
    WyxListingTable* table = tables_.WyxProgram(name);
    if (table == nullptr) {
        ReportError(source, statementIndex,
                    name.empty() ? "Wyx program without a name: its lines get no line table"
                                 : "More than " + std::to_string(ListingTables::MaxWyxPrograms) +
                                       " Wyx programs: " + name + " gets no line table");
    }
    int32_t lastWyxAddress = 0;
    bool reportedOutside = false;
    // Looking one line ahead leaves index on the last line consumed, so the caller's loop steps to
    // the first line behind the program. Diagnostics in between are dropped; an empty line ends
    // the program.
    while (index + 1 < source.lines.size()) {
        const std::string& next = source.lines[index + 1];
        if (!next.empty() && next[0] == '!') {
            ++index;
            continue;
        }
        if (next.empty() || next[0] != '>')
            break;
        ++index;
        std::string line = next;
        const int32_t wyxAddress = ListingLineAddress(line);
        bool continuation = false;
        if (wyxAddress >= 0 && HasCodeField(line, continuation)) {
            lastWyxAddress = wyxAddress;
            uint32_t instruction = 0;
            if (deflated) {
                // The instructions are inside the compressed block: the listing's own stay.
            } else if (WyxInstructionAt(kyvAddress, wyxAddress, instruction)) {
                SetListingCode(line, instruction);
            } else if (!reportedOutside) {
                // Reported once per program; lines outside the image keep the code from the
                // module's listing.
                ReportError(source, index, "Wyx program " + name + " reaches past the end of the image");
                reportedOutside = true;
            }
            if (table != nullptr)
                table->pairs.push_back({wyxAddress, NextLine()});
        }
        Write(std::move(line));
    }

    int64_t words = 0;
    if (!deflated) {
        // An instruction takes 3 bytes, and the sum is rounded up to whole 16-bit words: last
        // address 4 means 5 instructions, 15 bytes, 8 words.
        words = (3 * (int64_t{lastWyxAddress} + 1) + 1) / 2;
    } else {
        words = DeflatedLength(kyvAddress) / 2;
        if (words == 0)
            prompt_.MessageBox("Internal error: Cannot get deflated Wyx code length of " + fileOperand, "Qorlan",
                               PromptButtons::Ok, PromptIcon::Error);
    }
    kyvAddress = Plus(kyvAddress, words);
}

bool LinkedListingWriter::WyxInstructionAt(int32_t kyvAddress, int32_t wyxAddress, uint32_t& instruction) const {
    // The byte offset in the image, at 2 bytes per Kyv word and 3 per Wyx instruction. For a
    // program 0x100 words behind the base, Wyx address 3 gives 512 + 9 = 521.
    const int64_t start = (int64_t{kyvAddress} - image_.Base()) * 2 + int64_t{wyxAddress} * 3;
    if (start < 0 || start + 3 > int64_t{image_.Length()} * 2)
        return false;
    instruction = 0;
    for (int i = 2; i >= 0; --i) {
        const int64_t byte = start + i;
        const uint16_t word = image_.WordAt(static_cast<uint32_t>(image_.Base() + byte / 2));
        // The lowest byte comes first in the image, so the loop runs from the third byte down.
        // Even bytes are low halves: bytes 521 to 523 are the high half of word 260 and both
        // halves of word 261.
        instruction = instruction << 8 | ((byte & 1) != 0 ? word >> 8 : word & 0xFF);
    }
    return true;
}

uint32_t LinkedListingWriter::DeflatedLength(int32_t kyvAddress) const {
    const int64_t first = int64_t{kyvAddress} - image_.Base();
    const int64_t available = int64_t{image_.Length()} - first; // words from the block's start
    constexpr int64_t HeaderWords = MemZipHeaderSize / 2;
    if (first < 0 || available < HeaderWords)
        return 0;
    std::array<uint8_t, MemZipHeaderSize> header{};
    for (int64_t i = 0; i < HeaderWords; ++i) {
        const uint16_t word = image_.WordAt(static_cast<uint32_t>(kyvAddress + i));
        header[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(word & 0xFF);
        header[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(word >> 8);
    }
    const uint32_t total = MemZipTotalLength(header);
    // A block that claims more bytes than remain counts as incomplete: with 100 words left, 200
    // bytes pass and 201 give 0.
    return total <= available * 2 ? total : 0;
}

} // namespace qor

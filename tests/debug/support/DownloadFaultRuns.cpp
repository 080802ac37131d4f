/*
 * Runs a download against the simulated target with a single fault armed, then judges it by the
 * memory, the messages and the simulator's own counters. A DownloadFault, drawn at random or taken
 * from a table, becomes the simulator's fault text and goes in as a start argument, so it is armed
 * before the link sends the image. The memory is read back through the simulator's control
 * channel, apart from the link under test. The fault text and the fault generators share the
 * helpers for piece size and command layout, so these must match the bytes the link really sends.
 */
#include "tests/debug/support/DownloadFaultRuns.h"

#include "common/Numbers.h"
#include "debug/link/MSComm.h"
#include "tests/debug/support/LinkOnKyvSim.h"
#include "tests/support/serial/SteppingClock.h"

#include <algorithm>
#include <sstream>

namespace qor::test {
namespace {

// A multiple of both piece sizes, which FaultTable needs: the lowest address bit that tells
// neighbouring pieces apart is then set in every second piece.
constexpr uint32_t LoadAddress = 0x10000;
// Tied to two other places: Image's `i >> 6` numbers pieces of 64 words, and FaultTable flips
// address bit 6 to move by one such piece.
constexpr size_t PieceWords = 64;
// Opcode, lo, hi and count before the data words.
constexpr unsigned AddressBytes = 4;
constexpr unsigned CountBytes = 2;
constexpr unsigned DumpWords = 1024;

size_t PieceWordsOf(DownloadPath path) {
    return path == DownloadPath::Pieces ? PieceWords : monitor::MaxWriteBlockWords;
}

// Rounds up, so a short last piece counts: 65 words in 64-word pieces give (65 + 63) / 64 = 2. An
// empty image gives 0, which leaves no occurrence to aim at.
unsigned Pieces(DownloadPath path, size_t imageWords) {
    const size_t piece = PieceWordsOf(path);
    return static_cast<unsigned>((imageWords + piece - 1) / piece);
}

// The first byte of the place in the command, counted from 1 at its opcode.
unsigned FirstByteOf(BytePlace place) {
    switch (place) {
    case BytePlace::Command:
        return 1;
    case BytePlace::Address:
        return 2;
    case BytePlace::Count:
        return 2 + AddressBytes;
    case BytePlace::Data:
        // The data follows 1 opcode, 4 address and 2 count bytes, so it starts at byte 8.
        return 2 + AddressBytes + CountBytes;
    }
    return 1;
}

// Data is counted for a full piece, two bytes a word: 128 bytes for 64 words. RandomFault may pick
// the last piece, so the image length should be a multiple of the piece size for each drawn byte
// to exist.
unsigned BytesOf(BytePlace place, DownloadPath path) {
    switch (place) {
    case BytePlace::Command:
        return 1;
    case BytePlace::Address:
        return AddressBytes;
    case BytePlace::Count:
        return CountBytes;
    case BytePlace::Data:
        return static_cast<unsigned>(2 * PieceWordsOf(path));
    }
    return 1;
}

const char* PlaceName(BytePlace place) {
    switch (place) {
    case BytePlace::Command:
        return "opcode";
    case BytePlace::Address:
        return "address";
    case BytePlace::Count:
        return "count";
    case BytePlace::Data:
        return "data";
    }
    return "";
}

const char* FaultName(LineFault fault) {
    switch (fault) {
    case LineFault::Drop:
        return "drop";
    case LineFault::Duplicate:
        return "duplicate";
    case LineFault::FlipBit:
        return "flip";
    case LineFault::Reset:
        return "reset at";
    case LineFault::Late:
        return "late";
    }
    return "";
}

// Words that never read like unwritten memory (0xFFFF), each piece unlike the others.
std::vector<uint16_t> Image(size_t words) {
    std::vector<uint16_t> image(words);
    // The remainder is below 0xE000, so values lie between 0x1000 and 0xEFFF and cannot be 0xFFFF.
    // Word 0 is 0x1000, word 1 is 0xAE37, and word 64, the first with the piece term added, is
    // 0x3DFB.
    for (size_t i = 0; i < words; ++i)
        image[i] = static_cast<uint16_t>(0x1000 + (i * 0x9E37u + (i >> 6) * 0x3B) % 0xE000);
    return image;
}

std::vector<uint16_t> Dump(LinkOnKyvSim& target, uint32_t address, size_t count) {
    std::vector<uint16_t> words;
    // Asks in blocks: 1500 words take one request for 1024 and one for 476. Addresses count words,
    // so `done` is added without doubling. The answer is read as hex words, and stoul throws on a
    // token that is not a number.
    for (size_t done = 0; done < count; done += DumpWords) {
        const size_t n = std::min<size_t>(DumpWords, count - done);
        std::istringstream answer(target.Control().Ask("dump mem " +
                                                       HexMinWidth(address + static_cast<uint32_t>(done), 1) + " " +
                                                       HexMinWidth(static_cast<uint32_t>(n), 1)));
        for (std::string word; answer >> word;)
            words.push_back(static_cast<uint16_t>(std::stoul(word, nullptr, 16)));
    }
    return words;
}

} // namespace

std::string Describe(const DownloadFault& fault) {
    const char* path = fault.path == DownloadPath::Pieces ? " (pieces)" : " (WriteMemory)";
    // A late fault is placed by piece and reply byte alone; `place` and `inRead` are not read for
    // it.
    if (fault.fault == LineFault::Late)
        return "a reply byte late by " + std::to_string(fault.lateMs) + " ms: byte " + std::to_string(fault.byte) +
               " of the read-back of piece " + std::to_string(fault.occurrence) + path;
    std::string text = FaultName(fault.fault);
    if (fault.fault == LineFault::FlipBit)
        text += " bit " + std::to_string(fault.bit) + " of";
    text += std::string(" ") + PlaceName(fault.place) + " byte " + std::to_string(fault.byte) + " of " +
            (fault.inRead ? "RdBlock " : "WrBlock ") + std::to_string(fault.occurrence) + path;
    return text;
}

std::string KyvSimFaultText(const DownloadFault& fault) {
    std::string text;
    switch (fault.fault) {
    case LineFault::Drop:
        text = "drop";
        break;
    case LineFault::Duplicate:
        text = "dup";
        break;
    case LineFault::FlipBit:
        // The mask stays within one byte: bit 6 gives 40, and the `& 7` would turn bit 9 into bit
        // 1, giving 02.
        text = "corrupt " + HexMinWidth(1u << (fault.bit & 7), 2);
        break;
    case LineFault::Reset:
        text = "reset";
        break;
    // Two replies a piece put the read-back of piece 10 at output 20. With byte 64 and 20 ms the
    // text is "late 20 out cmd 20 at 65", as the simulator counts bytes from 1.
    case LineFault::Late:
        // Each piece is answered with its write's acknowledge, then its read-back.
        return "late " + std::to_string(fault.lateMs) + " out cmd " + std::to_string(2 * fault.occurrence) + " at " +
               std::to_string(fault.byte + 1);
    }
    // A position counted from 1 plus a byte counted from 0 stays counted from 1: address byte 0 is
    // at 2, data byte 5 at 13.
    return text + " in " + (fault.inRead ? "RdBlock " : "WrBlock ") + std::to_string(fault.occurrence) + " at " +
           std::to_string(FirstByteOf(fault.place) + fault.byte);
}

const char* OutcomeName(DownloadOutcome outcome) {
    switch (outcome) {
    case DownloadOutcome::Clean:
        return "success";
    case DownloadOutcome::Recovered:
        return "success after a recovery";
    case DownloadOutcome::Failed:
        return "failure";
    }
    return "";
}

DownloadRunResult RunFaultedDownload(const DownloadFault& fault, const DownloadRunOptions& options) {
    DownloadRunResult result;
    // Declared before `target`, which is given its address, so that it is destroyed after it.
    SteppingClock stepping(10);
    LinkOnKyvSim target(options.baud == 0 ? &stepping : nullptr);
    std::vector<std::string> arguments = {"--chip", "QORB621", "--fault", KyvSimFaultText(fault)};
    if (options.baud != 0)
        arguments.insert(arguments.end(), {"--line-rate", "auto"});
    TargetLinkTraits traits;
    traits.familyId = monitor::FamilyQorB6xx;
    // An unpaced run still needs a rate in the settings text and uses 115200.
    const std::string settings = std::to_string(options.baud != 0 ? options.baud : 115200) + ",N,8,1";
    // On a failed start the result keeps its default outcome, Failed. JudgeRun therefore looks at
    // `error` first, to tell this from a download that failed.
    if (!target.Start(arguments, traits, result.error, settings))
        return result;
    const std::vector<uint16_t> image = Image(options.imageWords);
    MSComm& link = target.Link();
    bool ok = false;
    if (fault.path == DownloadPath::WriteMemory) {
        ok = link.WriteMemory(LoadAddress, static_cast<int>(image.size()), image.data(), true);
    } else {
        // The pieces point into `image`, which must stay unchanged until the link is done with
        // them. The last may be short: 100 words make pieces of 64 and 36.
        std::vector<MSComm::DownloadPiece> pieces;
        for (size_t at = 0; at < image.size(); at += PieceWords)
            pieces.push_back(
                {LoadAddress + static_cast<uint32_t>(at), image.data() + at, std::min(PieceWords, image.size() - at)});
        ok = link.WriteVerifiedPieces(pieces, {}) == pieces.size();
    }
    result.outcome = !ok                                       ? DownloadOutcome::Failed
                     : link.Download().LastDownloadRecovered() ? DownloadOutcome::Recovered
                                                               : DownloadOutcome::Clean;
    for (const auto& shown : target.Prompt().Messages())
        result.messages.push_back(shown.text);
    // Compared after a failed download too, although JudgeRun disregards it then.
    result.memoryRight = Dump(target, LoadAddress, image.size()) == image;
    result.faultHit = target.Control().Ask("faults") == "0";
    // JudgeRun does not look at this count; a caller that allows no loss must check it itself.
    result.overruns = std::stoull(target.Control().Ask("overruns"));
    return result;
}

// The first check that fails gives the text. A failed download may leave anything in memory, but
// its fault must still have hit. A clean run with the right memory and no messages passes, also
// when the fault was met.
std::string JudgeRun(const DownloadRunResult& result) {
    if (!result.error.empty())
        return "the run could not be made: " + result.error;
    if (result.outcome != DownloadOutcome::Failed && !result.memoryRight)
        return "success reported with memory that differs from the image";
    const bool told = std::find(result.messages.begin(), result.messages.end(), MSComm::RecoveredDownloadText) !=
                      result.messages.end();
    if (result.outcome == DownloadOutcome::Recovered && !told)
        return "the recovery was not reported";
    if (result.outcome == DownloadOutcome::Clean && !result.messages.empty())
        return "a plain success showed messages";
    if (!result.faultHit)
        return "the fault never hit";
    return "";
}

// The order and number of draws decide which fault a seed gives, so changing either changes what a
// known seed reproduces. `path` and `place` must come before the occurrence and byte, whose ranges
// depend on them. The image needs at least one word, since `below` takes n from 1 up.
DownloadFault RandomFault(std::mt19937& random, size_t imageWords) {
    auto below = [&](unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random); };
    DownloadFault fault;
    fault.path = below(2) == 0 ? DownloadPath::WriteMemory : DownloadPath::Pieces;
    // Draws from the first four enumerators, which leaves out Late; the cast depends on their
    // order.
    fault.fault = static_cast<LineFault>(below(4));
    fault.place = static_cast<BytePlace>(below(4));
    // A read command ends with its count and has no data words to hit. For Data the second draw is
    // skipped.
    fault.inRead = fault.place != BytePlace::Data && below(2) == 1;
    fault.occurrence = 1 + below(Pieces(fault.path, imageWords));
    fault.byte = below(BytesOf(fault.place, fault.path));
    fault.bit = below(8);
    return fault;
}

// Each path gives 4 kinds times 7 places (4 in the write, 3 in the read) plus the duplicated last
// byte, so 29 entries, 58 in all.
std::vector<DownloadFault> FaultTable(size_t imageWords) {
    std::vector<DownloadFault> table;
    for (DownloadPath path : {DownloadPath::WriteMemory, DownloadPath::Pieces}) {
        // A piece whose address has the bit set that moves it onto the piece before it: a
        // write sent there lands on words already verified.
        const unsigned addressBit = path == DownloadPath::Pieces ? 6 : 7;
        // With 1024 words, piece 10 starts at 0x10240, and flipping bit 6 gives 0x10200, the start
        // of piece 9. On the other path piece 6 starts at 0x10280, and bit 7 leads to piece 5 in
        // the same way. The occurrence must be even for this: in an odd piece the bit is clear,
        // and the flip would move the write forward.
        const unsigned occurrence = std::min(Pieces(path, imageWords), path == DownloadPath::Pieces ? 10u : 6u);
        for (LineFault kind : {LineFault::Drop, LineFault::Duplicate, LineFault::FlipBit, LineFault::Reset}) {
            for (BytePlace place : {BytePlace::Command, BytePlace::Address, BytePlace::Count, BytePlace::Data}) {
                for (bool inRead : {false, true}) {
                    if (inRead && place == BytePlace::Data)
                        continue;
                    DownloadFault fault;
                    fault.path = path;
                    fault.fault = kind;
                    fault.place = place;
                    fault.inRead = inRead;
                    fault.occurrence = occurrence;
                    // The high byte of the third data word.
                    fault.byte = place == BytePlace::Data ? 5 : 0;
                    fault.bit = place == BytePlace::Address ? addressBit : 0;
                    table.push_back(fault);
                }
            }
        }
        // The download's very last byte twice: every reply comes right, and only a check at the
        // end finds the monitor inside a command.
        DownloadFault last;
        last.path = path;
        last.fault = LineFault::Duplicate;
        last.place = BytePlace::Count;
        last.inRead = true;
        // For 1024 words this is read 16 in pieces or read 8 by WriteMemory, hit at byte 7, the
        // second count byte.
        last.occurrence = Pieces(path, imageWords);
        last.byte = CountBytes - 1;
        table.push_back(last);
    }
    return table;
}

// Gives 8 entries, four delays on each path. A piece of n words is read back as 2n bytes, so byte
// n is the middle one: 64 of 128, or 128 of 256.
std::vector<DownloadFault> LateReplyTable(size_t imageWords) {
    std::vector<DownloadFault> table;
    for (DownloadPath path : {DownloadPath::WriteMemory, DownloadPath::Pieces}) {
        for (unsigned lateMs : {5u, 20u, 50u, 300u}) {
            DownloadFault fault;
            fault.path = path;
            fault.fault = LineFault::Late;
            fault.occurrence = std::min(Pieces(path, imageWords), path == DownloadPath::Pieces ? 10u : 6u);
            // A byte in the middle of the read-back's words.
            fault.byte = static_cast<unsigned>(PieceWordsOf(path));
            fault.lateMs = lateMs;
            table.push_back(fault);
        }
    }
    return table;
}

} // namespace qor::test

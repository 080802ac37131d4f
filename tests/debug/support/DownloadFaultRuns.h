// Downloads with one fault on the line each, against the simulated target: the fault is aimed
// at one byte of one block command the host sends (its opcode, address, count or data), and the
// run tells how the download ended. What must hold for every run: a download that reports
// success left exactly the image in memory, and one that met a fault does not report a plain
// success. Used by the download tests (a fixed table and a few seeded runs) and by the soak
// program that runs hundreds of seeded faults.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qor::test {

// WriteMemory with verify in one call (128-word pieces, each with its read-back), or
// WriteVerifiedPieces with 64-word pieces as the session's image load streams them.
enum class DownloadPath { WriteMemory, Pieces };
// Late: one byte of a read-back's reply (and what follows it) comes late; the monitor reads
// nothing meanwhile.
enum class LineFault { Drop, Duplicate, FlipBit, Reset, Late };
// Where in the command: its opcode, its address, its word count, or one of its data words.
enum class BytePlace { Command, Address, Count, Data };

struct DownloadFault {
    DownloadPath path = DownloadPath::Pieces;
    LineFault fault = LineFault::Drop;
    BytePlace place = BytePlace::Command;
    // The block write or the block read that carries the fault, and its occurrence (from 1).
    bool inRead = false;
    unsigned occurrence = 1;
    // The byte within the place (from 0) and, for a flip, the bit. A late byte is one of the reply
    // to the read-back of piece `occurrence`, and comes `lateMs` late.
    unsigned byte = 0;
    unsigned bit = 0;
    unsigned lateMs = 0;
};

// "flip bit 6 of address byte 0 of WrBlock 5 (pieces)".
std::string Describe(const DownloadFault& fault);
// The fault as kyvsim arms it ("corrupt 40 in WrBlock 5 at 2").
std::string KyvSimFaultText(const DownloadFault& fault);

enum class DownloadOutcome { Clean, Recovered, Failed };
const char* OutcomeName(DownloadOutcome outcome);

struct DownloadRunResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    // The image's region read back from the target equals the image.
    bool memoryRight = false;
    // The fault was met (kyvsim has no armed fault left).
    bool faultHit = false;
    // What the link showed the user.
    std::vector<std::string> messages;
    // Bytes from the host the monitor's full receive buffer lost.
    uint64_t overruns = 0;
    std::string error; // the run itself could not be made
};

struct DownloadRunOptions {
    // Paced to this rate by kyvsim (the monitor's receive buffer then matters); 0 for an unpaced
    // line with time-outs counted on a stepping clock, which is quicker.
    unsigned baud = 0;
    size_t imageWords = 1024;
};

DownloadRunResult RunFaultedDownload(const DownloadFault& fault, const DownloadRunOptions& options);

// What a run may end as: success only with the image in memory, and never a plain success once
// the fault was met. Empty when the run is sound, else why not.
std::string JudgeRun(const DownloadRunResult& result);

// A fault drawn at random over every path, kind, place, command and byte of the table, for an
// image of `imageWords`.
DownloadFault RandomFault(std::mt19937& random, size_t imageWords);

// One of each fault kind at each place of the write and (where it has the place) the read, and
// the download's last byte duplicated, on both paths.
std::vector<DownloadFault> FaultTable(size_t imageWords);

// A byte in the middle of a read-back's reply late by a few milliseconds (a monitor that
// pauses) up to far longer than the line needs for the monitor's receive buffer, on both paths.
// Run on a paced line, each must end in plain success with nothing lost.
std::vector<DownloadFault> LateReplyTable(size_t imageWords);

} // namespace qor::test

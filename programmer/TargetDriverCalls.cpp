/*
 * Carries out the host's side of a driver call over the debug link. The image is uploaded first,
 * then the parameter block is written, and after that routines can be started one by one; buffer
 * and sums are written before the routine that uses them, and sums are read back after it. Entry
 * points and the buffer's address come from the image header, so the context must hold the same
 * image that was uploaded. Failures of a routine call are also recorded in the context with their
 * kind.
 */
#include "programmer/TargetDriverCalls.h"

#include "asm/kyv/front/KyvPredefinedSymbolTable.h"
#include "common/UnknownValue.h"
#include "debug/link/CommandBatch.h"
#include "debug/link/LinkDeadline.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/TargetDriverProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qor {
namespace {

namespace td = targetdriver;

// Every routine gets this long to start and answer, plus a time per word of its block: flash
// programming is the slowest (a millisecond per word covers slow NOR and DataFlash pages),
// reading, checking and summing take a fraction of that.
constexpr uint64_t RoutineBaseMs = 1000;
// A block of 128 words to program may take 1000 + 128 = 1128 ms.
constexpr uint64_t ProgramMsPerWord = 1;
// Whole milliseconds only: 65536 words add 8192 ms, fewer than 8 words add nothing.
constexpr uint32_t CheckWordsPerMs = 8;
// After the first byte: the line counts as quiet when nothing more comes for this long.
constexpr auto QuietWindow = std::chrono::milliseconds(3);
constexpr auto PollSlice = std::chrono::milliseconds(1);

// Waits up to QuietWindow for one more byte; false when none came.
bool MoreWithin(MSComm& link) {
    const auto end = std::chrono::steady_clock::now() + QuietWindow;
    while (std::chrono::steady_clock::now() < end) {
        if (link.ReceiveCount() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // One last look, since a byte may have arrived during the final sleep, after which the loop
    // ends without checking.
    return link.ReceiveCount() > 0;
}

} // namespace

bool UploadDriverImage(FlashDriverIf& context) {
    const TargetDriverImage& image = context.DriverImage();
    const size_t length = image.Length();
    context.SetTotalRange(0, static_cast<int>(length));
    // An image of 300 words goes out as 128, 128 and 44, because Words clips the last piece to the
    // image.
    for (size_t at = 0; at < length; at += td::UploadPieceWords) {
        const std::vector<uint16_t> piece = image.Words(at, td::UploadPieceWords);
        if (!context.Link().WriteMemory(td::LoadAddress + static_cast<uint32_t>(at), static_cast<int>(piece.size()),
                                        piece.data(), true))
            return false;
        context.AddTotal(static_cast<int>(piece.size()));
    }
    return true;
}

bool WriteDriverParameters(FlashDriverIf& context, uint16_t tag, std::span<const uint16_t> parameters) {
    MSComm& link = context.Link();
    const CpuClass& cpu = context.Profile().Cpu();
    // Each write runs only if those before it succeeded, so the first failure ends the sequence
    // and leaves the block partly written.
    bool ok = link.WriteIram(td::TagWord, tag);
    ok = ok && link.WriteIram(td::DebugReturnWord, FindPredefinedSymbol(cpu, "ROM$DBGRETURN"));
    ok = ok && link.WriteIram(td::SendByteWord, FindPredefinedSymbol(cpu, "ST$SENDBYTE"));
    for (size_t i = 0; ok && i < parameters.size(); ++i)
        ok = link.WriteIram(static_cast<uint16_t>(td::FirstParameterWord + i), parameters[i]);
    return ok;
}

uint64_t DriverRoutineTimeLimitMs(int routine, uint32_t words) {
    if (routine == td::ProgramPage || routine == td::ProgramBlock || routine == td::NandProgram)
        return RoutineBaseMs + uint64_t{words} * ProgramMsPerWord;
    return RoutineBaseMs + words / CheckWordsPerMs;
}

bool CallDriverRoutine(FlashDriverIf& context, int routine, uint32_t words, uint8_t* answered) {
    auto fail = [&context](DriverCallFailure failure) {
        context.SetDriverFailure(failure);
        return false;
    };
    // Checked before the number is used as a header index, so the signature and length words can
    // never be taken for an entry address.
    if (routine < static_cast<int>(td::FirstEntryWord) || routine > static_cast<int>(td::LastEntryWord))
        return fail(DriverCallFailure::Refused);
    // Word also gives 0 beyond the end, so an image too short to hold this entry is refused in the
    // same way.
    const uint16_t entry = context.DriverImage().Word(static_cast<size_t>(routine));
    if (entry == 0)
        return fail(DriverCallFailure::Refused);
    MSComm& link = context.Link();
    if (!link.Commands().Go(entry))
        return fail(DriverCallFailure::LinkLost);
    // One deadline covers both the wait for the first byte and the reading until the line is
    // quiet.
    LinkDeadline deadline(context.Clock(), DriverRoutineTimeLimitMs(routine, words));
    while (link.ReceiveCount() == 0) {
        if (context.PollAbort())
            return fail(DriverCallFailure::Aborted);
        if (!link.Linked())
            return fail(DriverCallFailure::LinkLost);
        if (deadline.Passed())
            return fail(DriverCallFailure::NoAnswer);
        std::this_thread::sleep_for(PollSlice);
    }
    uint8_t answer = 0;
    double stamp = 0;
    size_t taken = 0;
    // Each byte overwrites the one before. If 41, 42 and 00 arrive, the answer is 00, three bytes
    // were taken and the capture note speaks of two.
    do {
        while (link.ReceiveCount() > 0) {
            if (!link.ReceiveByte(answer, stamp))
                return fail(DriverCallFailure::LinkLost);
            ++taken;
        }
        // A routine that keeps talking past its time has not answered.
        if (deadline.Passed())
            return fail(DriverCallFailure::NoAnswer);
    } while (MoreWithin(link));
    if (taken > 1)
        link.Transport().NoteInCapture("driver routine " + std::to_string(routine) + ": " + std::to_string(taken - 1) +
                                       " bytes before its answer");
    // Stored before the check for failure, so the caller also sees 0xEE. BufferWrong (0xEB) passes
    // as success below, so a caller that programs has to look at this byte itself.
    if (answered)
        *answered = answer;
    if (answer == td::Failed)
        return fail(DriverCallFailure::Refused);
    context.SetDriverFailure(DriverCallFailure::None);
    return true;
}

std::vector<uint16_t> WithWrapSums(std::span<const uint16_t> words) {
    std::vector<uint16_t> load(words.begin(), words.end());
    // The low half of the sum word holds C and the high half D; the routine expects them in that
    // order directly behind the words.
    const uint32_t wrap = HostQuickSum({}, words.data(), words.size()).wrap;
    load.push_back(static_cast<uint16_t>(wrap));
    load.push_back(static_cast<uint16_t>(wrap >> 16));
    return load;
}

bool WriteDriverBuffer(FlashDriverIf& context, std::span<const uint16_t> load, bool readBack) {
    MSComm& link = context.Link();
    const uint16_t buffer = context.DriverImage().Word(td::BufferWord);
    if (!readBack) {
        CommandBatch batch;
        for (size_t at = 0; at < load.size(); at += monitor::MaxWriteBlockWords)
            batch.WriteBlock(buffer + static_cast<uint32_t>(at),
                             load.subspan(at, std::min(monitor::MaxWriteBlockWords, load.size() - at)));
        if (link.Batches().RunBatch(batch))
            return true;
    }
    // Starts again from the first word, whatever part of the batch may have arrived.
    return link.WriteMemory(buffer, static_cast<int>(load.size()), load.data(), true);
}

bool WriteDriverSums(MSComm& link, const QuickSum& sum) {
    return link.WriteIram(td::SumLowWord, sum.adler & 0xFFFF) && link.WriteIram(td::SumHighWord, sum.adler >> 16) &&
           link.WriteIram(td::WrapLowWord, sum.wrap & 0xFFFF) && link.WriteIram(td::WrapHighWord, sum.wrap >> 16);
}

bool ReadDriverSums(MSComm& link, QuickSum& sum) {
    uint32_t words[4];
    const uint16_t at[4] = {td::SumLowWord, td::SumHighWord, td::WrapLowWord, td::WrapHighWord};
    for (int i = 0; i < 4; ++i) {
        // The marker for a failed read is tested on the full 32 bits, before the masking below
        // could make it look like a sum.
        words[i] = link.ReadIram(at[i]);
        if (words[i] == UnknownValue)
            return false;
    }
    sum.adler = (words[0] & 0xFFFF) | (words[1] & 0xFFFF) << 16;
    sum.wrap = (words[2] & 0xFFFF) | (words[3] & 0xFFFF) << 16;
    return true;
}

} // namespace qor

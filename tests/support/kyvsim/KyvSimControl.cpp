/*
 * Carries out one text command from a test on the running simulation and returns the answer as
 * text. The line is split into words, hex arguments are read up front for the verbs that take
 * them, and a chain of conditions picks the action. Branches with something to report return it
 * themselves; the others fall through to "ok". Argument counts and ranges are mostly part of the
 * conditions, so a known verb with unsuitable arguments usually ends in the general error at the
 * bottom.
 */
#include "tests/support/kyvsim/KyvSimControl.h"

#include "common/Numbers.h"
#include "common/TextHelpers.h"
#include "tests/support/kyvsim/KyvSimNumbers.h"
#include "tests/support/kyvsim/KyvSimParallelFlash.h"

#include <vector>

namespace qor::kyvsim {
namespace {} // namespace

// `quit` is set on the quit command and otherwise left alone, so the caller initialises it.
std::string HandleControl(KyvSim& sim, std::string_view line, double now, bool& quit) {
    std::vector<std::string> words;
    SplitAtBlanks(line, words);
    if (words.empty())
        return "error: empty command";
    const std::string& verb = words[0];
    std::vector<uint32_t> numbers;
    // All numbers are read before any branch runs, so a bad one changes nothing in the simulation.
    // For dump the word after the verb names the memory space, so its numbers start one word
    // later.
    if (verb.rfind("set-", 0) == 0 || verb == "dump") {
        for (size_t i = verb == "dump" ? 2 : 1; i < words.size(); ++i) {
            uint32_t value = 0;
            if (!ParseHexWord(words[i], value))
                return "error: not a hex number: " + words[i];
            numbers.push_back(value);
        }
    }
    KyvSimMemory& memory = sim.Memory();
    KyvSimCoreState& core = sim.Core().State();
    if (verb == "qspi" || verb == "mpqspi" || verb == "spi") {
        // These devices parse their own commands and get the words after the device's name.
        std::vector<std::string> rest(words.begin() + 1, words.end());
        if (verb == "spi")
            return sim.Spi().Control(rest);
        return verb == "qspi" ? sim.Qspi().Control(rest) : sim.MpQspi().Control(rest);
    } else if (verb == "reset") {
        sim.Reset(now);
    } else if (verb == "halt") {
        sim.Halt(now);
    } else if (verb == "core" && words.size() == 2 && (words[1] == "sweep" || words[1] == "run")) {
        sim.Core().SetSweep(words[1] == "sweep");
    } else if (verb == "core" && words.size() == 1) {
        // The refusal and the step-limit stop are added only when there is one to tell.
        const KyvSimCore& c = sim.Core();
        std::string answer = std::string(c.Sweeping() ? "sweep" : "run") + " steps=" + std::to_string(c.Steps());
        if (!c.LastRefusal().empty())
            answer += " refused=" + c.LastRefusal();
        if (c.LastStopReason() == KyvSimCore::StepLimitStop)
            answer += " stopped=step-limit at " + HexMinWidth(static_cast<uint32_t>(c.StoppedAt()), 4);
        return answer;
    } else if (verb == "set-step-limit" && numbers.size() == 1) {
        sim.Core().SetStepLimit(numbers[0]);
    } else if (verb == "set-path") {
        sim.Core().SetPath(numbers);
    } else if (verb == "set-stop-reply" && numbers.size() == 1 && numbers[0] <= 0xFFFF) {
        sim.Core().SetNextStopReply(static_cast<uint16_t>(numbers[0]));
    } else if (verb == "set-frame" && numbers.size() == 2 && numbers[0] < sim.Chip().iramWords) {
        core.frameBase = static_cast<uint16_t>(numbers[0]);
        core.flags = numbers[1];
    } else if (verb == "set-reg" && numbers.size() == 2 && numbers[0] < 19) {
        // By the host's register numbers: R0-R7, DR4-DR7, DP0L, DP0H, DP1L, DP1H, XSPL, XSPH, BP.
        const uint32_t n = numbers[0], v = numbers[1];
        // This array hides the outer `words` inside the branch. Its seven entries serve registers
        // 12 to 18, which the limit of 19 above guarantees. Arguments are hex, so register 10 is
        // 16, and 16 - 12 = 4 picks XSPL. Only DR4 to DR7 take all 32 bits; the others keep the
        // low 16.
        uint16_t* words[] = {&core.dp0l, &core.dp0h, &core.dp1l, &core.dp1h, &core.xspl, &core.xsph, &core.bp};
        if (n < 8)
            core.r[n] = static_cast<uint16_t>(v);
        else if (n < 12)
            core.dr[n - 8] = v;
        else
            *words[n - 12] = static_cast<uint16_t>(v);
    } else if (verb == "set-trace" || (verb == "set-trace-repeat" && !numbers.empty()) ||
               (verb == "set-trace-fifo" && !numbers.empty())) {
        // The repeat and FIFO forms carry a leading number that is not a trace byte:
        // "set-trace-repeat 3 A1 B2" passes the bytes A1 B2 with the count 3. Plain set-trace uses
        // every number as a byte and passes 1.
        const size_t skip = verb == "set-trace" ? 0 : 1;
        std::vector<uint8_t> bytes;
        for (size_t i = skip; i < numbers.size(); ++i) {
            if (numbers[i] > 0xFF)
                return "error: trace bytes go up to FF";
            bytes.push_back(static_cast<uint8_t>(numbers[i]));
        }
        if (verb == "set-trace-fifo")
            sim.Core().SetTraceFifo(numbers[0], std::move(bytes));
        else
            sim.Core().SetTrace(std::move(bytes), skip ? numbers[0] : 1);
    } else if (verb == "set-mailbox" && numbers.size() == 5 && sim.Chip().qorc) {
        sim.Core().SetNextMailbox({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]});
    } else if (verb == "set-wyx-status" && numbers.size() == 2 && numbers[0] < 256) {
        memory.SetWyxStatus(static_cast<uint8_t>(numbers[0]), static_cast<uint16_t>(numbers[1]));
    } else if (verb == "set-wyx-break" && numbers.size() == 3 && numbers[0] < 256 && numbers[1] <= 0xFFFF) {
        memory.SetWyxBreakData(static_cast<uint8_t>(numbers[0]), static_cast<uint16_t>(numbers[1]), numbers[2]);
    } else if (verb == "set-wyx-stop" && numbers.size() >= 2 && numbers[0] < 256) {
        // One command can add several stops under the same first number: "set-wyx-stop 2 100 200"
        // adds 100 and 200.
        for (size_t i = 1; i < numbers.size(); ++i)
            sim.Wyx().AddStop(static_cast<uint8_t>(numbers[0]), static_cast<uint16_t>(numbers[i]));
    } else if (verb == "set-dsp" && numbers.size() == 2) {
        memory.WriteDsp(numbers[0], numbers[1]);
    } else if (verb == "flash-at-base" && words.size() == 1) {
        sim.Memory().SetFlashAtBase(true);
    } else if (verb == "set-dropped" && numbers.size() == 2) {
        sim.Memory().DropWrites(numbers[0], numbers[1]);
    } else if (verb == "set-serial" && numbers.size() >= 2) {
        // Values go to consecutive addresses: "set-serial 10 A B" writes A at 10 and B at 11.
        for (size_t i = 1; i < numbers.size(); ++i)
            sim.Driver().WriteSerial(numbers[0] + static_cast<uint32_t>(i - 1), static_cast<uint16_t>(numbers[i]));
    } else if (verb == "set-driver-reply" && numbers.size() == 1 && numbers[0] <= 0xFF) {
        sim.Driver().SetNextReply(static_cast<int>(numbers[0]));
    } else if (verb == "set-driver-silent" && numbers.empty()) {
        // -1 lies outside the 0 to FF that set-driver-reply accepts, so silence needs a verb of
        // its own.
        sim.Driver().SetNextReply(-1);
    } else if (verb == "set-driver-noise" && !numbers.empty()) {
        std::vector<uint8_t> bytes;
        for (uint32_t value : numbers) {
            // The whole list is checked before it is handed over, so one value that is too large
            // leaves the driver's noise as it was.
            if (value > 0xFF)
                return "error: noise bytes go up to FF";
            bytes.push_back(static_cast<uint8_t>(value));
        }
        sim.Driver().SetNoise(std::move(bytes));
    } else if (IsNorName(verb) || verb == "nand") {
        // The verb is itself the device's name here, so the words are passed on complete, unlike
        // for the serial flash devices.
        return ParallelFlashControl(memory, words);
    } else if (verb == "speed") {
        return sim.SpeedText();
    } else if (verb == "overruns" && words.size() == 1) {
        return std::to_string(sim.Overruns());
    } else if (verb == "faults" && words.size() == 1) {
        return std::to_string(sim.ArmedFaults());
    } else if (verb == "quit") {
        quit = true;
    } else if (verb == "set-mem" && numbers.size() >= 2) {
        for (size_t i = 1; i < numbers.size(); ++i)
            memory.WriteWord(numbers[0] + static_cast<uint32_t>(i - 1), static_cast<uint16_t>(numbers[i]));
    } else if (verb == "set-io" && numbers.size() == 2 && numbers[0] < 256) {
        memory.WriteIo(static_cast<uint8_t>(numbers[0]), static_cast<uint16_t>(numbers[1]));
    } else if (verb == "set-iram" && numbers.size() == 2) {
        memory.WriteIram(numbers[0], numbers[1]);
    } else if (verb == "set-fuse" && numbers.size() == 2 && numbers[0] < 256) {
        memory.WriteFuse(static_cast<uint8_t>(numbers[0]), static_cast<uint16_t>(numbers[1]));
    } else if (verb == "dump" && words.size() >= 3 && numbers.size() <= 2) {
        // At least three words mean at least one number, so the start address is there; the count
        // is optional and defaults to 1. The limit of 4096 is the 1000 hex of the message.
        uint32_t count = numbers.size() == 2 ? numbers[1] : 1;
        if (count == 0 || count > 4096)
            return "error: dump counts from 1 to 1000 (hex)";
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            // Each address is checked as it is reached, and a bad one discards the text gathered
            // so far: "dump io FE 4" reads FE and FF, then answers with an error at 100.
            uint32_t at = numbers[0] + i;
            std::string value;
            if (words[1] == "mem")
                value = HexMinWidth(memory.ReadWord(at), 4);
            else if (words[1] == "io" && at < 256)
                value = HexMinWidth(memory.ReadIo(static_cast<uint8_t>(at)), 4);
            else if (words[1] == "iram")
                value = HexMinWidth(memory.ReadIram(at), sim.Chip().iramBits == 24 ? 6 : 4);
            else if (words[1] == "dsp")
                value = HexMinWidth(memory.ReadDsp(at), 6);
            else if (words[1] == "serial")
                value = HexMinWidth(sim.Driver().ReadSerial(at), 4);
            else if (words[1] == "fuse" && at < 256)
                value = HexMinWidth(memory.ReadFuse(static_cast<uint8_t>(at)), 4);
            else
                return "error: cannot dump " + words[1] + " at " + HexMinWidth(at, 1);
            text += (text.empty() ? "" : " ") + value;
        }
        return text;
    } else if (verb == "fault") {
        std::vector<std::string> rest(words.begin() + 1, words.end());
        // "clear" counts only as the sole argument; anything else goes to the fault parser, and a
        // fault is armed only once it has been read without error.
        if (rest.size() == 1 && rest[0] == "clear") {
            sim.ClearFaults();
            return "ok";
        }
        Fault fault;
        std::string error;
        if (!ParseFault(rest, fault, error))
            return "error: " + error;
        sim.ArmFault(fault);
    } else {
        // Known verbs whose argument count or range did not fit their condition arrive here too,
        // as does "core" with an argument other than sweep or run.
        return "error: cannot read '" + std::string(line) + "'";
    }
    return "ok";
}

} // namespace qor::kyvsim

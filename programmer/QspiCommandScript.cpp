// The configuration scripts of a QSPI device as the driver runs them: register reads and writes
// through the controller, with a pair's two answers compared byte by byte.
#include "common/Numbers.h"
#include "common/UnknownValue.h"
#include "debug/link/MSComm.h"
#include "programmer/FlashDriverIf.h"
#include "programmer/FlashDriverQSPI.h"
#include "programmer/FlashResult.h"

#include <chrono>
#include <thread>

namespace qor {
namespace {

// The byte a parameter stands for: itself, or byte n of the configuration value for "%n".
bool ConfigByte(int parameter, int& byte) {
    if (parameter >= 0)
        return false;
    byte = QspiScriptCommand::ConfigByte0 - parameter;
    return true;
}

} // namespace

bool FlashDriverQSPI::RunScript(FlashDriverIf& context, const std::vector<QspiScriptCommand>& steps, uint32_t& value,
                                std::string& error) {
    using Kind = QspiScriptCommand::Kind;
    MSComm& link = context.Link();
    bool result = true;
    for (const QspiScriptCommand& step : steps) {
        const std::vector<int>& parameters = step.parameters;
        switch (step.kind) {
        case Kind::Delay:
            if (parameters.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int ms : parameters)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            break;
        case Kind::WaitIdle:
            if (WaitClear(context, 2, 0x8000) != Wait::Done)
                return false;
            break;
        case Kind::Cmd:
            if (Command(context, static_cast<uint8_t>(parameters.front())) != Wait::Done)
                return false;
            break;
        case Kind::Read: {
            const int command = parameters.front();
            if (!SetUpTransfer(context, static_cast<uint16_t>(0x100 + command), 0, Lanes(0x0488, 0x0C90)))
                return false;
            for (size_t i = 1; i < parameters.size(); ++i) {
                const uint32_t word = link.ReadXtMemAt(TargetAddress(context));
                if (word == UnknownValue) {
                    result = false;
                    break;
                }
                const uint32_t low = word & 0xFF, high = (word >> 8) & 0xFF;
                if (Dual() && low != high) {
                    error += "DQSPI Pairing Mismatch!\r\nReg 0x" +
                             HexMinWidth(static_cast<uint32_t>(command) & 0xFFFF, 4) + ": 0x" + HexMinWidth(low, 4) +
                             "/0x" + HexMinWidth(high, 4);
                    result = false;
                    break;
                }
                int byte = 0;
                if (ConfigByte(parameters[i], byte)) {
                    value &= ~(0xFFu << (8 * byte));
                    value |= low << (8 * byte);
                }
            }
            if (CloseTransfer(context) != Wait::Done)
                return false;
            break;
        }
        case Kind::Write: {
            const int command = parameters.front();
            if (!SetUpTransfer(context, static_cast<uint16_t>(command << 8 | 5), 0, Lanes(0x0488, 0x0C90)))
                return false;
            for (size_t i = 1; i < parameters.size(); ++i) {
                int byte = 0;
                const uint32_t data = ConfigByte(parameters[i], byte) ? (value >> (8 * byte)) & 0xFF
                                                                      : static_cast<uint32_t>(parameters[i]);
                if (!link.WriteWord(TargetAddress(context), static_cast<uint16_t>(data * 257)))
                    return false;
            }
            if (WaitClear(context, 3, 0x8000) != Wait::Done)
                result = false;
            bool aborted = false;
            if (CloseTransfer(context) != Wait::Done || !WaitReady(context, ScriptWriteMs, aborted))
                return false;
            break;
        }
        }
    }
    return result;
}

// A read that failed (a pair answering two values, a lost link) fails the check: asking to
// write a configuration read wrongly could only make it worse.
bool FlashDriverQSPI::CheckConfiguration(FlashDriverIf& context, const QspiConfiguration& config, std::string& error) {
    uint32_t value = 0;
    if (!RunScript(context, config.read, value, error))
        return false;
    if ((value & config.mask) == config.value)
        return true;
    const int answer = context.ShowMessage("Device needs to be configured for proper QSPI operation.\r\nPress YES to "
                                           "configure device now or NO to abort.",
                                           "Configure QSPI Operation", FlashBox::YesNo);
    if (answer != FlashBox::IdYes) {
        error += "Device not configured";
        return false;
    }
    value = (value & ~config.mask) | config.value;
    if (!RunScript(context, config.write, value, error))
        return false;
    // A part that ignores the write (protected, or another part than described) would be
    // programmed in a mode it is not in: the value is read back.
    uint32_t written = 0;
    if (!RunScript(context, config.read, written, error))
        return false;
    if ((written & config.mask) == config.value)
        return true;
    error += "Device configuration did not take: read " + HexMinWidth(written & config.mask, 8) + ", expected " +
             HexMinWidth(config.value, 8);
    return false;
}

} // namespace qor

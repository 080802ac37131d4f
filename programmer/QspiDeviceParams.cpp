// The named configurations of QSPI lists: command scripts and bit assignments.
#include "programmer/QspiDeviceParams.h"

#include "common/TextHelpers.h"
#include "programmer/DriverOption.h"

namespace qor {
namespace {

// For Read and Write the command byte counts too, which leaves seven data bytes.
constexpr size_t MaxScriptParameters = 8;

// The commands of a script with where each starts: commas inside parentheses do not separate.
std::vector<std::pair<size_t, std::string>> SplitCommands(const std::string& text) {
    // An empty piece is kept as a command of its own, so a trailing comma reaches ParseQspiScript
    // as an empty command and is refused there.
    std::vector<std::pair<size_t, std::string>> commands;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // Running one step past the last character closes the final command, even when a
        // parenthesis is still open.
        if (i == text.size() || (text[i] == ',' && depth == 0)) {
            commands.emplace_back(start, text.substr(start, i - start));
            start = i + 1;
        } else if (text[i] == '(') {
            // An unclosed parenthesis keeps the depth above 0, so the rest of the text, commas
            // included, stays in one command.
            ++depth;
        } else if (text[i] == ')' && depth > 0) {
            --depth;
        }
    }
    return commands;
}

std::string Rest(const std::string& text, size_t from) {
    return std::string(TrimDriverText(std::string_view(text).substr(from)));
}

} // namespace

// The result fits the four bits that ComputeQspiControllerSettings keeps: 10 cycles give 9, 20
// give 13 and 28 give 15, while 9 or 18 have no code.
std::optional<uint32_t> QspiDummyCode(int64_t cycles) {
    if (cycles >= 0 && cycles <= 7)
        return static_cast<uint32_t>(cycles);
    if (cycles >= 8 && cycles <= 14 && cycles % 2 == 0)
        return static_cast<uint32_t>(8 + (cycles - 8) / 2);
    if (cycles >= 16 && cycles <= 28 && cycles % 4 == 0)
        return static_cast<uint32_t>(12 + (cycles - 16) / 4);
    return std::nullopt;
}

// Errors in the shape or name of a command end the parse at once; errors in its parameters only
// drop that command, so one pass can report several. After false, `commands` may still hold the
// ones that parsed.
bool ParseQspiScript(const std::string& text, std::vector<QspiScriptCommand>& commands, std::string& messages) {
    commands.clear();
    // A blank script is valid and has no steps; RunScript then succeeds and leaves the value as it
    // was.
    if (TrimDriverText(text).empty())
        return true;
    bool ok = true;
    for (const auto& [at, raw] : SplitCommands(text)) {
        std::string command;
        // Blanks and control characters go, wherever they stand, so "Read (5, %0)" becomes
        // "Read(5,%0)". Messages that quote from `at` still use the unstripped text.
        for (char c : raw) {
            if (static_cast<unsigned char>(c) >= '!')
                command += c;
        }
        const size_t open = command.find('(');
        if (command.empty() || command.back() != ')' || open == std::string::npos) {
            messages += "Missing Parenthesis:" + Rest(text, at) + "\r\n";
            return false;
        }
        const std::string name = command.substr(0, open);
        const std::string inner = command.substr(open + 1, command.size() - open - 2);
        QspiScriptCommand parsed;
        if (StrEqualNoCase(name, "Delay"))
            parsed.kind = QspiScriptCommand::Kind::Delay;
        else if (StrEqualNoCase(name, "WaitIdle"))
            parsed.kind = QspiScriptCommand::Kind::WaitIdle;
        else if (StrEqualNoCase(name, "Cmd"))
            parsed.kind = QspiScriptCommand::Kind::Cmd;
        else if (StrEqualNoCase(name, "Read"))
            parsed.kind = QspiScriptCommand::Kind::Read;
        else if (StrEqualNoCase(name, "Write"))
            parsed.kind = QspiScriptCommand::Kind::Write;
        else {
            messages += "Invalid Command:" + Rest(text, at) + "\r\n";
            return false;
        }
        const std::vector<std::string> items = inner.empty() ? std::vector<std::string>{} : SplitDriverList(inner);
        if (items.size() > MaxScriptParameters) {
            messages += "Too many Parameters in " + command + "\r\n";
            ok = false;
            continue;
        }
        bool parametersOk = true;
        for (const std::string& item : items) {
            if (item.size() == 2 && item[0] == '%' && item[1] >= '0' && item[1] <= '3') {
                // %0 to %3 become -1 to -4, which cannot collide with literal bytes 0 to 255;
                // ConfigByte in RunScript turns -3 back into byte 2.
                parsed.parameters.push_back(QspiScriptCommand::ConfigByte0 - (item[1] - '0'));
                continue;
            }
            const std::optional<int64_t> value = ParseDriverOption(item);
            if (!value || *value < 0 || *value > 255) {
                messages += "Invalid Parameter Token " + item + "\r\n";
                parametersOk = false;
                continue;
            }
            parsed.parameters.push_back(static_cast<int>(*value));
        }
        // RunScript takes the first parameter of Cmd, Read and Write without checking that there
        // is one, so these counts protect it. Delay may be empty, which RunScript treats as 1 ms.
        // A command with a bad token skips the count checks, as its count would be too low and add
        // a misleading message.
        const size_t count = parsed.parameters.size();
        using Kind = QspiScriptCommand::Kind;
        if (parametersOk && parsed.kind == Kind::WaitIdle && count != 0) {
            messages += "Unexpected Parameters " + command + "\r\n";
            parametersOk = false;
        } else if (parametersOk && parsed.kind == Kind::Cmd && count != 1) {
            messages += "Missing Command Code " + command + "\r\n";
            parametersOk = false;
        } else if (parametersOk && parsed.kind == Kind::Read && count < 2) {
            messages += "Empty Read Command " + command + "\r\n";
            parametersOk = false;
        } else if (parametersOk && parsed.kind == Kind::Write && count < 2) {
            messages += "Empty Write Command " + command + "\r\n";
            parametersOk = false;
        }
        if (!parametersOk) {
            ok = false;
            continue;
        }
        commands.push_back(std::move(parsed));
    }
    return ok;
}

// Takes items such as "[7:6]:2,[3]:1", which give mask 0xC8 and value 0x88. Bits are set only
// inside the mask, as CheckConfiguration needs when it compares the masked device value with
// `value`. After false, both hold the items accepted so far.
bool ParseQspiBitAssignments(const std::string& text, uint32_t& mask, uint32_t& value, std::string& messages) {
    mask = value = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // With no further comma the count is huge and substr cuts it to the end of the text. An
        // empty item, from empty text or a trailing comma, fails the length test below.
        const std::string item(TrimDriverText(std::string_view(text).substr(start, comma - start)));
        auto fail = [&] {
            messages += "Invalid Bit Assignment " + Rest(text, start) + "\r\n";
            return false;
        };
        const size_t close = item.find(']');
        if (item.size() < 4 || item[0] != '[' || close == std::string::npos || close + 1 >= item.size() ||
            item[close + 1] != ':')
            return fail();
        const std::string bits = item.substr(1, close - 1);
        const size_t colon = bits.find(':');
        const std::optional<int64_t> high = ParseDriverOption(TrimDriverText(bits.substr(0, colon)));
        // A single number names one bit, so it serves as both ends of the range.
        const std::optional<int64_t> low =
            colon == std::string::npos ? high : ParseDriverOption(TrimDriverText(bits.substr(colon + 1)));
        const std::optional<int64_t> assigned = ParseDriverOption(TrimDriverText(item.substr(close + 2)));
        if (!high || !low || !assigned || *assigned < 0 || *low < 0 || *low > *high || *high > 31)
            return fail();
        const int width = static_cast<int>(*high - *low + 1);
        // A two-bit field takes 0 to 3; a 4 would spill into the bit above it.
        if (width < 32 && *assigned >= (int64_t{1} << width))
            return fail();
        // Width 32 is handled apart because shifting a 32-bit one by 32 is undefined in C++.
        const uint32_t field = (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1)) << *low;
        // A bit may be assigned once only, even if both items give it the same value.
        if (mask & field)
            return fail();
        mask |= field;
        value |= static_cast<uint32_t>(*assigned) << *low;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace qor

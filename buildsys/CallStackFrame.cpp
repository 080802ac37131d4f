// The texts of the Call Stack list's rows.
#include "buildsys/CallStackFrame.h"

#include "common/Numbers.h"
#include "common/Paths.h"

#include <algorithm>

namespace qor {

namespace {

// Turns unwound frames into the text columns of the Call Stack list, one row per frame in the same
// order. CallStackRows takes the stack and function texts from helpers that choose by frame kind,
// and builds the address and module texts itself. Module paths must get their backslashes before
// ShortenModulePath sees them, because it counts those.
bool IsIramFrame(CallFrameKind kind) {
    return kind == CallFrameKind::IramNamed || kind == CallFrameKind::IramNoScope;
}

std::string StackText(const CallStackFrame& frame) {
    if (frame.kind == CallFrameKind::Error || frame.kind == CallFrameKind::None || frame.stackValue < 0)
        return {};
    const uint32_t value = static_cast<uint32_t>(frame.stackValue);
    // An XDATA value is cut to its low 16 bits, so 0x1FF20 is shown as FF20.
    return IsIramFrame(frame.kind) ? "I:" + HexString4(value) : "X:" + HexString4(value & 0xFFFF);
}

std::string FunctionText(const CallStackFrame& frame) {
    switch (frame.kind) {
    case CallFrameKind::IramNamed:
    case CallFrameKind::XdataNamed:
        // The parentheses appear only with a known source line.
        return frame.line >= 1 ? frame.function + "()" : frame.function;
    case CallFrameKind::WrapperCaller:
        return frame.function + "(WRAPPER)";
    case CallFrameKind::IramNoScope:
        return "No scope, recovered from IRAM Stack";
    case CallFrameKind::XdataNoScope:
        return "No scope, recovered from XSTACK";
    default:
        // Error frames end up here, with their message in the function field.
        return frame.function;
    }
}

} // namespace

std::string ShortenModulePath(std::string path) {
    // Each pass removes one backslash, so the loop ends at two: a\b\c\d.c becomes ...\c\d.c.
    while (std::count(path.begin(), path.end(), '\\') >= 3) {
        const size_t second = path.find('\\', path.find('\\') + 1);
        path = "..." + path.substr(second);
    }
    return path;
}

std::vector<CallStackRow> CallStackRows(const CallStackFrameList& frames, const std::string& projectFolder) {
    std::vector<CallStackRow> rows;
    rows.reserve(frames.size());
    for (const CallStackFrame& frame : frames) {
        CallStackRow row;
        row.stack = StackText(frame);
        if (frame.instructionAddress >= 0)
            row.address = HexString5(static_cast<uint32_t>(frame.instructionAddress));
        if (!frame.module.empty()) {
            std::string module = projectFolder.empty() ? frame.module : PathMakeRelative(frame.module, projectFolder);
            std::replace(module.begin(), module.end(), '/', '\\');
            row.module = ShortenModulePath(module);
            // Added after the shortening, so the line number is not part of the path that is cut.
            if (frame.line >= 1)
                row.module += "(" + std::to_string(frame.line) + ")";
        }
        row.function = FunctionText(frame);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace qor

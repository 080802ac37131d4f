// Message formatting, time stamps and line ends of the log. A log on the console is written as
// is; a log file gets CR LF line ends, as the IDE and earlier logs expect.
#include "linker/LinkLog.h"

#include "common/Paths.h"

#include <algorithm>
#include <cstdarg>
#include <string_view>

namespace qor::kyvbind {

namespace {

// The three public calls differ only in the kind they pass to Message, which formats the text into
// a stack buffer, marks the link as failed for an error and hands the result to WriteLog. They
// share the log state in the context: the stream, whether it is the console, and the moment it was
// opened. OpenLogFile sets all three; a message that comes earlier opens the console log instead,
// and a later OpenLogFile then switches streams and restarts the clock.
constexpr size_t MessageBuffer = 1024;

enum class MessageKind { Error, Progress, Plain };

void OpenConsoleLog(LinkContext& ctx) {
    ctx.log = ctx.console;
    ctx.logIsConsole = true;
    ctx.logOpened = std::chrono::steady_clock::now();
}

// For a file the text goes out in pieces between line feeds: "a\nb" is written as "a", CR LF, "b".
// The last write covers what follows the final '\n', which may be nothing.
void WriteLog(LinkContext& ctx, std::string_view text) {
    if (ctx.logIsConsole) {
        std::fwrite(text.data(), 1, text.size(), ctx.log);
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        std::fwrite(text.data() + start, 1, i - start, ctx.log);
        std::fputs("\r\n", ctx.log);
        start = i + 1;
    }
    std::fwrite(text.data() + start, 1, text.size() - start, ctx.log);
}

void Message(LinkContext& ctx, MessageKind kind, const char* format, va_list args) {
    if (ctx.log == nullptr)
        OpenConsoleLog(ctx);
    char buffer[MessageBuffer];
    size_t used = 0;
    if (kind == MessageKind::Progress) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ctx.logOpened)
                .count();
        // Hundredths are cut, not rounded: 12345 ms gives "[12.34] ".
        const auto ms = static_cast<unsigned long long>(elapsed < 0 ? 0 : elapsed);
        const int n = std::snprintf(buffer, sizeof buffer, "[%2u.%02u] ", static_cast<unsigned>(ms / 1000),
                                    static_cast<unsigned>(ms % 1000 / 10));
        used = n > 0 ? static_cast<size_t>(n) : 0;
    }
    const int n = std::vsnprintf(buffer + used, sizeof buffer - used, format, args);
    // vsnprintf returns the length the whole text would have had, so the sum is clamped to the
    // 1023 characters that fit. A cut message also loses its closing '\n'.
    if (n > 0)
        used = std::min(sizeof buffer - 1, used + static_cast<size_t>(n));
    const std::string_view text(buffer, used);
    if (kind == MessageKind::Error) {
        ctx.failed = true;
        // With the log on the console, WriteLog below already prints the error there, and this
        // copy would show it twice.
        if (!ctx.logIsConsole) {
            std::fwrite(text.data(), 1, text.size(), ctx.console);
            std::fflush(ctx.console);
        }
    }
    WriteLog(ctx, text);
}

} // namespace

void LinkError(LinkContext& ctx, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Message(ctx, MessageKind::Error, format, args);
    va_end(args);
}

void LinkProgress(LinkContext& ctx, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Message(ctx, MessageKind::Progress, format, args);
    va_end(args);
}

void LinkLog(LinkContext& ctx, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Message(ctx, MessageKind::Plain, format, args);
    va_end(args);
}

void OpenLogFile(LinkContext& ctx, const std::string& path) {
    // Binary mode, because WriteLog writes the CR LF itself.
    std::FILE* file = std::fopen(PathToFileSystem(path).c_str(), "wb");
    if (file == nullptr) {
        OpenConsoleLog(ctx);
        return;
    }
    ctx.log = file;
    ctx.logIsConsole = false;
    ctx.logOpened = std::chrono::steady_clock::now();
}

// The extension of the file part is replaced; a dot in a folder name is no extension.
std::string LogFileName(const std::string& outputName) {
    return PathWithoutExtension(outputName) + ".link";
}

} // namespace qor::kyvbind

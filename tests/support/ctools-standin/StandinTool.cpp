// The shared half of the stand-in C tools: argument files, the call log and the faults.
#include "StandinTool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace standin {
namespace {

// A hung tool still ends by itself, so a broken runner cannot leave it behind for good.
constexpr auto HangLimit = std::chrono::seconds(600);

// Splits at blanks and line ends outside double quotes. Quotes may open in mid-word and are
// dropped: -I"a b" c gives "-Ia b" and "c", and a bare "" gives an empty word.
std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
        if (i >= text.size())
            break;
        std::string word;
        bool quoted = false;
        // A quote left open runs to the end of the text, across line ends.
        while (i < text.size() &&
               (quoted || (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n'))) {
            if (text[i] == '"')
                quoted = !quoted;
            else
                word += text[i];
            ++i;
        }
        words.push_back(word);
    }
    return words;
}

// The next blank-separated word of rest, taken off its front.
std::string TakeWord(std::string_view& rest) {
    // find_first_not_of gives npos when only blanks are left; std::min turns that into the full
    // length, so the result is an empty word and an empty rest.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
}

// A write to a pipe may take only part of the data, so the loop goes on with the remainder, and an
// interrupted write is repeated.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// noFinalEol drops the line end after the last line only: "a" and "b" become "a\r\nb". No lines
// give an empty text in either case.
std::string Joined(const std::vector<std::string>& lines, bool lfOnly, bool noFinalEol) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || !noFinalEol)
            text += lfOnly ? "\n" : "\r\n";
    }
    return text;
}

// BYTES of output in lines of 100 bytes (the last one shorter), each the line number in eight
// digits padded with dots, ending in CR LF: a test can check that every byte arrived in order.
std::string FloodText(size_t bytes) {
    std::string text;
    text.reserve(bytes);
    for (size_t number = 0; text.size() < bytes; ++number) {
        char head[16];
        std::snprintf(head, sizeof head, "%08zu", number);
        std::string line = std::string(head) + std::string(90, '.') + "\r\n";
        text += line.substr(0, std::min(line.size(), bytes - text.size()));
    }
    return text;
}

void SleepUntilKilled() {
    const auto end = std::chrono::steady_clock::now() + HangLimit;
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

} // namespace

bool ReadInvocation(const std::string& tool, int argc, char** argv, Invocation& invocation) {
    invocation.tool = tool;
    for (int i = 0; i < argc; ++i) {
        std::string word = argv[i];
        invocation.argv.push_back(word);
        // Searching back from position 0 tests just the start of the word. "@-build.arg" yields
        // "build.arg"; with several such words the last one counts.
        if (i > 0 && word.rfind("@-", 0) == 0)
            invocation.argumentFile = word.substr(2);
    }
    if (invocation.argumentFile.empty()) {
        std::fprintf(stderr, "%s: no argument file (@-NAME)\n", tool.c_str());
        return false;
    }
    if (!ReadFile(invocation.argumentFile, invocation.argumentText)) {
        std::fprintf(stderr, "%s: cannot read argument file %s\n", tool.c_str(), invocation.argumentFile.c_str());
        return false;
    }
    invocation.arguments = SplitWords(invocation.argumentText);
    return true;
}

// Logging is optional: without the variable, or when the log cannot be opened, the tool carries on
// silently.
void LogCall(const Invocation& invocation) {
    const char* logPath = std::getenv("QOR_STANDIN_LOG");
    if (!logPath || !*logPath)
        return;
    std::string record = "call " + invocation.tool + "\nargv:";
    for (const std::string& word : invocation.argv)
        record += " [" + word + "]";
    char folder[4096];
    record += "\nfolder: ";
    record += ::getcwd(folder, sizeof folder) ? folder : "?";
    record += "\nargument file " + invocation.argumentFile + ": " + invocation.argumentText;
    // The argument text may lack a final line end; the next record must still start on its own
    // line.
    if (record.back() != '\n')
        record += '\n';
    // O_APPEND puts each write at the file's current end, so tools running side by side do not
    // overwrite each other's records.
    int fd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    WriteAll(fd, record);
    ::close(fd);
}

// Peels words off the front of the line: the mark, a tool name if there is one, the kind, then its
// arguments. "//!standin icppw exit 3" sets exitCode to 3 when tool is "icppw" and returns false
// for "iccomkyv".
bool CollectMarker(std::string_view line, const std::string& tool, const std::string& sourcePath, Faults& faults) {
    size_t at = line.find_first_not_of(" \t");
    constexpr std::string_view Mark = "//!standin ";
    // The npos test must come first, since substr would throw on a blank line.
    if (at == std::string_view::npos || line.substr(at, Mark.size()) != Mark)
        return false;
    std::string_view rest = line.substr(at + Mark.size());
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        rest.remove_suffix(1);
    std::string kind = TakeWord(rest);
    std::string target = "iccomkyv";
    // The first word is either a tool or already the kind; only a known tool name makes a second
    // word the kind.
    if (kind == "icppw" || kind == "iccomkyv") {
        target = kind;
        kind = TakeWord(rest);
    }
    if (target != tool)
        return false;
    // The text after the number keeps its inner blanks. A warning adds a line but leaves the error
    // count alone, so it does not change the exit status.
    if (kind == "error" || kind == "warning") {
        const std::string number = TakeWord(rest);
        const std::string text(rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size())));
        if (kind == "error")
            AddError(faults, sourcePath, std::atoi(number.c_str()), text);
        else
            faults.lines.push_back("!W " + sourcePath + "(" + number + "): " + text);
    } else if (kind == "stderr") {
        faults.stderrLines.emplace_back(rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size())));
    } else if (kind == "exit") {
        // A missing number reads as 0, and 0 counts as a chosen status: it wins even after errors.
        faults.exitCode = std::atoi(TakeWord(rest).c_str());
    } else if (kind == "flood") {
        faults.floodBytes = static_cast<size_t>(std::strtoull(TakeWord(rest).c_str(), nullptr, 10));
    } else if (kind == "crash") {
        faults.crash = true;
    } else if (kind == "hang") {
        faults.hang = true;
    } else if (kind == "lf-only") {
        faults.lfOnly = true;
    } else if (kind == "no-final-eol") {
        faults.noFinalEol = true;
    } else if (kind == "no-output") {
        faults.noOutput = true;
    } else if (kind == "grandchild") {
        faults.grandchild = true;
    } else {
        return false;
    }
    return true;
}

void AddError(Faults& faults, const std::string& path, int line, const std::string& text) {
    faults.lines.push_back("!E " + path + "(" + std::to_string(line) + "): " + text);
    // Finish turns a count above zero into exit status 1 unless a marker chose another.
    ++faults.errors;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test brings a failed flush into the result.
    out.close();
    return static_cast<bool>(out);
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The order matters: all output goes out before a hang or crash, written straight to the
// descriptors, so no stdio buffer can be lost in the abort or copied by the fork.
int Finish(const Faults& faults) {
    WriteAll(STDOUT_FILENO, Joined(faults.lines, faults.lfOnly, faults.noFinalEol));
    WriteAll(STDERR_FILENO, Joined(faults.stderrLines, faults.lfOnly, faults.noFinalEol));
    if (faults.floodBytes > 0)
        WriteAll(STDOUT_FILENO, FloodText(faults.floodBytes));
    if (faults.grandchild) {
        // The tool does not wait for this child, so it can end while the child still holds its
        // output open.
        pid_t child = ::fork();
        if (child == 0) {
            // Holds the output pipe open and stays in the tool's process group.
            SleepUntilKilled();
            ::_exit(0);
        }
    }
    if (faults.hang)
        SleepUntilKilled();
    if (faults.crash) {
        // With the default action restored, the tool ends by the signal itself and not in a
        // handler or with an ordinary exit status.
        std::signal(SIGABRT, SIG_DFL);
        std::raise(SIGABRT);
    }
    if (faults.exitCode >= 0)
        return faults.exitCode;
    return faults.errors > 0 ? 1 : 0;
}

} // namespace standin

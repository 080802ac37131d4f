// The generic option parser over the option table: sorted by name without regard to case,
// each entry with the shortest abbreviation that tells it from its neighbours, matched
// case-sensitively, with an attached or following parameter.
#include "linker/CommandLine.h"

#include "linker/FileNames.h"
#include "linker/LinkLog.h"

#include "common/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qor::kyvbind {

namespace {

// Response files may name further response files; this many expansions end the parse.
constexpr int MaxResponseFiles = 16;

// Compares at most `length` characters; the shorter text reads as zeros past its end, so a name
// sorts before its extensions. "a" and "ab" are equal at length 1 and ordered at length 2.
int CompareIgnoringCase(std::string_view a, std::string_view b, size_t length) {
    length = std::min(length, std::max(a.size(), b.size()));
    for (size_t i = 0; i < length; ++i) {
        const char ca = i < a.size() ? AsciiToLower(a[i]) : '\0';
        const char cb = i < b.size() ? AsciiToLower(b[i]) : '\0';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

// The abbreviation is a count of leading characters; the descriptor stays in the option table.
struct SortedOption {
    const OptionDescriptor* descriptor;
    size_t abbreviation;
};

std::vector<SortedOption> SortedOptions() {
    std::vector<SortedOption> sorted;
    for (const OptionDescriptor* d = LinkerOptionTable(); d->name != nullptr; ++d)
        sorted.push_back({d, 1});
    // Stable, so names that differ only in case keep their table order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortedOption& a, const SortedOption& b) {
        return CompareIgnoringCase(a.descriptor->name, b.descriptor->name, SIZE_MAX / 2) < 0;
    });
    // Within a group of names that begin with the same character, the shortest length at which
    // neighbours differ; never longer than the name itself.
    for (size_t i = 0; i < sorted.size(); ++i) {
        const std::string_view name = sorted[i].descriptor->name;
        auto sameGroup = [&](size_t j) { return AsciiToLower(sorted[j].descriptor->name[0]) == AsciiToLower(name[0]); };
        // Sorting puts names with the same first letter side by side, so looking at the two
        // neighbours is enough.
        const bool alone = (i == 0 || !sameGroup(i - 1)) && (i + 1 == sorted.size() || !sameGroup(i + 1));
        size_t length = 1;
        if (!alone) {
            length = 2;
            auto differs = [&](size_t j) { return CompareIgnoringCase(name, sorted[j].descriptor->name, length) != 0; };
            // Grows until both neighbours differ or the name is used up. With "map" and "max" as
            // neighbours, "ma" is still shared, so both need 3 characters.
            while (length < name.size() && ((i > 0 && sameGroup(i - 1) && !differs(i - 1)) ||
                                            (i + 1 < sorted.size() && sameGroup(i + 1) && !differs(i + 1))))
                ++length;
        }
        // A one-letter name in a group started at length 2 and is cut back to 1 here.
        sorted[i].abbreviation = std::min(length, name.size());
    }
    return sorted;
}

// Options begin with '-'. A leading '/' marked options too where paths had drive letters; here
// it begins an absolute path, so only "/?" is still read as an option.
bool IsOptionText(const std::string& argument) {
    return !argument.empty() && argument[0] == '-';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The lines of a response file, one argument each, without the blanks around them (an editor
// leaves them easily, and " x.o" names no file); empty lines are skipped.
bool ReadResponseFile(const std::string& name, std::vector<std::string>& lines) {
    const auto file = ReadInputFile(name);
    if (!file)
        return false;
    std::string_view bytes = file->bytes;
    while (!bytes.empty()) {
        // Either line-end character ends a line, so a CR LF pair yields an extra empty line, which
        // is dropped below. Without a line end, the rest of the file is the last line.
        const size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back()))
            line.remove_suffix(1);
        if (!line.empty())
            lines.emplace_back(line);
    }
    return true;
}

// Looks at the second character alone; the caller must have checked for the leading '-'.
bool IsKeyOption(const std::string& argument) {
    return argument.size() >= 2 && argument[1] == 'A';
}

// Keeps "-A" and hides what is attached to it; a bare "-A" is shown as it is, its key being a
// separate argument.
std::string ShownArgument(const std::string& argument) {
    return IsOptionText(argument) && IsKeyOption(argument) && argument.size() > 2 ? argument.substr(0, 2) + "<hidden>"
                                                                                  : argument;
}

} // namespace

const char* VersionLine() {
    return "Kyvbind - Linker for QOR Kyv V5.147\n";
}

std::string UsageText() {
    const auto sorted = SortedOptions();
    size_t longest = 0;
    for (const auto& option : sorted)
        longest = std::max(longest, std::strlen(option.descriptor->name));
    std::string text = VersionLine();
    text += "\n";
    // Matches the width of " -", the longest name and one blank, so continued help lines start in
    // the same column as the first: column 8 for a longest name of 5.
    const std::string indent(2 + longest + 1, ' ');
    for (const auto& option : sorted) {
        text += " -";
        text += option.descriptor->name;
        text.append(longest + 1 - std::strlen(option.descriptor->name), ' ');
        for (const char* h = option.descriptor->help; *h != '\0'; ++h) {
            // Tab and newline both break the help text and indent the next line.
            if (*h == '\t' || *h == '\n') {
                text += "\n" + indent;
                continue;
            }
            if (*h != '\r')
                text += *h;
        }
        text += "\n";
    }
    text += "\n";
    text += "Specific hints:\n"
            "When i is appended to the size of a block placement then\n"
            " then this block will be initialized and embedded into the binary.\n"
            "The -w argument takes a comma separated list of arguments. Each\n"
            " argument can either be a hex word, the size of the final image\n"
            " (# placeholder) or a complete file, where the filename has\n"
            " to be prefixed with a ~.\n"
            " Values postfixed with a L or l are treated as 32 Bit WORDs.\n"
            " Symbols can be referenced using the prefix @, these symbols\n"
            " will be bound into the project if not already in.\n"
            "User Segment definitions (-b) may reference other segments using\n"
            " the @ sign, so they immediatly follow the referenced segment\n"
            "User Definitions (-d) may reference segment margins (__<seg>_start\n"
            " and __<seg>_start) using the @ sign\n";
    return text;
}

// Handles the key given as an argument of its own, which ShownArgument cannot recognise by itself.
// An option right after "-A" is not taken for the key and is shown by the usual rule.
std::vector<std::string> ArgumentsForLog(const std::vector<std::string>& arguments) {
    std::vector<std::string> shown;
    bool keyFollows = false;
    for (const auto& argument : arguments) {
        if (keyFollows && !IsOptionText(argument)) {
            shown.push_back("<hidden>");
            keyFollows = false;
            continue;
        }
        keyFollows = argument == "-A";
        shown.push_back(ShownArgument(argument));
    }
    return shown;
}

// Reads options up to the first argument that is not one, then takes the rest as file names,
// appended to `files`. Options act through their handlers as they are met, so those before a
// failing one have already taken effect.
int ParseCommandLine(LinkContext& ctx, const std::vector<std::string>& arguments, std::vector<std::string>& files) {
    // The entry that ends the table carries the usage callback.
    const OptionDescriptor* end = LinkerOptionTable();
    while (end->name != nullptr)
        ++end;
    if (arguments.empty())
        return end->handler(ctx, nullptr);
    const auto sorted = SortedOptions();
    // A copy, because response files are expanded in place.
    std::vector<std::string> args = arguments;
    int responseFiles = 0;
    auto expandResponseFile = [&](size_t i) {
        std::vector<std::string> lines;
        // Counted over the whole parse, so a response file that names itself ends here instead of
        // looping.
        if (++responseFiles > MaxResponseFiles)
            return ParseTooManyResponseFiles;
        if (!ReadResponseFile(args[i].substr(1), lines))
            return ParseFileNotFound;
        // Done only after a successful read, so on failure args[i] still names the file for the
        // message. The caller does not advance, so the first inserted line is parsed next and may
        // itself be a response file.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        args.insert(args.begin() + static_cast<std::ptrdiff_t>(i), lines.begin(), lines.end());
        return ParseOk;
    };
    auto fail = [&](int result, const std::string& argument) {
        // Messages go through ShownArgument so that an attached key is not printed.
        const std::string shown = ShownArgument(argument);
        switch (result) {
        case ParseUnknownArgument:
            LinkError(ctx, "Unknown argument %s\n", shown.c_str());
            break;
        case ParseMissingParameter:
            LinkError(ctx, "Missing parameter for %s\n", shown.c_str());
            break;
        case ParseAmbiguous:
            LinkError(ctx, "Ambiguous parameter %s\n", shown.c_str());
            break;
        case ParseFileNotFound:
            LinkError(ctx, "File %s not found\n", shown.c_str());
            break;
        case ParseTooManyResponseFiles:
            LinkError(ctx, "Too many response files (more than %d, one naming itself?): %s\n", MaxResponseFiles,
                      shown.c_str());
            break;
        // Other results, such as a handler's own codes, are returned without a message from here.
        default:
            break;
        }
        return result;
    };

    size_t i = 0;
    while (i < args.size()) {
        if (!args[i].empty() && args[i][0] == '@') {
            if (const int result = expandResponseFile(i); result != ParseOk)
                return fail(result, args[i]);
            continue;
        }
        const std::string argument = args[i];
        if (argument == "-?" || argument == "/?")
            return end->handler(ctx, nullptr);
        if (!IsOptionText(argument))
            break;
        const std::string_view text = std::string_view(argument).substr(1);
        const OptionDescriptor* match = nullptr;
        std::string_view attached;
        for (const auto& option : sorted) {
            const std::string_view name = option.descriptor->name;
            const size_t n = option.abbreviation;
            // Only the exact abbreviation or the full name matches. With "output" abbreviated to
            // 2, "-ou" and "-output" are accepted by this test, while "-out" is not.
            if ((text.size() == n && text == name.substr(0, n)) || text == name) {
                match = option.descriptor;
                break;
            }
            // One-letter options may carry their parameter attached: for an option "b", "-b100"
            // gives "100".
            if (n == 1 && name.size() == 1 && !text.empty() && text[0] == name[0]) {
                match = option.descriptor;
                attached = text.substr(1);
                break;
            }
            // Shorter than the abbreviation but a beginning of the name, so it cannot be told from
            // a neighbour. A lone "-" ends here too, since the empty text begins every name.
            if (text.size() < n && name.substr(0, text.size()) == text)
                return fail(ParseAmbiguous, argument);
        }
        if (match == nullptr)
            return fail(ParseUnknownArgument, argument);

        const bool takesParameter = (match->flags & (OptionParameterRequired | OptionParameterOptional)) != 0;
        std::string parameter;
        bool haveParameter = false;
        bool parameterIsNext = false;
        if (!attached.empty()) {
            // Text attached to an option without a parameter is an error rather than ignored.
            if (!takesParameter)
                return fail(ParseUnexpectedParameter, argument);
            parameter = attached;
            haveParameter = true;
        } else if (takesParameter && i + 1 < args.size() && !IsOptionText(args[i + 1])) {
            // The next argument serves only if it does not begin with '-'; a value that does can
            // only be given attached.
            parameter = args[i + 1];
            haveParameter = parameterIsNext = true;
        }
        if (!haveParameter && (match->flags & OptionParameterRequired) != 0)
            return fail(ParseMissingParameter, argument);

        // A null pointer tells the handler that no parameter was found. The text belongs to a
        // local string, so the pointer is good only until this loop pass ends.
        const int result = match->handler(ctx, haveParameter ? parameter.c_str() : nullptr);
        // A handler that used its parameter moves the parse past it. If it did not, only the
        // option is skipped and the next argument is read again on its own, perhaps as the first
        // file.
        if (result == OptionConsumed) {
            i += parameterIsNext ? 2 : 1;
        } else if (result == OptionNotConsumed) {
            i += 1;
        } else {
            return fail(result, argument);
        }
    }
    // From here on '-' has no special meaning and such an argument is a file name; only '@' is
    // still expanded.
    while (i < args.size()) {
        if (!args[i].empty() && args[i][0] == '@') {
            if (const int result = expandResponseFile(i); result != ParseOk)
                return fail(result, args[i]);
            continue;
        }
        files.push_back(args[i++]);
    }
    return ParseOk;
}

} // namespace qor::kyvbind

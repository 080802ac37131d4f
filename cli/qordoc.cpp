// qordoc: the documentation comments of sources and listings by hand: the collected model as
// text, the files a library build writes from them, and the entries of a library index.
#include "cli/StandardOutput.h"
#include "common/Paths.h"
#include "common/TextFileLines.h"
#include "tools/docs/CommentDoc.h"
#include "tools/docs/LibraryDocumentation.h"
#include "tools/docs/LibraryIndexFile.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns command-line arguments into one of three jobs: dumping a documentation model, writing a
// library's documentation, or listing a library index. For the first two, Run lets ParseFiles feed
// the named files, in command-line order, into one CommentDoc, which is then printed or handed to
// WriteLibraryDocumentation. The index job reads a single binary file and formats its records with
// ListIndex. Text results leave through WriteOutput, messages go to standard error, and the
// helpers return the exit status that Run passes on.
constexpr const char* Usage =
    "usage: qordoc --dump [--autodoc] [-o FILE] FILES...\n"
    "       qordoc --lib OUT.lib FILES...\n"
    "       qordoc --lix FILE.lix [-o FILE]\n"
    "Reads the structured documentation comments of Kyv sources (*.s) and linked listings\n"
    "(*.lst, whose address and code columns are skipped). Warnings go to stderr and never fail\n"
    "a run. Exit status: 0 done, 1 a file could not be read or written, 2 bad usage.\n"
    "\n"
    "  --dump       prints the collected documentation model as text\n"
    "  --autodoc    documents undocumented functions of listings and groups them by name\n"
    "  --lib OUT    writes what a library build of OUT writes: CommentDoc/<base>.doxygen.h and\n"
    "               CommentDoc/<base>.h beside OUT (only with a DocumentTitle), and OUT's .lix\n"
    "  --lix FILE   lists the entries of a library index in name order\n"
    "  -o FILE      writes the text to FILE instead of stdout\n"
    "  -h, --help   this text\n";

int UsageError(const std::string& message) {
    std::cerr << "qordoc: " << message << "\n" << Usage;
    return 2;
}

// Returns the status for a failed file, so a caller can print and leave in one statement.
// ParseFiles uses just the printing and reports the failure through its own false.
int Failure(const std::string& message) {
    std::cerr << "qordoc: " << message << "\n";
    return 1;
}

// Replaces whatever the vector held. For "a\nb\n" the caller gets two lines, a and b; without
// dropping the empty one, parsers would see a third line.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    qor::TextFileLines file;
    if (!file.ReadWholeFile(path))
        return false;
    lines.assign(file.Lines().begin(), file.Lines().end());
    // A final line end leaves an empty last line that the file does not hold.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return true;
}

// Parses every file as the build would; false (with the message printed) when one cannot be read.
bool ParseFiles(qor::CommentDoc& doc, const std::vector<std::string>& files, bool autoDocument) {
    // Messages of all the files gather in one list, in file order, and are printed after the last
    // file. They do not change the result.
    std::vector<std::string> messages;
    for (const std::string& path : files) {
        std::vector<std::string> lines;
        if (!ReadLines(path, lines)) {
            Failure(path + ": Could not read file");
            return false;
        }
        // The comparison is exact, so a name ending in "LST" is parsed as a source unless
        // PathExtension lowers the case. The automatic documentation flag reaches listings alone.
        if (qor::PathExtension(path) == "lst")
            doc.ParseLibrarySource(messages, path, lines, 2, autoDocument);
        else
            doc.ParseSourceFile(messages, path, lines);
    }
    for (const std::string& message : messages)
        std::cerr << message << "\n";
    return true;
}

// Writes a line feed as a backslash and an n, so that a value of several lines stays on its single
// output line in the index listing.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text)
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return shown;
}

// Keeps the order of the vector and does no sorting itself. The kind is printed as its number, and
// empty fields are left out, so a bare entry takes two lines.
std::string ListIndex(const std::vector<qor::LibraryIndexRecord>& entries) {
    std::ostringstream out;
    for (const qor::LibraryIndexRecord& entry : entries) {
        out << entry.name << "\n  kind " << static_cast<int>(entry.kind);
        if (!entry.parentName.empty())
            out << " parent " << entry.parentName;
        out << "\n";
        const std::pair<const char*, const std::string*> fields[] = {{"text", &entry.text},
                                                                     {"arguments", &entry.arguments},
                                                                     {"asm", &entry.asmArguments},
                                                                     {"description", &entry.description}};
        for (const auto& field : fields)
            if (!field.second->empty())
                out << "  " << field.first << " " << Shown(*field.second) << "\n";
        for (const std::string& item : entry.list)
            out << "  list " << Shown(item) << "\n";
    }
    return out.str();
}

int WriteOutput(const std::string& text, const std::string& output) {
    if (output.empty()) {
        std::cout << text;
        return 0;
    }
    std::ofstream file(output, std::ios::binary);
    file << text;
    // Closing flushes the buffered text, so the test below also sees a write error that shows up
    // this late, such as a full disk. A failed write does not leave a partial file.
    file.close();
    if (!file) {
        std::remove(output.c_str());
        return Failure(output + ": Could not write file");
    }
    return 0;
}

int Run(int argc, char** argv) {
    enum class Command { None, Dump, Lib, Lix } command = Command::None;
    std::string target;
    std::string output;
    bool autoDocument = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::cout << Usage;
            return 0;
        }
        if (argument == "--dump" || argument == "--lib" || argument == "--lix") {
            // A second command is refused even when it repeats the first, so target can be set
            // once at most.
            if (command != Command::None)
                return UsageError("give one of --dump, --lib and --lix");
            command = argument == "--dump" ? Command::Dump : argument == "--lib" ? Command::Lib : Command::Lix;
            if (command != Command::Dump) {
                if (i + 1 >= argc)
                    return UsageError(argument + " needs a file");
                // The next argument is taken as it stands, even if it starts with a dash, and the
                // loop skips it.
                target = argv[++i];
            }
        } else if (argument == "--autodoc") {
            autoDocument = true;
        } else if (argument == "-o") {
            if (i + 1 >= argc)
                return UsageError("-o needs a file");
            output = argv[++i];
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" does not come here because of the length test; it is taken as a file
            // name.
            return UsageError("unknown option " + argument);
        } else {
            files.push_back(argument);
        }
    }

    switch (command) {
    case Command::None:
        return UsageError("give one of --dump, --lib and --lix");
    case Command::Dump: {
        if (files.empty())
            return UsageError("--dump needs files");
        qor::CommentDoc doc;
        if (!ParseFiles(doc, files, autoDocument))
            return 1;
        return WriteOutput(doc.DumpModel(), output);
    }
    case Command::Lib: {
        if (files.empty())
            return UsageError("--lib needs files");
        qor::CommentDoc doc;
        if (!ParseFiles(doc, files, autoDocument))
            return 1;
        // ParseFiles has already printed its own messages, so this list holds just those of the
        // writing step. They are printed whether or not it succeeded, and the exit status follows
        // the returned flag alone.
        std::vector<std::string> messages;
        const bool written = qor::WriteLibraryDocumentation(doc, qor::PathDirectory(target), target, messages);
        for (const std::string& message : messages)
            std::cerr << message << "\n";
        return written ? 0 : 1;
    }
    case Command::Lix: {
        if (!files.empty())
            return UsageError("--lix takes one file");
        std::ifstream file(target, std::ios::binary);
        std::ostringstream data;
        data << file.rdbuf();
        // Catches a file that could not be opened. An empty file passes, since inserting an empty
        // buffer sets the fail bit of data and not of file; ReadLibraryIndex then gets an empty
        // string.
        if (!file)
            return Failure(target + ": Could not read file");
        std::vector<qor::LibraryIndexRecord> entries;
        std::string error;
        if (!qor::ReadLibraryIndex(data.str(), entries, error))
            return Failure(target + ": " + error);
        return WriteOutput(ListIndex(entries), output);
    }
    }
    // Each command returns inside the switch; this line gives the function a value on the path
    // after it.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    return qor::cli::ExitStatusAfterOutput("qordoc", Run(argc, argv));
}

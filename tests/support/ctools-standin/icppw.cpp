// icppw stand-in: the C preprocessor as the build calls it, "icppw -D_KYV @-_PreProc_". The
// argument file names the source and the output (the last two words) after options of which
// only "-I<folder>" is used. The output is the source with its #include files expanded (quoted
// names from the including file's folder first, then the -I folders in order), with
// '# LINE "FILE"' lines wherever the file or line changes, as a preprocessor writes them.
#include "StandinTool.h"

#include <string>
#include <vector>

namespace {

// Expands the source into one string by recursion and writes it only when the whole run has
// succeeded. The arguments are sorted into include folders and file names first, because each
// lookup during the expansion needs the complete folder list. Expand copies a file line by line,
// and where it meets an #include it has the name located and read, then calls itself on that text.
// All levels append to the same output and the same faults. Other directives, such as #define or
// #if, pass through as ordinary lines, so an #include between them is expanded whatever the
// condition says.
constexpr int MaxIncludeDepth = 32;

struct Preprocessor {
    std::vector<std::string> includeFolders;
    standin::Faults faults;
    std::string output;

    // Keeps the trailing slash, so "src/a.c" gives "src/" and Find can append a name directly. A
    // path without a slash gives an empty folder, which leaves the name relative to the working
    // directory.
    static std::string Folder(const std::string& path) {
        const size_t slash = path.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    // A newline ends a line rather than starting another: "a\n" gives one line, and a last line
    // without a newline still counts. Expand derives its line numbers from these positions.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    // The name of an #include line and whether it was quoted; false for any other line.
    static bool IncludeName(const std::string& line, std::string& name, bool& quoted) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#')
            return false;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0)
            return false;
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || (line[at] != '"' && line[at] != '<'))
            return false;
        quoted = line[at] == '"';
        const size_t end = line.find(quoted ? '"' : '>', at + 1);
        if (end == std::string::npos)
            return false;
        name = line.substr(at + 1, end - at - 1);
        return true;
    }

    // The first folder whose file can be read wins, and that read already fills the text, so the
    // file is not opened again. The path is set only on success.
    bool Find(const std::string& name, bool quoted, const std::string& includingFolder, std::string& path,
              std::string& text) {
        std::vector<std::string> folders;
        if (quoted)
            folders.push_back(includingFolder);
        folders.insert(folders.end(), includeFolders.begin(), includeFolders.end());
        for (const std::string& folder : folders) {
            std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
            if (standin::ReadFile(candidate, text)) {
                path = candidate;
                return true;
            }
        }
        return false;
    }

    void Expand(const std::string& path, const std::string& text, int depth) {
        output += "# 1 \"" + path + "\"\n";
        const std::vector<std::string> lines = Lines(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            std::string name;
            bool quoted = false;
            if (!IncludeName(lines[i], name, quoted)) {
                standin::CollectMarker(lines[i], "icppw", path, faults);
                output += lines[i] + "\n";
                continue;
            }
            std::string includePath, includeText;
            // The source has depth 0, so a file at depth 32 is still expanded but its own #include
            // lines are refused. This is what ends a file that includes itself.
            if (depth >= MaxIncludeDepth) {
                standin::AddError(faults, path, number, "#include nested too deeply");
            } else if (!Find(name, quoted, Folder(path), includePath, includeText)) {
                standin::AddError(faults, path, number, "cannot open include file \"" + name + "\"");
            } else {
                Expand(includePath, includeText, depth + 1);
            }
            output += "# " + std::to_string(number + 1) + " \"" + path + "\"\n";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    standin::Invocation invocation;
    if (!standin::ReadInvocation("icppw", argc, argv, invocation))
        return 2;
    standin::LogCall(invocation);

    Preprocessor preprocessor;
    std::vector<std::string> names;
    for (const std::string& word : invocation.arguments) {
        if (word.rfind("-I", 0) == 0)
            preprocessor.includeFolders.push_back(word.substr(2));
        else if (word.empty() || word[0] != '-')
            names.push_back(word);
    }
    if (names.size() < 2) {
        standin::AddError(preprocessor.faults, invocation.argumentFile, 1, "expected the source and the output name");
        return standin::Finish(preprocessor.faults);
    }
    const std::string& source = names[names.size() - 2];
    const std::string& target = names.back();
    std::string text;
    if (!standin::ReadFile(source, text)) {
        standin::AddError(preprocessor.faults, source, 1, "cannot open source file");
        return standin::Finish(preprocessor.faults);
    }
    preprocessor.Expand(source, text, 0);
    // After an error the target is not touched. A failed write is itself added to the faults, so
    // it must come before Finish.
    if (preprocessor.faults.errors == 0 && !preprocessor.faults.noOutput &&
        !standin::WriteFile(target, preprocessor.output))
        standin::AddError(preprocessor.faults, target, 1, "cannot write the output file");
    return standin::Finish(preprocessor.faults);
}

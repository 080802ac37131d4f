// Writing the project file's sections in their order.
#include "project/ProjectFileWriter.h"

namespace qor {

namespace {

// Builds the complete list of lines of a project file in memory; nothing is written to disk here.
// Both public functions put a LineSink over a local vector, add the project-wide sections, then
// the configuration blocks, and close with "[END]". WriteCurrentBlock is shared by the normal save
// and the export, so a change to a section's place or form there affects both. Blocks other than
// the current one come unparsed from the previous text, which keeps sections in them that this
// code does not know.
class LineSink {
public:
    explicit LineSink(std::vector<std::string>& lines) : lines_(lines) {}

    void Line(std::string line) { lines_.push_back(std::move(line)); }
    template <typename Lines>
    void Section(const char* header, const Lines& lines) {
        Line(header);
        for (const std::string& line : lines)
            Line(line);
    }
    // For a std::string argument this overload wins over the equally good template. The template
    // would walk the string character by character instead of writing it as one line.
    void Section(const char* header, const std::string& line) {
        Line(header);
        Line(line);
    }

private:
    // Refers to the caller's vector, which must outlive the sink.
    std::vector<std::string>& lines_;
};

// An exported block carries no histories: they belong to the user's work in the project.
void WriteCurrentBlock(LineSink& out, const ConfigurationSections& c, bool withHistories = true) {
    out.Section(ProjectFileHeader::Config, c.name);
    out.Section("[TARGETDIR]", c.targetDir);
    out.Section("[TARGET]", c.target);
    out.Section("[OS]", c.os);
    out.Section("[IGNORED]", c.ignored);
    out.Section("[MAP]", c.map);
    out.Section("[HEX]", c.hex);
    out.Section("[PATH]", c.path);
    // Here an empty list drops the header too. Lists such as "[IGNORED]" or "[LIBRARIES]" are
    // different: when empty, they still leave their bare header in the file.
    if (!c.includePaths.empty())
        out.Section("[INCLUDEPATHS]", c.includePaths);
    if (!c.libraryPaths.empty())
        out.Section("[LIBRARYPATHS]", c.libraryPaths);
    out.Section("[LIBRARIES]", c.libraries);
    out.Section("[OPTIMIZE]", c.optimize);
    out.Section("[USERVARS]", c.userVars);
    out.Section("[EMBED]", c.embed);
    out.Section("[TRACE]", c.trace);
    out.Section("[CREATELIB]", c.createLib);
    out.Section("[BINARY]", c.binary);
    if (!c.aesKeyText.empty())
        out.Section("[AES]", "Key=" + c.aesKeyText);
    // An optional without a value writes no header at all, so the loader can tell a missing
    // section from one with an empty line; for missing fuses it takes the chip's defaults.
    if (c.fuses)
        out.Section("[FUSEB7X0]", *c.fuses);
    if (c.debugOption)
        out.Section("[DBGOPT]", *c.debugOption);
    if (withHistories) {
        out.Section("[LRU-QUICKWATCH]", c.quickWatchHistory);
        out.Section("[LRU-FIND]", c.findHistory);
        out.Section("[LRU-REPLACE]", c.replaceHistory);
    }
    if (c.trap)
        out.Section("[TRAP]", *c.trap);
    // This line ends the block for ConfigurationBlock and for the section search, so each section
    // of the configuration has to be written before it.
    out.Line(ProjectFileHeader::ConfigEnd);
}

} // namespace

std::vector<std::string> ProjectFileLines(const ProjectWideSections& project, const ConfigurationSections& current,
                                          const std::vector<std::string>& configurationNames,
                                          const ProjectFileText& previous) {
    std::vector<std::string> lines;
    LineSink out(lines);
    out.Section(ProjectFileHeader::CurrentConfig, project.currentConfig);
    out.Section("[NAME]", project.name);
    out.Section("[FILES]", project.files);
    out.Section("[PROJECTTREE]", project.projectTree);
    out.Section("[FILETREE]", project.fileTree);
    out.Section("[WINDOWS]", project.windows);
    out.Section("[WYXBREAKPOINTS]", project.wyxBreakpoints);
    out.Section("[BREAKPOINTS]", project.breakpoints);
    // Written by hand because Section would also put out the empty expressions.
    out.Line("[WATCH]");
    for (const std::string& expression : project.watch)
        if (!expression.empty())
            out.Line(expression);
    out.Section("[MARKER]", project.marker);

    bool currentWritten = false;
    for (const std::string& name : configurationNames) {
        if (name == current.name) {
            // A repeated current name gets one block only: for the names Debug, Release, Debug
            // with Debug current, the third name is skipped.
            if (currentWritten)
                continue;
            // The current block comes from the sections passed in, not from the previous text,
            // which still holds the settings as last read.
            WriteCurrentBlock(out, current);
            currentWritten = true;
        } else {
            // ConfigurationBlock returns a copy that lives as long as the loop, so moving its
            // lines out leaves the previous text untouched.
            for (std::string& line : previous.ConfigurationBlock(name))
                out.Line(std::move(line));
        }
    }
    // A current configuration that is not among the names is added after the others, so its
    // settings still reach the file.
    if (!currentWritten)
        WriteCurrentBlock(out, current);
    out.Line(ProjectFileHeader::End);
    return lines;
}

std::vector<std::string> ExportedProjectFileLines(const std::string& name, const std::vector<std::string>& files,
                                                  const ConfigurationSections& configuration) {
    std::vector<std::string> lines;
    LineSink out(lines);
    out.Section(ProjectFileHeader::CurrentConfig, configuration.name);
    out.Section("[NAME]", name);
    out.Section("[FILES]", files);
    for (const char* empty : {"[WINDOWS]", "[BREAKPOINTS]", "[WATCH]"})
        out.Line(empty);
    WriteCurrentBlock(out, configuration, false);
    out.Line(ProjectFileHeader::End);
    return lines;
}

} // namespace qor

// What the optimiser of one C file reports to the build: its errors and warnings, and the
// symbols the file defines and refers to, which the project-wide library symbol table collects.
#pragma once
#include <string>
#include <string_view>

namespace qor {

struct LibrarySymbol;

class OptimReportSinkIf {
public:
    virtual ~OptimReportSinkIf() = default;
    // line -1: the message names no line. sourceFile: the file is compiler output whose C
    // source the user should be shown.
    virtual void ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) = 0;
    virtual void ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) = 0;
};

class LibrarySymbolSinkIf {
public:
    virtual ~LibrarySymbolSinkIf() = default;
    // A definition when definer is not empty, a reference when referrer is not empty.
    virtual void AddSymbol(const std::string& name, const std::string& definer, const std::string& referrer,
                           bool libraryFlag, const std::string& area) = 0;
    // With wantVariant: the plain name's first entry with register sets, else the plain entry;
    // without: the entry of exactly that name. Null when the name is unknown.
    virtual const LibrarySymbol* FindSymbol(std::string_view name, bool wantVariant) const = 0;
    // True once every object and library of the link has entered its names, so that a name
    // nobody refers to is really unused.
    virtual bool HasWholeProgram() const = 0;
};

} // namespace qor

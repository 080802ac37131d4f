// What the optimiser of one C file reports to the build: its errors and warnings, and the
// symbols the file defines and refers to, which the project-wide library symbol table collects.
#pragma once
#include <string>

namespace qor {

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
};

} // namespace qor

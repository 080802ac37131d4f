// Writing optimiser reports into the build log.
#include "optimiser/OptimBuildLogReports.h"

#include "buildsys/BuildLog.h"

namespace qor {

void OptimBuildLogReports::Write(char kind, std::string file, int line, const std::string& text, bool sourceFile) {
    if (sourceFile && !file.empty())
        file.back() = 'c';
    std::string place = file;
    if (line != -1)
        place += "(" + std::to_string(line) + ")";
    place += ": " + text;
    if (line != -1) {
        const bool repeated = kind == 'E' ? errorsWritten_.contains(place) : written_.contains(place);
        if (repeated)
            return;
        written_.insert(place);
        if (kind == 'E')
            errorsWritten_.insert(place);
    }
    log_.AppendBuildLine(std::string("!") + kind + " " + place);
}

void OptimBuildLogReports::ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) {
    errorFlag_ = true;
    Write('E', file, line, text, sourceFile);
}

void OptimBuildLogReports::ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) {
    if (disableWarnings_)
        return;
    Write('W', file, line, text, sourceFile);
}

} // namespace qor

// Writing optimiser reports into the build log.
#include "optimiser/OptimBuildLogReports.h"

#include "buildsys/BuildLog.h"

#include <charconv>
#include <iterator>

namespace qor {

void OptimBuildLogReports::Write(char kind, const std::string& file, int line, const std::string& text,
                                 bool sourceFile) {
    // "!K " and then the place the sets remember: written into one text.
    constexpr size_t PlaceStart = 3;
    entry_.clear();
    entry_.push_back('!');
    entry_.push_back(kind);
    entry_.push_back(' ');
    entry_.append(file);
    if (sourceFile && !file.empty())
        entry_.back() = 'c';
    if (line != -1) {
        char digits[16];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), line);
        entry_.push_back('(');
        entry_.append(digits, written.ptr);
        entry_.push_back(')');
    }
    entry_.append(": ");
    entry_.append(text);
    if (line != -1) {
        const std::string_view place = std::string_view(entry_).substr(PlaceStart);
        if (kind == 'E') {
            if (errorsWritten_.contains(place))
                return;
            // Errors go into both sets, because warnings are checked against this one only.
            written_.emplace(place);
            errorsWritten_.emplace(place);
        } else if (!written_.emplace(place).second) {
            // Looked up and taken in one go: most warnings are new.
            return;
        }
    }
    log_.AppendBuildLine(entry_);
}

void OptimBuildLogReports::ReportError(const std::string& file, int line, const std::string& text, bool sourceFile) {
    // Set before the duplicate check, so a repeated error raises the flag even when no line is
    // written.
    errorFlag_ = true;
    Write('E', file, line, text, sourceFile);
}

void OptimBuildLogReports::ReportWarning(const std::string& file, int line, const std::string& text, bool sourceFile) {
    if (disableWarnings_)
        return;
    Write('W', file, line, text, sourceFile);
}

} // namespace qor

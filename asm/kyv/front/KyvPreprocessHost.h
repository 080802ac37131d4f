// What the macro language asks of the preprocessor that runs it: the lines of an expansion
// preprocessed in a scope, and the segment (absolute) or area (relocatable) the lines read so
// far switched to, as %__segment gives it. The macro language is built before the preprocessor,
// which expands its macros; the run answers for the preprocessor.
#pragma once
#include <string>

namespace qor {

class AsmSourcefile;
class PreprocessScope;

class KyvPreprocessHost {
public:
    virtual ~KyvPreprocessHost() = default;

    virtual std::string& PreprocessLines(std::string& result, AsmSourcefile& input, const std::string& fileName,
                                         const std::string& passThrough, const std::string& arguments,
                                         PreprocessScope* caller, bool newScope) = 0;
    virtual std::string SegmentText() const = 0;

protected:
    KyvPreprocessHost() = default;
    KyvPreprocessHost(const KyvPreprocessHost&) = default;
    KyvPreprocessHost& operator=(const KyvPreprocessHost&) = default;
};

} // namespace qor

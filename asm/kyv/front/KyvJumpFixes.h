// Jump fixing: a location whose jump pass 2 found out of range (the file and its zero-based
// line), and the locations the runs of one build found so far, which the next run writes in
// their long form.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor {

struct JumpFixLocation {
    std::string fileName;
    int32_t line = 0;
    bool operator==(const JumpFixLocation&) const = default;
};

class KyvJumpFixes {
public:
    // Adds the location; false when it is there already.
    bool Add(const JumpFixLocation& location) {
        if (!lines_[location.fileName].insert(location.line).second)
            return false;
        locations_.push_back(location);
        return true;
    }
    // Whether the location is one of them; asked for every line that is preprocessed.
    bool Contains(const std::string& fileName, int32_t line) const {
        const auto file = lines_.find(fileName);
        return file != lines_.end() && file->second.contains(line);
    }
    const std::vector<JumpFixLocation>& Locations() const { return locations_; }
    void Clear() {
        locations_.clear();
        lines_.clear();
    }

private:
    std::vector<JumpFixLocation> locations_;
    // The lines of locations_ by file, so that a look-up does not walk the list.
    std::unordered_map<std::string, std::unordered_set<int32_t>> lines_;
};

} // namespace qor

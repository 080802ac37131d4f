// What the location counter asks of its run when it moves: the switch of segment or area goes
// through the run's steps (which a test may replace), and the half word a DB statement left is
// listed on a line of its own when it is filled.
#pragma once
#include <string_view>

namespace qor {

struct SegmentTarget;

class KyvSegmentsHost {
public:
    virtual ~KyvSegmentsHost() = default;

    virtual void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) = 0;
    virtual void ListFilledByte(std::string_view text) = 0;

protected:
    KyvSegmentsHost() = default;
    KyvSegmentsHost(const KyvSegmentsHost&) = default;
    KyvSegmentsHost& operator=(const KyvSegmentsHost&) = default;
};

} // namespace qor

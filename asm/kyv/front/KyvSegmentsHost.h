// What the location counter asks of its run when it moves: the switch of segment or area goes
// through the run's steps (which a test may replace).
#pragma once

namespace qor {

struct SegmentTarget;

class KyvSegmentsHost {
public:
    virtual ~KyvSegmentsHost() = default;

    virtual void SwitchSegment(const SegmentTarget& from, const SegmentTarget& to) = 0;

protected:
    KyvSegmentsHost() = default;
    KyvSegmentsHost(const KyvSegmentsHost&) = default;
    KyvSegmentsHost& operator=(const KyvSegmentsHost&) = default;
};

} // namespace qor

// What the two passes hand their work to, beyond the front end: the location counter and the
// switch of segments (through the run's steps), the debug records, the output (KyvWordEmitter:
// words, listing lines and object records), the instruction encoder, the Wyx programs and
// embedded files of the source, the locals of the open function and the trace FIFO. The assembler builds these
// before the passes and hands them on in this one record.
#pragma once

namespace qor {

class EmbeddedFileList;
class KyvDebugRecords;
class KyvEncoder;
class KyvSegments;
class KyvSegmentsHost;
class KyvWordEmitter;
class KyvWyxInclusion;
struct LocalVariableTable;
struct TraceFifoState;

struct KyvPassParts {
    KyvSegments& segments;
    KyvSegmentsHost& segmentSwitch;
    KyvDebugRecords& debugRecords;
    KyvWordEmitter& words;
    KyvEncoder& encoder;
    KyvWyxInclusion& wyx;
    EmbeddedFileList& embedded;
    LocalVariableTable& locals;
    const TraceFifoState& traceFifo;
};

} // namespace qor

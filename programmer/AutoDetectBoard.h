// Board detection for a new board definition: the chip on the link, every external memory that
// answers (and a DataFlash on the multi-purpose QSPI pins), each identified once more where it
// sits, handed to a board-definition writer together with the detected profile. The main window
// runs the writer's dialog afterwards; failures are told in boxes titled "Autodetect".
#pragma once
#include "common/TargetProfile.h"
#include "programmer/BdlComposer.h"
#include "programmer/FlashDebugIf.h"
#include "programmer/FlashDriverSet.h"

#include <memory>
#include <string>

namespace qor {

inline constexpr const char* AutodetectCaption = "Autodetect";
// The enable pin of a DataFlash on the multi-purpose QSPI port, and how it is listed.
inline constexpr const char* MultiPurposeDataFlashPins = "P7.15";
inline constexpr const char* MultiPurposeDataFlashName = "DataFlash QSPI";

struct BoardDetectionInputs {
    MSComm* link = nullptr;
    // The main window: status text, status-bar progress and message boxes.
    PromptIf* frame = nullptr;
    // The frame's link callback (whether the user asked to stop).
    CQorComIf* comIf = nullptr;
    FlashDebugPort port;
    // The project's profile and board, whose RAM parameters and options the writer may take.
    TargetProfile projectProfile;
    const BoardDefinition* projectBoard = nullptr;
    std::string driverFolder;
};

// Detects the board on the link with `drivers` (which the writer's devices point into, so it
// must outlive the result). Null after a box saying why; the link's session is ended either way.
std::unique_ptr<BdlComposer> AutoDetectBoard(const BoardDetectionInputs& inputs, FlashDriverSet& drivers);

} // namespace qor

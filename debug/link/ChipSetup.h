// The chip behind a linked board: recognising its family, model and memories (ChipDetect.cpp),
// and setting it up for debugging or programming from the project's target profile
// (ChipSetup.cpp): the family's clock and memory registers, the SDRAM start on QORCxxx chips, the
// code cache in CACHE mode, and two checks that the chip really answers.
#pragma once
#include "common/TargetProfile.h"
#include "debug/link/CQorComIf.h"
#include "debug/link/LinkCodes.h"
#include "debug/link/LinkCommands.h"
#include "debug/link/LinkDownload.h"
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"
#include "debug/link/LinkStartup.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qor {

class ChipSetup : public LinkCodes {
public:
    // The cache set-up program's report is bounded like every other wait; running out gives the
    // error of that step.
    static constexpr uint64_t CacheSetupWaitMs = 1000;
    static constexpr int SdramReadyPolls = 1000;
    static constexpr size_t DeviceTextLimit = 127;

    ChipSetup(LinkSession& session, LinkReplies& replies, LinkCommands& commands, LinkDownload& download,
              LinkStartup& startup)
        : session_(session), replies_(replies), commands_(commands), download_(download), startup_(startup) {}

    // Null when no chip could be told.
    const CpuClass* DetectTargetChip(CQorComIf* comIf, unsigned port, bool highBaud);
    bool DetectTargetProfile(TargetProfile& profile);

    // Port 0 keeps the link as it is. A cache resource id of 0 writes the tag words from the host
    // instead of running the set-up program.
    int ConnectChip(CQorComIf* comIf, unsigned port, bool highBaud, const TargetProfile& profile, unsigned linkOptions,
                    uint32_t cacheResource);
    // Where ConnectChip finds target images (the compiled-in ones unless replaced).
    void SetTargetImageLookup(TargetImageLookup lookup) { imageLookup_ = std::move(lookup); }

private:
    int SetUpFamily();
    int SetUpQorc();
    void SetCacheBookkeeping();
    void FormDeviceText();
    bool MemoryBusCheck();
    int RunCacheSetup(uint32_t resource);
    bool WriteTagBlocks();

    LinkSession& session_;
    LinkReplies& replies_;
    LinkCommands& commands_;
    LinkDownload& download_;
    LinkStartup& startup_;
    TargetImageLookup imageLookup_;
};

} // namespace qor

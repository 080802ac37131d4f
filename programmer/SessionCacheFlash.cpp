/*
 * Turns the session's settings, its link and the references lent at construction into one request
 * for the engine that programs the external flash. The request points into the caller's objects
 * and this one, so it is built afresh for each call. SetPort has to run before the call that
 * should use its port.
 */
#include "programmer/SessionCacheFlash.h"

#include "debug/session/DebugSessionSettings.h"
#include "debug/target/TargetAccess.h"
#include "programmer/CacheFlashProgramming.h"

namespace qor {

// The catalogue is built from the driver set and the folder, so both members must stay declared
// before it.
SessionCacheFlash::SessionCacheFlash(PromptIf& frame, CQorComIf& comIf, const BoardList& boards,
                                     std::string driverFolder)
    : frame_(frame), comIf_(comIf), boards_(boards), driverFolder_(std::move(driverFolder)),
      catalog_(drivers_, driverFolder_) {}

bool SessionCacheFlash::ProgramCacheFlash(TargetAccess& access, const ProgramImage& image,
                                          const DebugSessionSettings& settings, std::string& error) {
    CacheFlashRequest request;
    request.link = &access.Link();
    request.frame = &frame_;
    request.comIf = &comIf_;
    request.port = port_;
    request.profile = settings.profile;
    // A board named by neither name must not match one whose legacy name is empty.
    request.board = settings.boardName.empty() ? nullptr : boards_.FindBoard(settings.boardName);
    request.driverFolder = driverFolder_;
    request.image = &image;
    request.startAddress = settings.qorcStartAddress;
    request.access = &access;
    request.catalog = settings.qspiCatalog;
    // Qualified, because the plain name would find this member function instead of the free one.
    return qor::ProgramCacheFlash(request, error);
}

} // namespace qor

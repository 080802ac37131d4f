// Short runs of monitor commands (CommandBatch.h) put on the line at once, their replies taken in
// the order the batches were sent (LinkBatches.cpp tells what happens when one goes wrong).
#pragma once
#include "debug/link/CommandBatch.h"
#include "debug/link/LinkCommands.h"
#include "debug/link/LinkDownload.h"
#include "debug/link/LinkProtocol.h"
#include "debug/link/LinkReplies.h"
#include "debug/link/LinkSession.h"

#include <cstddef>
#include <cstdint>

namespace qor {

class LinkBatches {
public:
    LinkBatches(LinkSession& session, LinkProtocol& protocol, LinkReplies& replies, LinkCommands& commands,
                LinkDownload& download)
        : session_(session), protocol_(protocol), replies_(replies), commands_(commands), download_(download) {}

    // SendBatch puts the batch's commands on the line at once, behind the batches sent before it;
    // TakeBatch takes its replies, in the order the batches were sent, and gives the reads' words
    // to it. No other command may go out while a batch's replies are still to be taken. False
    // when anything went wrong: the line is quiet again, every batch not yet taken is lost with
    // it, and which of their commands took effect is not known.
    bool SendBatch(CommandBatch& batch);
    bool TakeBatch(CommandBatch& batch);
    bool RunBatch(CommandBatch& batch) { return SendBatch(batch) && TakeBatch(batch); }

private:
    bool RunBatchOneByOne(CommandBatch& batch);
    void LoseBatches();

    LinkSession& session_;
    LinkProtocol& protocol_;
    LinkReplies& replies_;
    LinkCommands& commands_;
    LinkDownload& download_;
    // Batches sent whose replies are not taken yet: their bytes on the line both ways, and the
    // generation a failure ends.
    size_t batchLineBytes_ = 0;
    size_t batchesOut_ = 0;
    uint64_t batchGeneration_ = 0;
};

} // namespace qor

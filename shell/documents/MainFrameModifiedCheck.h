// The check for open files changed by another program. Gaining the focus posts one check; the
// check asks once per change whether to reload, and answering No keeps the document and
// remembers the file's time, so the question comes again only after a further change. A reload
// cannot be undone, so for a document with unsaved edits the question says they will be lost
// and No is its default answer. The
// deadline serialises the checks: a focus change arriving while a check is still pending after
// its deadline is ignored entirely (a reload box of the pending check may be what took the
// focus).
#pragma once
#include "platform/Prompt.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor {

// An open document with a file, as the check sees it.
class WatchedDocumentIf {
public:
    virtual ~WatchedDocumentIf() = default;
    virtual std::string Path() const = 0;
    // The file's modification time (seconds since 1970) when the document last read or wrote it.
    virtual int64_t KeptTime() const = 0;
    virtual void SetKeptTime(int64_t time) = 0;
    // Whether the document holds edits not yet saved.
    virtual bool IsModified() const = 0;
    // Empties the document, then reads it again from its file and updates its views; false when
    // the file could not be read (the document stays empty).
    virtual bool Reload() = 0;
};

// The modification time of a file, or false when it does not exist.
using FileTimeReader = std::function<bool(const std::string& path, int64_t& time)>;
bool ReadFileTime(const std::string& path, int64_t& time);

class ModifiedOutsideCheck {
public:
    static constexpr uint64_t DeadlineMilliseconds = 2000;

    // On focus: false when the focus change is ignored entirely. Otherwise the caller runs its
    // usual focus handling and posts the check; the deadline is set to now + 2000 ms.
    bool OnFocus(uint64_t now);
    // The posted check over the open documents; clears the deadline at its end.
    void Run(const std::vector<WatchedDocumentIf*>& documents, PromptIf& prompt,
             const FileTimeReader& fileTime = ReadFileTime);

    uint64_t Deadline() const { return deadline_; }

private:
    uint64_t deadline_ = 0; // 0: no check pending
};

} // namespace qor

// Focus-driven check of open documents against their files.
#include "shell/documents/MainFrameModifiedCheck.h"

#include "common/Paths.h"

namespace qor {

// On false the caller's time is left unchanged.
bool ReadFileTime(const std::string& path, int64_t& time) {
    FileStatus status;
    if (!GetFileStatus(PathToFileSystem(path), status))
        return false;
    time = status.modifiedTime;
    return true;
}

bool ModifiedOutsideCheck::OnFocus(uint64_t now) {
    // Only a check still pending after its deadline blocks the focus change. Focus at 1000 sets
    // 3000, focus at 2500 passes and moves it to 4500, and focus at 5000 is refused if Run has not
    // finished by then.
    if (deadline_ != 0 && now > deadline_)
        return false;
    deadline_ = now + DeadlineMilliseconds;
    return true;
}

void ModifiedOutsideCheck::Run(const std::vector<WatchedDocumentIf*>& documents, PromptIf& prompt,
                               const FileTimeReader& fileTime) {
    for (WatchedDocumentIf* document : documents) {
        std::string path = document->Path();
        if (path.empty())
            continue;
        int64_t time = 0;
        // A file whose time cannot be read is passed over without a question, as is one whose time
        // is equal to or older than the kept time.
        if (!fileTime(path, time) || time <= document->KeptTime())
            continue;
        const bool edited = document->IsModified();
        const std::string question = edited ? path + " : File has been modified outside Qorlan\n"
                                                     "Your unsaved changes to it will be lost.\nReload it ?"
                                            : path + " : File has been modified outside Qorlan\nReload it ?";
        const int answer =
            prompt.MessageBox(question, "File modified", edited ? PromptButtons::YesNoDefaultNo : PromptButtons::YesNo,
                              edited ? PromptIcon::Warning : PromptIcon::Question);
        if (answer != PromptYes) {
            document->SetKeptTime(time);
            continue;
        }
        // The time is read before the reload, so a write that comes during it leaves a newer time
        // than the kept one and is asked about at the next check.
        int64_t newTime = 0;
        if (fileTime(path, newTime) && document->Reload()) {
            document->SetKeptTime(newTime);
        } else {
            prompt.MessageBox(path, ": cannot open file", PromptButtons::Ok, PromptIcon::Error);
        }
    }
    // Cleared only after the last box is answered, so OnFocus can still see the check as pending
    // while a box is open.
    deadline_ = 0;
}

} // namespace qor

// Focus-driven check of open documents against their files.
#include "shell/MainFrameModifiedCheck.h"

#include "common/Paths.h"

namespace qor {

// On failure `time` keeps its former value, so callers must test the result before using it.
bool ReadFileTime(const std::string& path, int64_t& time) {
    FileStatus status;
    if (!GetFileStatus(PathToFileSystem(path), status))
        return false;
    time = status.modifiedTime;
    return true;
}

// A deadline_ of 0 means none is set. Each accepted call moves the deadline on; once it has
// passed, calls give false until Run sets it back to 0.
bool ModifiedOutsideCheck::OnFocus(uint64_t now) {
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
        if (!fileTime(path, time) || time <= document->KeptTime())
            continue;
        int answer = prompt.MessageBox(path + " : File has been modified outside Qorlan\nReload it ?", "File modified",
                                       PromptButtons::YesNo, PromptIcon::Question);
        if (answer != PromptYes) {
            // Keeping the declined time means the question returns only when the file gets a still
            // later time.
            document->SetKeptTime(time);
            continue;
        }
        // The time is read again because the file may have changed while the question was open,
        // and before Reload so that a later write still counts as new.
        int64_t newTime = 0;
        if (fileTime(path, newTime) && document->Reload()) {
            document->SetKeptTime(newTime);
        } else {
            prompt.MessageBox(path, ": cannot open file", PromptButtons::Ok, PromptIcon::Error);
        }
    }
    deadline_ = 0;
}

} // namespace qor

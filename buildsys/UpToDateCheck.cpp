// The rules run in a fixed order and the first that fires ends the check, except a change of
// the user variables, which only deletes the objects and lets the source rule fire for them.
#include "buildsys/UpToDateCheck.h"

#include "buildsys/BuildHost.h"
#include "buildsys/BuildSettingsDigest.h"
#include "common/TextHelpers.h"
#include "project/UserVariablesFile.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace qor {

namespace {

void RemoveOutput(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(PathToFileSystem(path), ignored);
}

// The time of a library found in the library folders; false when none holds it.
bool LibraryTime(const std::vector<std::string>& folders, const std::string& name, int64_t& time) {
    std::string found = name;
    FileStatus status;
    if (!FindFileInDirectories(folders, found, &status))
        return false;
    time = status.modifiedTimeNs;
    return true;
}

} // namespace

UpToDateCheck::UpToDateCheck(BuildHost& host, UpToDateTools tools) : host_(host), tools_(std::move(tools)) {}

bool UpToDateCheck::DocumentsModified(std::vector<std::string>* reasons) const {
    const ProjectFileList& files = host_.Configuration().Files();
    for (const OpenDocumentInfo& document : host_.Documents().OpenDocuments()) {
        if (!host_.Documents().IsModified(document.path) || files.Find(document.path) == files.End())
            continue;
        if (reasons)
            reasons->push_back(document.path + ": Document is modified");
        return true;
    }
    return false;
}

std::vector<std::string> UpToDateCheck::Sources() const {
    std::vector<std::string> sources;
    const ProjectFileList& files = host_.Configuration().Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (!files[i].ignored && (files[i].kind == FileKind::C || files[i].kind == FileKind::KyvSource))
            sources.push_back(files[i].path);
    return sources;
}

std::string UpToDateCheck::ObjectOf(const std::string& source) const {
    return PathWithoutExtension(OutputPathFor(host_.Configuration().OutputFolder(), source)) + ".o";
}

DependencySearch UpToDateCheck::Search() const {
    const BuildConfigurationView& configuration = host_.Configuration();
    DependencySearch search;
    search.includeFolders = configuration.IncludeFolders();
    search.installIncludeFolder = tools_.installIncludeFolder;
    search.context.expand = configuration.Expander();
    search.context.projectFolder = configuration.ProjectFolder();
    return search;
}

void UpToDateCheck::DeleteObjects() const {
    for (const std::string& source : Sources())
        RemoveOutput(ObjectOf(source));
}

bool UpToDateCheck::BuildNeeded(std::vector<std::string>* reasons, StaleOutputs stale) {
    BuildFlags& flags = host_.flags;
    const BuildConfigurationView& configuration = host_.Configuration();
    const ProjectConfiguration& values = configuration.Values();
    const PathContext context{configuration.Expander(), configuration.ProjectFolder()};
    const bool deleting = stale == StaleOutputs::Delete;
    const auto reason = [reasons](const std::string& text) {
        if (reasons)
            reasons->push_back(text);
    };

    if (DocumentsModified(reasons)) {
        flags.imageUpToDate = false;
        return true;
    }
    if (values.LibraryMode != 0)
        return LibraryBuildNeeded(reasons);
    // Objects another configuration writes over with its settings say nothing of this one.
    if (const std::vector<std::string> sharing = configuration.ConfigurationsSharingOutputFolder(); !sharing.empty()) {
        flags.imageUpToDate = false;
        reason(configuration.OutputFolder() + ": Output folder shared with configuration " + sharing[0]);
        return true;
    }
    const std::string image = configuration.OutputImagePath();
    int64_t imageTime = 0;
    if (!FileTimeOf(image, context, imageTime)) {
        reason(image + ": Hex file is old or does not exist");
        return true;
    }
    if (values.XdataLinked < values.Xdata) {
        reason(image + ": size of XDATA not determined yet");
        return true;
    }

    struct Tool {
        const std::string& path;
        const char* detected;
        bool objectsStale; // else the image is
    };
    for (const Tool& tool : {Tool{tools_.ideProgram, "New Qorlan version detected", true},
                             Tool{tools_.linkerProgram, "New Linker detected", false}}) {
        int64_t time = 0;
        if (!FileTimeOf(tool.path, context, time)) {
            reason(PathFileName(tool.path) + ": File not found in Bin folder");
            return true;
        }
        if (time > imageTime) {
            if (deleting && tool.objectsStale)
                DeleteObjects();
            else if (deleting)
                RemoveOutput(image);
            reason(tool.detected);
            return true;
        }
    }

    // Newer user variables change what every source means; the source rule below then finds
    // the deleted objects (or, when only looking, the answer is a build all the same).
    bool variablesChanged = false;
    if (UserVariableFilesChanged(values.UserDefinitions, configuration.ProjectFolder(), imageTime)) {
        if (deleting)
            DeleteObjects();
        reason("User defined variables modified");
        variablesChanged = true;
    }

    const std::vector<std::string> libraryFolders = configuration.LibraryFolders();
    const auto libraryStale = [&](const std::string& name, const std::string& missing, const std::string& newer) {
        int64_t time = 0;
        if (!LibraryTime(libraryFolders, name, time)) {
            reason(missing);
            return true;
        }
        if (time <= imageTime)
            return false;
        if (deleting)
            RemoveOutput(image);
        reason(newer);
        return true;
    };
    for (const std::string name : {"libckyv.a", "libcrtkyv.a"})
        if (libraryStale(name, "Missing " + name, "New " + name + " detected"))
            return true;
    for (const std::string& library : values.Libraries)
        if (libraryStale(library, library + ": Library file not found", library + ": New library version detected"))
            return true;
    // Prebuilt objects and libraries of the project go into the image as they are.
    const ProjectFileList& files = configuration.Files();
    for (size_t i = 0; i < files.Size(); ++i) {
        const ProjectFileEntry& entry = files[i];
        if (entry.ignored || (entry.kind != FileKind::Object && entry.kind != FileKind::Library))
            continue;
        int64_t time = 0;
        if (!FileTimeOf(entry.path, context, time)) {
            reason(entry.path + ": File not found");
            return true;
        }
        if (time > imageTime) {
            if (deleting)
                RemoveOutput(image);
            flags.imageUpToDate = false;
            reason(entry.path + (entry.kind == FileKind::Object ? ": Object is newer than Hex file"
                                                                : ": New library version detected"));
            return true;
        }
    }
    if (const std::string embedded = configuration.EmbeddedImagePath(); !embedded.empty()) {
        int64_t time = 0;
        if (!FileTimeOf(embedded, context, time)) {
            reason(embedded + ": Image file not found");
            return true;
        }
        if (time > imageTime) {
            if (deleting)
                RemoveOutput(image);
            reason(embedded + ": New Image version detected");
            return true;
        }
    }

    // The objects' times are read once: nothing between the two rules writes an object.
    std::vector<int64_t> objectTimes;
    {
        FileTimeCache cache;
        const DependencySearch search = Search();
        StartRecord(cache, search);
        for (const std::string& source : Sources()) {
            int64_t objectTime = 0;
            if (!FileTimeOf(ObjectOf(source), context, objectTime)) {
                flags.imageUpToDate = false;
                reason(source + ": .o not up to date");
                return true;
            }
            if (SourceStale(cache, search, source, objectTime, reasons))
                return true;
            objectTimes.push_back(objectTime);
        }
    }
    if (!FileTimeOf(image, context, imageTime)) {
        flags.imageUpToDate = false;
        reason(image + ": Hex file not found");
        return true;
    }
    for (const int64_t objectTime : objectTimes) {
        if (objectTime > imageTime) {
            flags.imageUpToDate = false;
            reason(image + ": Hex file is older than object");
            return true;
        }
    }
    if (variablesChanged)
        return true;
    // Settings changed in the project file change what the tools make, whatever the file times
    // say; without stored digests nobody knows what the outputs were made with. Checked last:
    // a build that any other rule asks for rebuilds the objects of other settings as well
    // (ObjectUpToDate), and links anyway.
    switch (ChangedSettings()) {
    case SettingsChange::Objects:
        if (deleting)
            DeleteObjects();
        flags.imageUpToDate = false;
        reason("Configuration settings changed");
        return true;
    case SettingsChange::Link:
        if (deleting)
            RemoveOutput(image);
        flags.imageUpToDate = false;
        reason(image + ": Configuration link settings changed");
        return true;
    case SettingsChange::None:
        break;
    }
    flags.imageUpToDate = true;
    FinishRecord();
    return false;
}

// A library is made of the assembler sources alone, assembled in the build: the library file
// against the assembling program, the user variables, the settings that reach the assembler
// and every source's include tree.
bool UpToDateCheck::LibraryBuildNeeded(std::vector<std::string>* reasons) {
    const BuildConfigurationView& configuration = host_.Configuration();
    const PathContext context{configuration.Expander(), configuration.ProjectFolder()};
    const auto reason = [reasons](const std::string& text) {
        if (reasons)
            reasons->push_back(text);
    };
    host_.flags.imageUpToDate = false;
    const std::string library = configuration.OutputImagePath();
    int64_t libraryTime = 0;
    if (!FileTimeOf(library, context, libraryTime)) {
        reason(library + ": Library file is old or does not exist");
        return true;
    }
    int64_t programTime = 0;
    if (!FileTimeOf(tools_.ideProgram, context, programTime)) {
        reason(PathFileName(tools_.ideProgram) + ": File not found in Bin folder");
        return true;
    }
    if (programTime > libraryTime) {
        reason("New Qorlan version detected");
        return true;
    }
    if (UserVariableFilesChanged(configuration.Values().UserDefinitions, configuration.ProjectFolder(), libraryTime)) {
        reason("User defined variables modified");
        return true;
    }
    if (ChangedSettings() == SettingsChange::Objects) {
        reason("Configuration settings changed");
        return true;
    }
    FileTimeCache cache;
    const DependencySearch search = Search();
    const ProjectFileList& files = configuration.Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (!files[i].ignored && files[i].kind == FileKind::KyvSource &&
            ScanDependencies(cache, search, PathDirectory(files[i].path), files[i].path, libraryTime, reasons))
            return true;
    host_.flags.imageUpToDate = true;
    return false;
}

std::string UpToDateCheck::RecordPath() const {
    const std::string image = host_.Configuration().OutputImagePath();
    std::string path = PathToFileSystem(PathDirectory(image) + PathBaseName(image) + ".deps");
    const std::string& project = host_.Configuration().ProjectFolder();
    return PathIsAbsolute(path) || project.empty() ? path : PathJoin(PathToFileSystem(project), path);
}

void UpToDateCheck::StartRecord(FileTimeCache& cache, const DependencySearch& search) {
    int64_t programTime = 0;
    FileTimeOf(tools_.ideProgram, search.context, programTime);
    record_ = {};
    record_.searchDigest = DigestDependencySearch(search, tools_.ideProgram, programTime);
    recorded_.clear();
    // The build's questions follow the check that found a build needed: the record it read is
    // taken again while the file is the one it read.
    const std::string path = RecordPath();
    FileStatus status;
    const bool readable = GetFileStatus(path, status) && status.kind == FileStatus::Kind::File;
    const bool again = readable && lastRecordRead_ && lastRecordStatus_.modifiedTimeNs == status.modifiedTimeNs &&
                       lastRecordStatus_.size == status.size && lastRecordStatus_.inode == status.inode &&
                       lastRecord_.searchDigest == record_.searchDigest;
    if (!again) {
        std::optional<DependencyRecord> last = readable ? ReadDependencyRecord(path) : std::nullopt;
        // A record of another search is replaced, even when every source is current.
        lastRecordRead_ = last && last->searchDigest == record_.searchDigest;
        lastRecord_ = lastRecordRead_ ? std::move(*last) : DependencyRecord{};
        lastRecordStatus_ = status;
    }
    recordChanged_ = !lastRecordRead_;
    recordCheck_.emplace(lastRecord_, cache, search.context);
}

bool UpToDateCheck::SourceStale(FileTimeCache& cache, const DependencySearch& search, const std::string& source,
                                int64_t objectTime, std::vector<std::string>* reasons) {
    const auto last = lastRecord_.sources.find(source);
    const DependencyRecord::Entry* entry = last == lastRecord_.sources.end() ? nullptr : &last->second;
    if (entry) {
        switch (recordCheck_->Check(*entry, objectTime, reasons)) {
        case RecordAnswer::Current:
            recorded_.push_back(last);
            return false;
        case RecordAnswer::Rebuild:
            return true;
        case RecordAnswer::Unknown:
            break;
        }
    }
    recordChanged_ = true;
    if (ScanDependencies(cache, search, PathDirectory(source), source, objectTime, reasons))
        return true;
    SourceDependencies found;
    if (!CollectDependencies(cache, PathDirectory(source), source, found))
        return false;
    // The scan judges by times alone: a file that now stands where another stood for an include
    // line (put there with an old time), or one found where the last build found none, makes the
    // object stale whatever its time.
    if (entry && entry->objectTime == objectTime && ReadsOtherFiles(lastRecord_, *entry, found)) {
        if (reasons)
            reasons->push_back(source + ": Included files changed");
        return true;
    }
    record_.Add(source, cache, found, objectTime);
    return false;
}

void UpToDateCheck::FinishRecord() {
    if (recordChanged_) {
        // The last record, less the sources not found current, with the new entries: a build
        // of one source changes one entry instead of copying every other.
        std::unordered_set<const DependencyRecord::Entry*> current;
        for (const auto& last : recorded_)
            current.insert(&last->second);
        std::map<std::string, DependencyRecord::Entry>& sources = lastRecord_.sources;
        for (auto at = sources.begin(); at != sources.end();)
            at = current.contains(&at->second) && !record_.sources.contains(at->first) ? std::next(at)
                                                                                       : sources.erase(at);
        for (const auto& [source, entry] : record_.sources)
            lastRecord_.Add(source, record_, entry);
        lastRecord_.searchDigest = record_.searchDigest;
        if (!sources.empty())
            WriteDependencyRecord(RecordPath(), lastRecord_);
    }
    recordCheck_.reset();
    recorded_.clear();
    lastRecord_ = {};
    lastRecordRead_ = false;
    record_ = {};
    recordChanged_ = false;
}

UpToDateCheck::SettingsChange UpToDateCheck::ChangedSettings() const {
    const std::optional<BuildSettingsDigest> stored = ReadBuildSettingsDigest(BuildSettingsDigestPath(host_));
    const BuildSettingsDigest now = DigestBuildSettings(host_);
    if (!stored || stored->objects != now.objects)
        return SettingsChange::Objects;
    return stored->link != now.link ? SettingsChange::Link : SettingsChange::None;
}

namespace {

// The time of an object the build writes under its exact name. Only where its folder is not
// there under the name as written is the name looked for ignoring case: a build of thousands
// of sources asks for each object, most of them missing in a first build, and must not read
// the output folder for each.
bool ObjectTimeOf(const std::string& object, const PathContext& context, int64_t& time) {
    const std::string direct = DirectFileSystemPath(FileSystemPathFrom(object, context));
    FileStatus status;
    if (!direct.empty() && GetFileStatus(direct, status)) {
        time = status.modifiedTimeNs;
        return status.kind != FileStatus::Kind::Folder;
    }
    if (!direct.empty() && GetFileStatus(PathDirectory(direct), status) && status.kind == FileStatus::Kind::Folder)
        return false;
    return FileTimeOf(object, context, time);
}

} // namespace

void UpToDateCheck::StartBuildQuestions() {
    if (buildSearch_)
        return;
    buildSearch_ = Search();
    objectsStale_ = ChangedSettings() == SettingsChange::Objects;
    StartRecord(buildCache_, *buildSearch_);
}

bool UpToDateCheck::ObjectUpToDate(const std::string& sourcePath, const std::string& objectPath) {
    StartBuildQuestions();
    int64_t objectTime = 0;
    const bool exists = ObjectTimeOf(objectPath, buildSearch_->context, objectTime);
    const bool current =
        exists && !objectsStale_ && !SourceStale(buildCache_, *buildSearch_, sourcePath, objectTime, nullptr);
    if (!current)
        WillBuild(sourcePath, objectPath);
    return current;
}

void UpToDateCheck::WillBuild(const std::string& sourcePath, const std::string& objectPath) {
    StartBuildQuestions();
    int64_t objectTime = 0;
    const bool exists = ObjectTimeOf(objectPath, buildSearch_->context, objectTime);
    toBuild_[sourcePath] = {objectPath, exists ? objectTime : INT64_MIN};
    // Everything the tool is about to read is timed now, before it runs: the record then keeps
    // these times, and a file saved while the tool runs differs from them next time.
    ScanDependencies(buildCache_, *buildSearch_, PathDirectory(sourcePath), sourcePath, INT64_MAX, nullptr);
}

// After a build that succeeded, a source it was to build whose object is new now is what the
// source makes: it is scanned to the end for the record. Files and folders keep the times this
// build saw when it looked, before it ran any tool, so that an edit made while it ran is found
// next time (and so are the build's own passing files, which cost one scan then). A source the
// build was not asked about is left to the next check, which scans and records it.
void UpToDateCheck::EndBuild() {
    StartBuildQuestions();
    // As make does: such a file is rebuilt by every build until the clocks agree.
    for (const FileTimeCache::FutureFile& file : buildCache_.FutureFiles()) {
        char ahead[32];
        const auto end = std::to_chars(ahead, ahead + sizeof ahead, static_cast<double>(file.aheadNs) / 1e9,
                                       std::chars_format::fixed, 2)
                             .ptr;
        host_.Log().AppendBuildLine("!W " + file.path + ": File has modification time " + std::string(ahead, end) +
                                    " s in the future (clock skew detected)");
    }
    for (const auto& [source, before] : toBuild_) {
        int64_t objectTime = 0;
        if (host_.flags.buildFailed || !ObjectTimeOf(before.object, buildSearch_->context, objectTime) ||
            objectTime == before.time)
            continue;
        ScanDependencies(buildCache_, *buildSearch_, PathDirectory(source), source, INT64_MAX, nullptr);
        SourceDependencies found;
        if (CollectDependencies(buildCache_, PathDirectory(source), source, found)) {
            record_.Add(source, buildCache_, found, objectTime);
            recordChanged_ = true;
        }
    }
    FinishRecord();
    toBuild_.clear();
    buildCache_.Clear();
    buildSearch_.reset();
}

} // namespace qor

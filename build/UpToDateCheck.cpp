// The rules run in a fixed order and the first that fires ends the check, except a change of
// the user variables, which only deletes the objects and lets the source rule fire for them.
#include "build/UpToDateCheck.h"

#include "build/BuildHost.h"
#include "build/BuildSettingsDigest.h"
#include "common/TextHelpers.h"
#include "project/UserVariablesFile.h"

#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// Decides whether a program must be built, by comparing its image with the tools, libraries,
// objects and settings behind it, and whether a single object is current while a build runs.
// BuildNeeded applies the rules for the whole program with a scan cache of its own. ObjectUpToDate
// serves the source loop and keeps its cache, search and settings verdict in members from its
// first call until EndBuild. Both use ScanDependencies for the include trees and ChangedSettings
// for the stored digests. Outputs are deleted through RemoveOutput, which ignores failures, so a
// file already gone does not disturb the check.
void RemoveOutput(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(PathToFileSystem(path), ignored);
}

// The time of a library found in the library folders; false when none holds it.
bool LibraryTime(const std::vector<std::string>& folders, const std::string& name, int64_t& time) {
    // The search takes a name it can change, so it works on a copy.
    std::string found = name;
    FileStatus status;
    if (!FindFileInDirectories(folders, found, &status))
        return false;
    time = status.modifiedTimeNs;
    return true;
}

} // namespace

UpToDateCheck::UpToDateCheck(BuildHost& host, UpToDateTools tools) : host_(host), tools_(std::move(tools)) {}

// A modified document counts only when it is one of the project's files; edits in other open files
// do not ask for a build.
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

// Both the object deletion and the object rule of BuildNeeded go by this list, so an ignored
// file's object is neither deleted nor checked.
std::vector<std::string> UpToDateCheck::Sources() const {
    std::vector<std::string> sources;
    const ProjectFileList& files = host_.Configuration().Files();
    for (size_t i = 0; i < files.Size(); ++i)
        if (!files[i].ignored && (files[i].kind == FileKind::C || files[i].kind == FileKind::KyvSource))
            sources.push_back(files[i].path);
    return sources;
}

// The extension is replaced, not extended: main.c gives main.o.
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

// The image's time is the yardstick for tools, variables, libraries and the embedded image, while
// include trees are measured against each object's own time. Several exits, such as those for
// tools and libraries, leave imageUpToDate as it was; only the last line, with all rules passed,
// sets it to true.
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
        // A reference into the check's own tools_, which outlives the loop; a temporary string
        // must not be put here.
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
        // A newer assembling program makes the objects stale, a newer linker only the image. With
        // StaleOutputs::Keep the answer is the same but nothing is removed.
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
        // The check goes on, so later rules can still add their reasons. With the objects deleted,
        // the first source without one ends the check; if nothing was deleted or there are no
        // sources, this flag gives the answer further down.
        variablesChanged = true;
    }

    const std::vector<std::string> libraryFolders = configuration.LibraryFolders();
    // A missing library asks for a build but leaves the image alone; a newer one also removes the
    // image when deleting. A library exactly as old as the image is not newer.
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
    // An empty path means no embedded image is configured, and the rule is skipped.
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
        // One cache for all sources, so a header whose tree was fully scanned for one source need
        // not be read again for the next. It ends with this block and is separate from
        // buildCache_.
        FileTimeCache cache;
        const DependencySearch search = Search();
        for (const std::string& source : Sources()) {
            int64_t objectTime = 0;
            if (!FileTimeOf(ObjectOf(source), context, objectTime)) {
                flags.imageUpToDate = false;
                reason(source + ": .o not up to date");
                return true;
            }
            // The source is compared with its own object and not with the image; the folder passed
            // is the one its quoted includes are looked up in first.
            if (ScanDependencies(cache, search, PathDirectory(source), source, objectTime, reasons))
                return true;
            objectTimes.push_back(objectTime);
        }
    }
    // Reads the image's time anew after the scans, so the objects are compared with the file as it
    // is now.
    if (!FileTimeOf(image, context, imageTime)) {
        flags.imageUpToDate = false;
        reason(image + ": Hex file not found");
        return true;
    }
    for (const int64_t objectTime : objectTimes) {
        // Catches an object that was rebuilt without a link after it: with an object of 200 and an
        // image of 150, the image does not contain that object yet.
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
        // The objects still fit their settings, so only the image goes.
        if (deleting)
            RemoveOutput(image);
        flags.imageUpToDate = false;
        reason(image + ": Configuration link settings changed");
        return true;
    case SettingsChange::None:
        break;
    }
    flags.imageUpToDate = true;
    return false;
}

// The objects digest is compared first, so when both digests differ the wider answer, Objects, is
// given. Missing stored digests count as Objects too.
UpToDateCheck::SettingsChange UpToDateCheck::ChangedSettings() const {
    const std::optional<BuildSettingsDigest> stored = ReadBuildSettingsDigest(BuildSettingsDigestPath(host_));
    const BuildSettingsDigest now = DigestBuildSettings(host_);
    if (!stored || stored->objects != now.objects)
        return SettingsChange::Objects;
    return stored->link != now.link ? SettingsChange::Link : SettingsChange::None;
}

bool UpToDateCheck::ObjectUpToDate(const std::string& sourcePath, const std::string& objectPath) {
    // An empty buildSearch_ marks the first question of a build. The search and the settings
    // verdict are taken then and hold for all its sources, so a change of configuration during the
    // build is not seen before EndBuild.
    if (!buildSearch_) {
        buildSearch_ = Search();
        objectsStale_ = ChangedSettings() == SettingsChange::Objects;
    }
    if (objectsStale_)
        return false;
    int64_t objectTime = 0;
    // No object yet means it is not up to date, and no include tree has to be scanned.
    if (!FileTimeOf(objectPath, buildSearch_->context, objectTime))
        return false;
    return !ScanDependencies(buildCache_, *buildSearch_, PathDirectory(sourcePath), sourcePath, objectTime, nullptr);
}

// Must run between builds, or the next one would be answered with the file times of the last.
// objectsStale_ needs no reset, because the empty buildSearch_ makes the next ObjectUpToDate
// determine it again.
void UpToDateCheck::EndBuild() {
    buildCache_.Clear();
    buildSearch_.reset();
}

} // namespace qor

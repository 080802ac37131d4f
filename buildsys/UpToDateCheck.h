// Whether a program build has anything to do, and why: the image against the documents, the
// tools, the user variables, the libraries, the embedded image and every source's include
// tree. The IDE asks before a debug session (and shows the reasons); the build driver asks
// before it builds and for each source whether its object is current.
//
// The settings that reach the tools count as well as file times: the digests a successful link
// stored beside the image (BuildSettingsDigest) are compared with the configuration.
//
// Which files each source reads is kept from one build to the next (DependencyRecord), so that a
// question with nothing to build reads no source; the record is written whenever a scan or a
// build taught something new, by the build and the question before a session alike.
//
// The question before a session only looks: a user who answers No to "Build?" finds every file
// as it was. The outputs that a newer tool or library makes stale are deleted when a build runs
// (StaleOutputs::Delete), so that the build really rebuilds them.
#pragma once
#include "buildsys/BuildDriverSteps.h"
#include "buildsys/DependencyRecord.h"
#include "buildsys/DependencyScan.h"
#include "buildsys/FileTimeCache.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qor {

class BuildHost;

// The programs whose new versions make outputs stale, and the installation's include folder.
struct UpToDateTools {
    std::string ideProgram;    // the program that assembles (a new one invalidates every object)
    std::string linkerProgram; // Kyvbind (a new one invalidates the image)
    std::string installIncludeFolder;
};

enum class StaleOutputs { Keep, Delete };

class UpToDateCheck : public BuildUpToDateIf {
public:
    UpToDateCheck(BuildHost& host, UpToDateTools tools);

    // True when a build is needed; each reason found is appended to `reasons` when given.
    // Writes the host's imageUpToDate where the answer decides it.
    bool BuildNeeded(std::vector<std::string>* reasons, StaleOutputs stale);

    bool CheckUpToDate() override { return !BuildNeeded(nullptr, StaleOutputs::Delete); }
    bool ObjectUpToDate(const std::string& sourcePath, const std::string& objectPath) override;
    void WillBuild(const std::string& sourcePath, const std::string& objectPath) override;
    void EndBuild() override;

private:
    // The path of the file of the project that the modified open document holds, if any.
    bool DocumentsModified(std::vector<std::string>* reasons) const;
    std::vector<std::string> Sources() const;
    std::string ObjectOf(const std::string& source) const;
    DependencySearch Search() const;
    std::string RecordPath() const;
    // Starts a record for this check or build, keeping the last one where it was made under the
    // same search.
    void StartRecord(FileTimeCache& cache, const DependencySearch& search);
    // ScanDependencies of one source, answered by the record where it can.
    bool SourceStale(FileTimeCache& cache, const DependencySearch& search, const std::string& source,
                     int64_t objectTime, std::vector<std::string>* reasons);
    // Adds the source's entry from a complete scan in the cache; false when there is none.
    bool RecordScanned(FileTimeCache& cache, const std::string& source, int64_t objectTime);
    // BuildNeeded for a library configuration.
    bool LibraryBuildNeeded(std::vector<std::string>* reasons);
    // The cache and search of this build, made at its first question.
    void StartBuildQuestions();
    // Writes the record when it learned something; forgets both records.
    void FinishRecord();
    void DeleteObjects() const;
    // What the settings stored beside the image say about the outputs: the objects were made
    // with other settings (or nobody knows), only the link was, or nothing changed.
    enum class SettingsChange { None, Objects, Link };
    SettingsChange ChangedSettings() const;

    BuildHost& host_;
    UpToDateTools tools_;
    // One cache and one search for the source loop of a build.
    FileTimeCache buildCache_;
    std::optional<DependencySearch> buildSearch_;
    // The objects of this build were made with other settings: none is up to date.
    bool objectsStale_ = false;
    // The record of the last build or check (empty when unusable), the sources it answered for,
    // and the new entries of sources scanned since.
    DependencyRecord lastRecord_;
    // lastRecord_ is the file as read, which had this status then.
    bool lastRecordRead_ = false;
    FileStatus lastRecordStatus_;
    std::optional<RecordCheck> recordCheck_;
    std::vector<std::map<std::string, DependencyRecord::Entry>::const_iterator> recorded_;
    DependencyRecord record_;
    bool recordChanged_ = false;
    // The sources a build was told to build, with their object and its time then (INT64_MIN:
    // none): one whose object changed by the end was built.
    struct ObjectBefore {
        std::string object;
        int64_t time = 0;
    };
    std::map<std::string, ObjectBefore> toBuild_;
};

} // namespace qor

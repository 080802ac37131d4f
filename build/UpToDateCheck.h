// Whether a program build has anything to do, and why: the image against the documents, the
// tools, the user variables, the libraries, the embedded image and every source's include
// tree. The IDE asks before a debug session (and shows the reasons); the build driver asks
// before it builds and for each source whether its object is current.
//
// The settings that reach the tools count as well as file times: the digests a successful link
// stored beside the image (BuildSettingsDigest) are compared with the configuration.
//
// The question before a session only looks: a user who answers No to "Build?" finds every file
// as it was. The outputs that a newer tool or library makes stale are deleted when a build runs
// (StaleOutputs::Delete), so that the build really rebuilds them.
#pragma once
#include "build/BuildDriverSteps.h"
#include "build/DependencyScan.h"
#include "build/FileTimeCache.h"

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
    void EndBuild() override;

private:
    // The path of the file of the project that the modified open document holds, if any.
    bool DocumentsModified(std::vector<std::string>* reasons) const;
    std::vector<std::string> Sources() const;
    std::string ObjectOf(const std::string& source) const;
    DependencySearch Search() const;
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
};

} // namespace qor

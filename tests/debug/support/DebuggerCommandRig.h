// A build pane's debugger state with every service of its commands wired to a double, and the
// two programs its tests load: the post-link fixture (assembler sources, two Wyx programs, the
// line tables of the linked listing) and a small C program whose header is included from two
// files.
#pragma once
#include "buildsys/LineDatabase.h"
#include "debug/info/CBuild.h"
#include "debug/info/CStep.h"
#include "tests/buildsys/support/RecordingDocuments.h"
#include "tests/debug/support/DebuggerCommandDoubles.h"
#include "tests/debug/support/FakeDebugViews.h"
#include "tests/debug/support/ListingDoubles.h"
#include "tests/debug/support/PostLinkRig.h"
#include "tests/debug/support/RecordingTargetAccess.h"
#include "tests/platform/support/ScriptedPrompt.h"
#include "tests/support/TestFiles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

// Lines in the record (1-based), then 0-based as the debugger counts them:
//   a.c  12 -> 11 @400, 11 -> 10 @402, 14 -> 13 @404; line 9 (0-based) has no code
//   util.h 3 -> 2 @401 (included by a.c) and @412 (included by b.c)
//   b.c  10 -> 9 @413
inline constexpr const char* CProgramDebugFile = "RODEVEVIZA DEBUG FORMAT\n"
                                                 "VERSION 1.2\n"
                                                 "CPU KYV\n"
                                                 "FILE src|a.i\n"
                                                 "DEFGLOBAL counter 0100 I\n"
                                                 "FUNC add 0400 fI\n"
                                                 "DEFLOCAL a 2 I\n"
                                                 "DEFLOCAL b 3 L\n"
                                                 "DEFLOCAL c 5 C\n"
                                                 "DEFLOCAL t 6 D\n"
                                                 "DEFLOCAL p 7 pI\n"
                                                 "DEFLOCAL k 8 kI\n"
                                                 "DEFLOCAL tmp -2 I\n"
                                                 "LINE 12 0400\n"
                                                 "FILE src|util.h\n"
                                                 "LINE 3 0401\n"
                                                 "FILE src|a.i\n"
                                                 "LINE 11 0402\n"
                                                 "LINE 14 0404\n"
                                                 "FUNCEND 0405\n"
                                                 "FILE src|b.i\n"
                                                 "FUNC sub 0410 fV\n"
                                                 "FILE src|util.h\n"
                                                 "LINE 3 0412\n"
                                                 "FILE src|b.i\n"
                                                 "LINE 10 0413\n"
                                                 "FUNCEND 0414\n";

struct DebuggerCommandRig {
    explicit DebuggerCommandRig(std::string scratch) : folder(std::move(scratch)) {
        if (!folder.ends_with('/'))
            folder += '/';
        build.SetListingTableReader(&step);
        CBuildDebuggerServices services;
        services.listing = &step;
        services.documents = &documents;
        services.views = &views;
        services.debugBar = &bar;
        services.wyxCores = &cores;
        services.breakpoints = &target.Breakpoints();
        services.target = &target;
        services.projectOpen = [this] { return projectOpen; };
        services.refreshDebugViews = [this](bool withStack) { refreshes.push_back(withStack); };
        build.SetDebuggerServices(std::move(services));
    }

    // The post-link fixture after its post-link step, its sources named under src/ as a project
    // names them (the linker was given bare names, which the debugger cannot place).
    bool LoadPostLinkProgram() {
        PostLinkRig rig(folder);
        rig.prompt.Answer(PromptNo);
        if (!rig.RunStep())
            return false;
        std::string text = rig.Read("build/app.dbg");
        ReplaceAll(text, "\r\nFILE ", "\r\nFILE src|");
        WriteFileBytes(folder + "build/app.dbg", text);
        return build.LoadDebugFile({folder + "build/app.hex", folder});
    }

    bool LoadCProgram() {
        std::filesystem::create_directories(folder + "build");
        std::filesystem::copy_file(PostLinkRig::Fixture() + "build/app.mp", folder + "build/c.mp",
                                   std::filesystem::copy_options::overwrite_existing);
        WriteFileBytes(folder + "build/c.dbg", CProgramDebugFile);
        return build.LoadDebugFile({folder + "build/c.hex", folder});
    }

    std::string Source(const std::string& name) const { return folder + "src/" + name; }

    std::string folder;
    ScriptedPrompt prompt;
    LineDatabase lines;
    CBuild build{prompt, lines};
    FakeDebugBar bar;
    ScriptedChooser chooser;
    RecordingDocuments documents;
    CStep step{lines, {build, bar, chooser, documents}};
    RecordingSourceViews views;
    FakeWyxCores cores;
    RecordingTargetAccess target;
    bool projectOpen = true;
    std::vector<bool> refreshes;
};

} // namespace qor::test

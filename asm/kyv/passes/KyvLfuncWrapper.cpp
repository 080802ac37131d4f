// The call wrappers of the LFUNCs of a source: one XFUNC per LFUNC that loads the stack
// parameters into the declared registers, calls the LFUNC and returns with the caller's stack
// cleaned up. All wrappers of a source are assembled by a nested assembler into one object
// file beside the module's, named after it with "_XW.o"; a generic-target (library) build
// makes one wrapper module per chip class, each under the class's variant condition.
#include "asm/kyv/passes/KyvLfunc.h"

#include "asm/base/BuildEnvironment.h"
#include "asm/kyv/front/Asm16Options.h"
#include "asm/kyv/front/KyvChipState.h"
#include "asm/kyv/front/KyvDiagnostics.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvRunInputs.h"
#include "asm/kyv/passes/KyvPreprocessOutput.h"
#include "asm/kyv/passes/KyvWrapperAssembler.h"
#include "common/AsmSourcefile.h"
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"

#include <memory>

namespace qor {
namespace {

// The chip classes a library build makes wrapper modules for, with their variant conditions.
struct WrapperVariant {
    // Looked up with FindChipClass; a row whose model is not found is skipped.
    const char* model;
    // Becomes options_.variantCondition while the row's module is built, and is handed to the
    // nested assembly from there.
    const char* condition;
    // The row is skipped when the build's objectRecordFormat is lower than this.
    int32_t minimumRecordFormat;
};

constexpr WrapperVariant WrapperVariants[] = {
    {"QORB621", "(_TARGET_IC==B62?)||(_TARGET_IC==B61?)", 0},
    {"QORB740", "(_TARGET_IC==A\?\?\?)||(_TARGET_IC==B630)||(_TARGET_IC==B7?0)||(_TARGET_IC==D\?\?\?)", 0},
    {"QORC242", "(_TARGET_IC==C\?\?\?)", 2},
};

} // namespace

// Queues one declaration. The frames stay in declaration order until BuildWrappers has used them,
// and a library build goes through them once per chip class.
void KyvLfunc::PushWrapperFrame(std::string_view name, const CStrArray& texts, const IntArray& numbers) {
    WrapperFrame frame;
    frame.name.assign(name);
    frame.texts = texts;
    frame.numbers = numbers;
    wrapperFrames_.push_back(std::move(frame));
}

// Appends the wrapper of one LFUNC to the source. It also sets wrapperObjectPath_, which
// BuildWrapper relies on, so it has to run first.
void KyvLfunc::WriteWrapper(AsmSourcefile& wrapperSource, const WrapperFrame& frame) {
    wrapperObjectPath_ = inputs_.environment.outputFolder + PathBaseName(options_.sourceFileName) + "_XW.o";
    // BuildWrappers clears genericTarget for each chip class, so in a library build the class's
    // own CPU flags decide this.
    const bool xretCapable = (chip_.target.Cpu().flags & CpuFlag::ExtendedStack) != 0 && !options_.genericTarget;
    // The head is written once per source, by the first frame. __XRET is declared only when the
    // return sequence below jumps to it.
    if (wrapperSource.Count() == 0) {
        wrapperSource.AddLine("; wrapper object file: " +
                              PathMakeRelative(wrapperObjectPath_, inputs_.environment.outputFolder));
        if (!xretCapable)
            wrapperSource.AddLine("\tEXTRN\t__XRET");
        if (switches_.linkFirst)
            wrapperSource.AddLine("$linkfirst");
    }
    std::string names;
    for (size_t i = 0; i < frame.texts.Count(); ++i)
        names += (i ? "," : "") + frame.texts[i];
    wrapperSource.AddLine(frame.name + "\tXFUNC\t" + names);

    const int32_t k = frame.numbers.Count();
    if (k > 0) {
        const auto holds = [&](int r) {
            for (int32_t i = 0; i < k; ++i)
                if (frame.numbers[i] == r)
                    return true;
            return false;
        };
        // The stack is read through a base register, preferably one of R1 to R3 that receives no
        // parameter: with parameters in R1 and R2 it is R3.
        int pointer = -1;
        for (int r = 1; r <= 3 && pointer < 0; ++r)
            if (!holds(r))
                pointer = r;
        // With R1, R2 and R3 all taken, one must serve as base and receive its own parameter last.
        // For R1, R2, R3, R4 the base is R3: R1, R2 and R4 are loaded from offsets 2, 3 and 5,
        // then R3 from offset 4. The search cannot fail, since this branch means all three are in
        // the list.
        int32_t deferred = -1;
        if (pointer < 0) {
            for (int32_t i = 0; i < k; ++i)
                if (frame.numbers[i] >= 1 && frame.numbers[i] <= 3)
                    deferred = i;
            pointer = frame.numbers[deferred];
        }
        const std::string base = KyvRegisterName(pointer);
        wrapperSource.AddLine("\tLW\t" + base + ",BP");
        for (int32_t i = 0; i < k; ++i)
            if (i != deferred)
                wrapperSource.AddLine("\tLX\t" + KyvRegisterName(frame.numbers[i]) + ",DP0+" + base + "+" +
                                      IntToString(i + 2));
        // This load overwrites the base register, so no other parameter can be read after it.
        if (deferred >= 0)
            wrapperSource.AddLine("\tLX\t" + base + ",DP0+" + base + "+" + IntToString(deferred + 2));
    }
    wrapperSource.AddLine("\tLCALL\t" + frame.name);
    // k counts registers, not names, so a pair counts as two. For three registers the ending is
    // "XRET 3", or "LI R7,1+3" and a jump to __XRET.
    if (xretCapable) {
        wrapperSource.AddLine("\tXRET\t" + IntToString(k));
    } else {
        wrapperSource.AddLine("\tLI\tR7,1+" + IntToString(k));
        wrapperSource.AddLine("\tLJMP\t__XRET");
    }
    wrapperSource.AddLine("\tENDFUNC");
    wrapperSource.AddLine("\tEXTRN\t" + frame.name);
    wrapperSource.AddLine("");
}

// Closes the source, assembles it and stores the result as library text or as an object file. It
// expects a source completed by WriteWrapper; an empty one is ignored.
void KyvLfunc::BuildWrapper(const KyvSourceLocation& at, AsmSourcefile& wrapperSource) {
    if (wrapperSource.Count() == 0)
        return;
    if (!inputs_.environment.IsProjectLoaded()) {
        reporter_.ReportMessage(
            at, "LFUNC: wrappers cannot be generated for stand-alone assemblies, please use 'Project'", 1);
        return;
    }
    // Added here because it must follow the last wrapper, so nothing may be appended to the source
    // afterwards.
    wrapperSource.AddLine("\tEND");

    // Starts from default options instead of a copy of the run's, so an option the wrappers must
    // share with the module has to be carried over explicitly.
    Asm16Options wrapperOptions;
    wrapperOptions.sourceFolder = options_.sourceFolder;
    wrapperOptions.outputFolder = options_.outputFolder;
    wrapperOptions.sourceFileName = PathBaseName(wrapperObjectPath_) + ".s";
    wrapperOptions.genericTarget = options_.genericTarget;
    wrapperOptions.variantCondition = options_.variantCondition;
    wrapperOptions.autoDebugRecords = false;
    wrapperOptions.compilerOutput = false;
    wrapperOptions.jumpFix = 0;
    wrapperOptions.warningLevel = options_.warningLevel;
    wrapperOptions.objectRecordFormat = options_.objectRecordFormat;
    const std::unique_ptr<KyvWrapperModule> nested =
        wrappers_.Assemble(wrapperSource, wrapperOptions, chip_.target, chip_.optionWord);

    // The order of the cases matters: a failed assembly stores nothing, and a library build
    // collects text without reaching the file cases.
    if (nested->ErrorCount() > 0) {
        reporter_.ReportError(at, "LFUNC: Internal error building wrapper");
    } else if (libraryWrappers_) {
        wrapperLibraryText_.Add(".start");
        for (std::string_view line : nested->ObjectText())
            wrapperLibraryText_.Add(line);
        wrapperLibraryText_.Add(".end");
    } else if (IsSameFile(wrapperObjectPath_, options_.sourceFolder + options_.sourceFileName)) {
        // Never overwrite the source with generated output.
        reporter_.ReportError(at, "LFUNC: could not create wrapper file " + wrapperObjectPath_);
    } else if (!nested->WriteObject(PathToFileSystem(wrapperObjectPath_))) {
        reporter_.ReportError(at, "LFUNC: could not create wrapper file " + wrapperObjectPath_);
    }
    // Read before the loop adds lines, so the whole nested listing carries the line number of the
    // last source line. The listing is added as comments, also after an error.
    const int32_t lineNumber = expanded_.Count() > 0 ? expanded_[expanded_.Count() - 1].fileLine : 0;
    for (std::string_view line : nested->ListingLines())
        output_.AddExpansionLine(";;;" + std::string(line), lineNumber);
}

// Runs WriteWrapper for every frame and then BuildWrapper, once for a fixed target or once per
// usable chip class. The library text is reset even when no frames wait, so none is left from an
// earlier call. The frames are freed at the end, so a second call builds nothing new.
void KyvLfunc::BuildWrappers(const KyvSourceLocation& at) {
    wrapperLibraryText_.Reset();
    if (wrapperFrames_.empty())
        return;
    if (!options_.genericTarget) {
        libraryWrappers_ = false;
        AsmSourcefile wrapperSource;
        for (const WrapperFrame& frame : wrapperFrames_)
            WriteWrapper(wrapperSource, frame);
        BuildWrapper(at, wrapperSource);
        FreeWrapperFrames();
        return;
    }
    // A library build: one module per chip class, each from a wrapper source of its own.
    const TargetProfile savedTarget = chip_.target;
    // The loop below changes the run's own target and options, which are held by reference. Any
    // new way out of the loop must still pass the code that restores them.
    const std::string savedCondition = options_.variantCondition;
    libraryWrappers_ = true;
    for (const WrapperVariant& variant : WrapperVariants) {
        if (options_.objectRecordFormat < variant.minimumRecordFormat)
            continue;
        const CpuClass* row = FindChipClass(variant.model);
        if (!row)
            continue;
        // Starts from the saved target each time, so nothing carries over from the class before.
        TargetProfile variantTarget = savedTarget;
        variantTarget.cpu = row;
        chip_.target = variantTarget;
        options_.genericTarget = false;
        options_.variantCondition = variant.condition;
        // A new source per class, because BuildWrapper has ended the previous one with END and the
        // head depends on the class.
        AsmSourcefile wrapperSource;
        for (const WrapperFrame& frame : wrapperFrames_)
            WriteWrapper(wrapperSource, frame);
        BuildWrapper(at, wrapperSource);
    }
    chip_.target = savedTarget;
    // The constant restores the old value, since this part is reached only when genericTarget was
    // set.
    options_.genericTarget = true;
    options_.variantCondition = savedCondition;
    libraryWrappers_ = false;
    FreeWrapperFrames();
}

} // namespace qor

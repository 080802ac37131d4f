// kyvasm: assembles one Kyv source the way the build's assemble step does, with a headless
// build environment, and writes the .o and .lis files into an output folder. Status texts
// and diagnostic lines go to standard output; the last line is the totals line. Two options
// show the front end at work instead: the statement text of one line, and the value of one
// expression; -E shows the expanded source the passes read.
#include "asm/AssembleFile.h"
#include "asm/HeadlessBuildEnvironment.h"
#include "asm/kyv/KyvEvaluateOnTarget.h"
#include "asm/kyv/front/KyvModuleSwitches.h"
#include "asm/kyv/front/KyvPassPosition.h"
#include "asm/kyv/front/KyvStatementFields.h"
#include "asm/kyv/front/KyvStatementLexer.h"
#include "asm/object/ProgramSymbolDirectory.h"
#include "asm/wyx/CAsm24Standalone.h"
#include "cli/StandardOutput.h"
#include "common/ChipClasses.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/SequentialFiles.h"
#include "platform/ProcessHeap.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: kyvasm [options] SOURCE\n"
    "       kyvasm [-t CHIP] --lex LINE\n"
    "       kyvasm [-t CHIP] [--old-syntax] --eval EXPRESSION\n"
    "Assembles one Kyv source as the build does and writes NAME.o and NAME.lis into the output\n"
    "folder (NAME is the source's file name without its extension). A source named *.s is\n"
    "relocatable, any other is absolute. Prints status texts and diagnostic lines, then the\n"
    "totals line. Exit status: 0 clean or warnings only, 1 errors, 2 bad usage.\n"
    "\n"
    "options:\n"
    "  -t, --target CHIP        chip model (QORA420 ... QORC242); default QOR_GENERIC, the\n"
    "                           generic target (only all-target registers are predefined)\n"
    "  -I, --include DIR        folder searched for <system> includes; may be repeated\n"
    "  -D, --define NAME[=VAL]  build symbol predefined for the source; may be repeated\n"
    "  -o, --output DIR         output folder; default the source's folder\n"
    "  -W, --warning-level N    report warnings of level 0 to N (0-3, default 3)\n"
    "      --relocatable        assemble relocatably whatever the source's name\n"
    "      --absolute           assemble absolutely whatever the source's name\n"
    "      --compiler-output    the source is C compiler output (warning level 0, jump fixing,\n"
    "                           errors refer to the listing)\n"
    "      --register-tracking  track C-support register contents (compiler output)\n"
    "      --debug              produce debug records\n"
    "      --trace              trace enabled (the \"Debug, Trace enabled\" build kind)\n"
    "      --trace-driver SIZE,FIFO  a selected trace driver of SIZE words with a FIFO of\n"
    "                           FIFO words (at most 500)\n"
    "      --project            the source belongs to a loaded project (LFUNC wrapper\n"
    "                           objects NAME_XW.o are written, also with -E)\n"
    "      --progress           also print the progress positions\n"
    "      --wyx                SOURCE is a Wyx program: assemble it on its own and print its\n"
    "                           listing, image words, object lines, debug records (with\n"
    "                           --debug) and diagnostic lines\n"
    "      --wyx-deflate        as --wyx, with the image compressed into one zFED block\n"
    "      --lex LINE           print the statement text of LINE as the passes read it\n"
    "                           (operator bytes as <XX>) and its label, operation and\n"
    "                           operand fields; exit status 1 when the lexer found a problem\n"
    "      --eval EXPRESSION    print the value, kind word and relocation symbol of\n"
    "                           EXPRESSION with the symbols a source starts with on the\n"
    "                           target (registers, ROM entries); exit status 1 when it\n"
    "                           does not evaluate\n"
    "      --old-syntax         evaluate with the old syntax ($OLDSYNTAX)\n"
    "  -E, --expand             assemble SOURCE without writing files and print the expanded\n"
    "                           source, one line each: file line, origin line, flags (G\n"
    "                           generated, D directive, C conditional, L long form, '-' none)\n"
    "                           and text (tab as \\t, other control and operator bytes as\n"
    "                           <XX>); a line that starts a file is preceded by \"file NAME\";\n"
    "                           then the diagnostic lines\n"
    "  -h, --help               this text\n"
    "\n"
    "       kyvasm --batch LIST\n"
    "runs many assemblies in one process: each line of the file LIST is a file that takes the\n"
    "run's standard output and then its arguments, separated by tabs; the file ends with the\n"
    "line \"status=N\" (N the run's exit status). Exit status: 0 when every output file was\n"
    "written, 1 otherwise.\n";

// Writes to standard error rather than to the run's output, so in a batch the output file of a run
// with bad usage holds only its status=2 line.
int UsageError(const std::string& message) {
    std::cerr << "kyvasm: " << message << "\n" << Usage;
    return 2;
}

// --wyx: the Wyx program alone, printed section by section; the totals line is last.
int AssembleWyxOnly(std::ostream& out, qor::BuildEnvironment& env, const qor::TargetProfile& target,
                    const std::string& sourcePath, int warningLevel, bool deflate, bool debug) {
    // The whole result is back before anything is printed, so an unreadable source leaves no
    // half-printed sections and ends with status 1.
    const qor::WyxStandaloneResult r =
        qor::AssembleWyxStandalone(env, target, sourcePath, warningLevel, deflate, debug);
    if (!r.sourceRead) {
        std::cerr << "kyvasm: cannot read " << sourcePath << "\n";
        return 1;
    }
    out << "listing\n";
    for (const std::string& line : r.listing)
        out << line << "\n";
    // Each entry of the image is printed on a line of its own and counted as one word in this
    // heading.
    out << "image " << r.image.size() << " word(s)\n";
    for (const std::string& line : r.image)
        out << line << "\n";
    if (deflate)
        out << "compressed " << r.compressedSize << " word(s)\n";
    out << "object\n";
    for (const std::string& line : r.objectLines)
        out << line << "\n";
    if (debug) {
        out << "debug records\n";
        for (const std::string& line : r.debugRecords)
            out << line << "\n";
    }
    for (const std::string& line : r.messages)
        out << line << "\n";
    // Warnings alone leave the status at 0.
    return r.errorCount > 0 ? 1 : 0;
}

// Accepts decimal digits only, so a sign or a space makes it fail, and out is then left unchanged.
// The limit of nine characters keeps the largest value, 999999999, within a 32-bit int, so the sum
// below cannot overflow; leading zeros count towards the limit.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// Operator bytes and other non-printing bytes as <XX>.
std::string Visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        // A plain char may be signed; without the conversion a byte from 0x80 up would reach
        // HexString2 as a negative number.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F)
            out += "<" + qor::HexString2(u) + ">";
        else
            out += c;
    }
    return out;
}

// Text with tabs as \t and other control and operator bytes as <XX>.
std::string ShownLineText(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // The tab has to be tested first, because it is also below 0x20 and would otherwise be
        // shown as a hex byte, as Visible shows it.
        if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u >= 0x7F)
            out += "<" + qor::HexString2(u) + ">";
        else
            out += c;
    }
    return out;
}

// -E: the source assembled as the assemble step does, then its expanded lines.
int PrintExpandedSource(std::ostream& out, qor::BuildEnvironment& env, const qor::AssembleRequest& request) {
    qor::ProgramSymbolDirectory directory;
    qor::SequentialReadCache cache;
    qor::AsmSourcefile source;
    // The source is read here, ahead of the assembly, so a file that cannot be read is reported
    // before any line is printed.
    if (!qor::LoadAssemblySource(request, source)) {
        std::cerr << "kyvasm: cannot read " << request.sourcePath << "\n";
        return 1;
    }
    const qor::KyvAssemblyResults assembly = qor::AssembleInMemory(env, directory, cache, request, source, true);
    for (const qor::AsmSourceLine& line : assembly.expandedSource.Lines()) {
        if (!line.FileName().empty())
            out << "file " << line.FileName() << "\n";
        // Letters are added in a fixed order, so a generated line in a conditional shows GC. The
        // dash stands in for no flags, which keeps the text the fourth field of every line when
        // split at spaces.
        std::string flags;
        if (line.generated)
            flags += 'G';
        if (line.directive)
            flags += 'D';
        if (line.conditional)
            flags += 'C';
        if (line.longForm)
            flags += 'L';
        if (flags.empty())
            flags = "-";
        out << line.fileLine << " " << line.originLine << " " << flags << " " << ShownLineText(line.text) << "\n";
    }
    // The diagnostics are held in the results and printed after the last source line, so the two
    // never mix.
    for (const std::string_view line : assembly.diagnostics)
        out << line << "\n";
    // Both error counts matter: a run whose errors are all in extraErrors still ends with status
    // 1.
    return assembly.errors + assembly.extraErrors > 0 ? 1 : 0;
}

// The lexer reads nothing of a run but whether the preprocessor is reading (it is, at the start)
// and whether names keep their case (they do not): the switches and position of their own are
// what a source starts with.
int LexOneLine(std::ostream& out, const std::string& line) {
    const qor::KyvModuleSwitches switches;
    const qor::KyvPassPosition position;
    qor::KyvStatementLexer lexer(switches, position);
    std::string text;
    // Stays 0 unless ScanLine reports a problem through the pointer; the exit status rests on it
    // alone, not on whether there is a message.
    int problem = 0;
    lexer.ScanLine(text, line, false, false, &problem);
    std::string label, operation, operands[3];
    // The fields are cut from the scanned text, not from the line as typed, so they can hold
    // operator bytes and have to go through Visible as well.
    qor::kyv::SplitStatement(text, label, operation, operands[0], operands[1], operands[2]);
    out << "text: " << Visible(text) << "\nlabel: " << Visible(label) << "\noperation: " << Visible(operation) << "\n";
    // Three operands are printed even when the statement has fewer, the others empty, so the
    // output has the same lines for every statement.
    for (int i = 0; i < 3; ++i)
        out << "operand" << i + 1 << ": " << Visible(operands[i]) << "\n";
    if (!lexer.StatementMessage().empty())
        out << "message: " << Visible(lexer.StatementMessage()) << "\n";
    return problem ? 1 : 0;
}

// Prints the reports first, then either the value with its kind and relocation or the words not
// evaluated, and last the statement message if there is one. The status is 0 only when there is a
// value.
int EvaluateOne(std::ostream& out, qor::HeadlessBuildEnvironment& env, bool genericTarget,
                const std::string& expression, bool oldSyntax) {
    const qor::KyvEvaluation evaluation = qor::EvaluateOnTarget(env, env.target, genericTarget, expression, oldSyntax);
    // Reports without the file and line: the expression has neither.
    for (const std::string& line : evaluation.reports) {
        // Keeps the first word and what follows the closing bracket, colon and space: "E1 name(0):
        // text" is printed as "E1 text". A report that lacks either mark is printed whole, so no
        // text is lost.
        const size_t head = line.find(' ');
        const size_t message = line.find("): ");
        if (head == std::string::npos || message == std::string::npos)
            out << line << "\n";
        else
            out << line.substr(0, head) << " " << line.substr(message + 3) << "\n";
    }
    if (evaluation.evaluated) {
        // The same 32 bits are shown unsigned in hex and signed in decimal: -1 gives FFFFFFFFH and
        // -1.
        out << "value: " << qor::HexString8Plain(static_cast<uint32_t>(evaluation.value)) << "H "
            << qor::IntToString(evaluation.value) << "\nkind: " << qor::HexString8Plain(evaluation.kind) << "H\n";
        if (!evaluation.relocationName.empty())
            out << "relocation: " << evaluation.relocationName << " " << qor::HexString8Plain(evaluation.relocationKind)
                << "H\n";
    } else {
        out << "not evaluated\n";
    }
    if (!evaluation.statementMessage.empty())
        out << "message: " << Visible(evaluation.statementMessage) << "\n";
    return evaluation.evaluated ? 0 : 1;
}

// Carries out one complete run and returns its exit status. Settings and environment are local, so
// in a batch no option of one run reaches the next. The modes are tried in a fixed order: --lex or
// --eval, then Wyx, then -E, then the normal assembly that writes files.
int Run(const std::vector<std::string>& args, std::ostream& out) {
    using namespace qor;

    AssembleSettings settings;
    // This flag and the target's cpu describe the same choice and have to be changed together, as
    // -t does below.
    settings.genericTarget = true;
    HeadlessBuildEnvironment env;
    env.target.cpu = FindChipClass("QOR_GENERIC");
    std::string outputFolder;
    std::string sourcePath;
    bool compilerOutput = false;
    bool showProgress = false;
    bool wyxOnly = false;
    bool wyxDeflate = false;
    bool oldSyntax = false;
    bool expand = false;
    // Optional rather than an empty string, since an empty LINE or EXPRESSION is still a request
    // to be answered.
    std::optional<std::string> lexLine;
    std::optional<std::string> expression;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as it stands, even if it looks like an option: -o -E names a
        // folder -E. The parameter out hides the run's output stream inside this function.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Arguments are read from left to right, so help ends the run here whatever follows, but a
        // bad argument before it is reported instead.
        if (arg == "-h" || arg == "--help") {
            out << Usage;
            return 0;
        } else if (arg == "-t" || arg == "--target") {
            if (!value(v))
                return UsageError("missing chip model after " + arg);
            const CpuClass* row = FindChipClass(v);
            if (!row)
                return UsageError("unknown chip model " + v);
            env.target.cpu = row;
            // Compares the class masks, not the rows, so any chip row with the generic mask counts
            // as the generic target.
            settings.genericTarget = row->classMask == CpuClass::Generic().classMask;
        } else if (arg == "-I" || arg == "--include") {
            if (!value(v))
                return UsageError("missing folder after " + arg);
            env.includePaths.push_back(v);
        } else if (arg == "-D" || arg == "--define") {
            // The value is kept whole, NAME or NAME=VAL; only an empty one is refused here.
            if (!value(v) || v.empty())
                return UsageError("missing symbol after " + arg);
            settings.buildDefines.push_back(v);
        } else if (arg == "-o" || arg == "--output") {
            if (!value(outputFolder) || outputFolder.empty())
                return UsageError("missing folder after " + arg);
        } else if (arg == "-W" || arg == "--warning-level") {
            int level;
            // The order of the tests matters: level is set only when ParseInt succeeds, and is
            // compared only then. A negative level already fails on its minus sign.
            if (!value(v) || !ParseInt(v, level) || level > 3)
                return UsageError("warning level must be 0 to 3");
            settings.warningLevel = level;
        } else if (arg == "--relocatable") {
            // This and --absolute write the same setting, so the later of the two wins.
            settings.relocatable = 1;
        } else if (arg == "--absolute") {
            settings.relocatable = 0;
        } else if (arg == "--compiler-output") {
            compilerOutput = true;
        } else if (arg == "--register-tracking") {
            settings.registerTracking = true;
        } else if (arg == "--debug") {
            settings.debugInfo = true;
        } else if (arg == "--trace") {
            settings.trace = true;
        } else if (arg == "--trace-driver") {
            // A missing value and a value without a comma both end as npos. For 1024,64 the comma
            // is at 4, giving 1024 and 64; for 1024, with nothing behind the comma, ParseInt
            // refuses the empty second part.
            const size_t comma = value(v) ? v.find(',') : std::string::npos;
            int size, fifo;
            if (comma == std::string::npos || !ParseInt(v.substr(0, comma), size) ||
                !ParseInt(v.substr(comma + 1), fifo))
                return UsageError("--trace-driver needs SIZE,FIFO");
            env.hasTraceDriver = true;
            env.traceDriverSize = size;
            env.traceFifoSize = fifo;
        } else if (arg == "--project") {
            env.projectLoaded = true;
        } else if (arg == "--progress") {
            showProgress = true;
        } else if (arg == "--wyx" || arg == "--wyx-deflate") {
            wyxOnly = true;
            // Set by both options, so when both are given the last one decides whether the image
            // is compressed.
            wyxDeflate = arg == "--wyx-deflate";
        } else if (arg == "--lex") {
            if (!value(v))
                return UsageError("missing line after " + arg);
            lexLine = v;
        } else if (arg == "--eval") {
            if (!value(v))
                return UsageError("missing expression after " + arg);
            expression = v;
        } else if (arg == "--old-syntax") {
            oldSyntax = true;
        } else if (arg == "-E" || arg == "--expand") {
            expand = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Reached after all known options have been compared; a single dash ends here too and
            // does not stand for standard input.
            return UsageError("unknown option " + arg);
        } else if (sourcePath.empty()) {
            sourcePath = arg;
        } else {
            return UsageError("only one source may be given");
        }
    }
    // Answered before the output folder is worked out, so these two modes create no folder. When
    // both are given, --lex is the one carried out.
    if (lexLine || expression) {
        if (!sourcePath.empty())
            return UsageError("--lex and --eval take no source");
        return lexLine ? LexOneLine(out, *lexLine)
                       : EvaluateOne(out, env, settings.genericTarget, *expression, oldSyntax);
    }
    if (sourcePath.empty())
        return UsageError("no source given");

    // Without -o the folder is the source's own, and the current one when the source's path names
    // none. The separator is added at the end so that file names can simply be appended: out
    // becomes out/.
    if (outputFolder.empty())
        outputFolder = PathDirectory(sourcePath);
    if (outputFolder.empty())
        outputFolder = "./";
    if (outputFolder.back() != '/' && outputFolder.back() != '\\')
        outputFolder += '/';
    std::error_code ec;
    // With the error code a failure is reported here rather than thrown, and a folder that already
    // exists is no failure.
    std::filesystem::create_directories(PathToFileSystem(outputFolder), ec);
    if (ec) {
        std::cerr << "kyvasm: cannot create output folder " << outputFolder << "\n";
        return 1;
    }
    env.outputFolder = outputFolder;
    // This stays the source's folder even when -o sends the outputs elsewhere.
    env.projectFolder = PathDirectory(sourcePath);

    // kyvasm prints events as they come; keeping millions of progress positions would only
    // cost memory on a large source.
    env.keepProgressEvents = false;
    // Has to be set before the assembly starts, since it prints while the assembly runs; the
    // diagnostic lines are printed afterwards. The stream is captured by reference, which holds
    // because the environment is a local of this call and ends before the stream does.
    env.listener = [showProgress, &out](const HeadlessBuildEnvironment::Event& event) {
        using Kind = HeadlessBuildEnvironment::EventKind;
        switch (event.kind) {
        case Kind::Status:
            out << event.text << "\n";
            break;
        case Kind::Message:
            out << "message: " << event.text << "\n";
            break;
        case Kind::BeginProgress:
            if (showProgress)
                out << "progress begin " << event.value << "\n";
            break;
        case Kind::SetProgress:
            if (showProgress)
                out << "progress " << event.value << "\n";
            break;
        case Kind::TargetProfile:
            out << "target: " << event.text << "\n";
            break;
        }
    };

    // Comes before the check of expand, so --wyx wins when -E is given as well.
    if (wyxOnly)
        return AssembleWyxOnly(out, env, env.target, sourcePath, settings.warningLevel, wyxDeflate, settings.debugInfo);

    AssembleRequest request;
    request.sourcePath = sourcePath;
    request.compilerOutput = compilerOutput;
    request.settings = settings;
    // The target is filled in only now, when all options have been read, because -t may stand
    // anywhere among them. The request and the environment must name the same one.
    request.settings.target = env.target;
    if (expand)
        return PrintExpandedSource(out, env, request);
    ProgramSymbolDirectory directory;
    SequentialReadCache cache;
    DiagnosticLines log;
    bool failed = false;
    // The diagnostics are collected in log and printed after the call, with the totals line behind
    // them. The exit status follows the failed flag, not the printed text.
    const AssembleOutcome outcome = AssembleFile(env, directory, cache, request, log, failed);
    for (std::string_view line : log)
        out << line << "\n";
    if (!outcome.totalsLine.empty())
        out << outcome.totalsLine << "\n";
    return failed ? 1 : 0;
}

// --batch: the runs of a list, each writing its standard output into a file of its own.
int RunBatch(const std::string& listPath) {
    // Goes through the list line by line: splits a line into fields, runs it with its output held
    // in memory, then writes that to the file named first. The status of a run goes into its file
    // only; the batch itself fails when the list cannot be read or an output file cannot be
    // written.
    std::ifstream list(listPath);
    if (!list) {
        std::cerr << "kyvasm: cannot read " << listPath << "\n";
        return 1;
    }
    int status = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty())
            continue;
        std::vector<std::string> fields;
        // Empty fields are kept, so two tabs in a row pass an empty argument. There is always at
        // least one field, which makes front() and begin() + 1 below valid. A line with no tab
        // runs without arguments, and its file gets the status 2 of a run with no source.
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Collected in memory so that the file is written in one go, with the status line at its
        // end, after the run has finished.
        std::ostringstream out;
        const int runStatus = Run({fields.begin() + 1, fields.end()}, out);
        out << "status=" << runStatus << "\n";
        if (!qor::ReplaceFileContents(fields.front(), out.str())) {
            std::cerr << "kyvasm: cannot write " << fields.front() << "\n";
            // The loop goes on, so one file that cannot be written does not keep the other runs
            // from being done.
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    qor::KeepFreedMemoryForReuse();
    // Objects, listings and export files are made again by the next assembly, as the build's
    // are: written without waiting for the disk, as GNU as writes its objects.
    const qor::RebuildableOutputs outputs;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --batch is recognised only as the first of exactly two arguments. Run has no such option, so
    // a line of the list cannot start another batch.
    if (args.size() == 2 && args[0] == "--batch")
        return qor::cli::ExitStatusAfterOutput("kyvasm", RunBatch(args[1]));
    // Both ways out pass through the check of standard output: a status 0 becomes 1 when the
    // printed text did not arrive, while a 2 for bad usage stays.
    return qor::cli::ExitStatusAfterOutput("kyvasm", Run(args, std::cout));
}

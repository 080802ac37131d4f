// The Kyvbind command of a program build, option by option in the order Kyvbind is given them:
// target and output formats, sealing, fill, patch words before the objects, DFU, the image
// header or fuse words, the start-up code's configuration data, version words, library folders,
// libraries and output, segment placements, bootloader area, definitions and the objects.
#include "buildsys/BuildHost.h"
#include "buildsys/LinkOutputs.h"
#include "buildsys/LinkStep.h"
#include "buildsys/QspiSramConfig.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "common/TextHelpers.h"

#include <filesystem>
#include <system_error>

namespace qor {

namespace {

// Compared with the upper 16 bits of the XDATA start. A match puts data into the same page as the
// fast RAM at 08E80000, which changes where fram, the fast data and the heap start in
// AddPlacements and AddDefinitions.
constexpr uint32_t XdataPageFastRam = 0x8E8;
// The words of the image header that follow the configuration word, by register number.
constexpr int HeaderRegisters[] = {8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 24, 64, 103, 107, 250};
// The configuration-data words after the QSPI controller words, by register number.
constexpr int ConfigDataRegisters[] = {23, 22, 25, 26, 27};

// The version characters as words: c0 + c1 * 256, ..., 0 past the end of the text.
uint32_t VersionChar(const std::string& version, size_t index) {
    // The cast matters where char is signed: a character above 0x7F would otherwise sign-extend
    // and spoil the two-character sum in AddVersionWords.
    return index < version.size() ? static_cast<uint8_t>(version[index]) : 0u;
}

// Builds one command and is then used up. The constructor derives the values that several options
// share, and Build appends the options to command_ in call order, so moving a call moves its
// option. The references it holds must outlive it.
class CommandBuilder {
public:
    CommandBuilder(BuildHost& host, const LinkStepTarget& target, const LinkPlacement& placement,
                   std::vector<std::string>& output)
        : host_(host), config_(host.Configuration().Values()), target_(target), profile_(target.profile),
          placement_(placement), output_(output) {
        cxxx_ = profile_.IsCxxx();
        trace_ = host.flags.traceActive;
        code_ = static_cast<uint32_t>(config_.Code);
        // Keeps address bits 16 to 19 only: a code start of 0x12400 gives 0x10000. The header
        // words, the version pointer and the fixed sections are addressed from this base.
        codePage_ = code_ & 0xF0000;
        // -1 stands for no chosen start. The default goes into the builder's own copy of the
        // placement, so the caller's stays unchanged.
        if (placement_.idataStart == -1)
            placement_.idataStart = profile_.Cpu().kernelDataStart;
        // A negative start means there is no separate XDATA area and gives page 0. Otherwise
        // 0x08E81000, for example, gives page 0x8E8.
        xdataPage_ = placement_.xdataStart < 0 ? 0 : static_cast<uint32_t>(placement_.xdataStart) >> 16;
        // Bit 1 records code that runs through the cache, and AddPlacements tests it to choose the
        // alignment. For targets that are not Cxxx the word stays 0, so their sections never get
        // that alignment.
        if (cxxx_)
            cfg_ = profile_.ComputeConfigRegister(0) | (profile_.codeMapping == CodeMappingCache ? 2u : 0u);
        // A trace build is not sealed even when a key is set. AddEncryption and the "#" section
        // marks both depend on this one flag, so they cannot disagree.
        sealed_ = cxxx_ && !trace_ && !config_.AesKeyText.empty();
        command_.outputFolder = host.Configuration().OutputFolder();
        command_.imagePath = host.Configuration().OutputImagePath();
    }

    LinkerCommand Build() {
        Add(target_.programFolder + "kyvbind");
        Add("-t" + HexString4(static_cast<uint32_t>(profile_.Cpu().chipId)));
        Add("-P64");
        AddFormats();
        if (sealed_)
            AddEncryption();
        Add("-g");
        Add("-m");
        Add("-F" + HexToString(static_cast<uint32_t>(config_.FillPattern)));
        // An embedded image takes the place of the code start words. Without one, targets that are
        // not Cxxx get the code start twice from word 4 on, and Cxxx targets get nothing here.
        if (!config_.EmbeddedImage.empty())
            Add("-W0:~" + PathMakeAbsolute(host_.Configuration().ProjectFolder(), config_.EmbeddedImage, Expander()));
        else if (!cxxx_)
            Add("-W4:" + HexToString(code_) + "," + HexToString(code_));
        Add("-R");
        // A single id left at 0 is enough to leave out the DFU option.
        if (!trace_ && config_.DfuVendorId != 0 && config_.DfuProductId != 0 && config_.DfuId != 0)
            AddDfu();
        if (config_.FirmwareSignature != FirmwareImageSignature)
            host_.Log().AppendBuildLine("!W Non standard firmware ID " +
                                        HexToString(static_cast<uint32_t>(config_.FirmwareSignature)) +
                                        ", bootloader required!");
        if (cxxx_) {
            AddImageHeader();
            AddConfigData();
        } else {
            AddSignatureWords();
            // An embedded image of kind 2 wins over the fixed-size bootloader, as both write from
            // word 4 on. The bootloader's three words fill 4 to 6 and so end just before word 7,
            // which AddSignatureWords may write.
            if (target_.embeddedImage.kind == 2)
                Add("-w4:" + HexString4(static_cast<uint32_t>(target_.embeddedImage.codeStart)));
            else if (config_.FixedSizeBootloader != 0)
                Add("-w4:0," + HexString4(static_cast<uint32_t>(config_.BootloaderSize)) + "," +
                    HexString4(static_cast<uint32_t>(config_.ProtectedAreaStart)));
        }
        AddVersionWords();
        for (const std::string& folder : config_.LibraryFolders) {
            std::string absolute = PathMakeAbsolute(host_.Configuration().ProjectFolder(), folder, Expander());
            // Trailing separators are cut from the folder, but the last remaining character is
            // kept so that "/" does not become empty.
            while (absolute.size() > 1 && (absolute.back() == '/' || absolute.back() == '\\'))
                absolute.pop_back();
            Add("-L" + absolute);
        }
        // One pass sorts the inputs into two lists because they go to different places: libraries
        // here, before the output name, and objects at the very end.
        std::vector<std::string> objects, libraries;
        CollectObjects(objects, libraries);
        for (const std::string& library : libraries)
            Add(library);
        Add("-ulibcrtkyv.a");
        Add("-o" + PathMakeRelative(command_.imagePath, command_.outputFolder, Expander()));
        AddPlacements();
        if (config_.FixedSizeBootloader != 0) {
            // The first value is masked to 16 bits so that a start of 0 wraps round: start 0 and
            // size 0x1000 give 0xF000, while start 0xFC00 and the same size give 0xEC00.
            const uint32_t start = static_cast<uint32_t>(config_.ProtectedAreaStart);
            const uint32_t size = static_cast<uint32_t>(config_.BootloaderSize);
            Add("-C" + HexToString(start) + ",0," + HexToString((start - size) & 0xFFFF));
            Add("-E" + HexToString(size));
        }
        AddDefinitions();
        for (const std::string& object : objects)
            Add(object);
        // Moves the result out, so Build must not be called a second time on the same builder.
        return std::move(command_);
    }

private:
    // Expands references inside paths. No error string is passed here, so a failed expansion is
    // not reported by this route. The returned function captures this builder and must not outlive
    // it.
    PathExpander Expander() const {
        return [this](const std::string& text) {
            std::string expanded = text;
            host_.Configuration().Expand(expanded);
            return expanded;
        };
    }

    // One argv entry, its $(NAME) references expanded on their own.
    void Add(std::string argument) {
        // Only the first failure is kept: once valid is false, later errors no longer replace the
        // text. The argument is appended even then, so the caller has to look at valid before
        // using argv.
        std::string error;
        if (!host_.Configuration().Expand(argument, &error) && command_.valid) {
            command_.valid = false;
            command_.error = "!E " + error;
        }
        command_.argv.push_back(std::move(argument));
    }

    // A trace build gets the flathex format alone, whatever output mode is set. Modes 1 to 4 each
    // add one format or option to it, and other values are treated like mode 0.
    void AddFormats() {
        std::string formats = "-fflathex";
        if (trace_) {
            if (config_.OutputFileMode != 0)
                RemoveTraceBinaries();
            Add(formats);
            return;
        }
        switch (config_.OutputFileMode) {
        case 1:
            Add(formats + ",bin");
            break;
        case 2:
            Add(formats + ",zbin");
            break;
        case 3:
            Add(formats + ",zasm");
            Add("-S_" + host_.Configuration().ProjectName());
            break;
        case 4:
            Add(formats + ",bin");
            Add("-B" + HexToString(static_cast<uint32_t>(config_.SplitAddress)));
            break;
        default:
            Add(formats);
            break;
        }
    }

    // Files of earlier builds that a trace build does not write again would pass for its own.
    void RemoveTraceBinaries() {
        const std::string stem = PathWithoutExtension(command_.imagePath);
        for (const BinaryImageFile& file : BinaryImageFiles()) {
            // Mode 4 has two rows in the table, so both halves of a split image match. Files of
            // modes that are not selected are left alone.
            const bool wanted = file.kind == config_.OutputFileMode ||
                                (file.kind == BinaryImageFile::SealedImage && !config_.AesKeyText.empty()) ||
                                (file.kind == BinaryImageFile::DfuImage && config_.DfuVendorId != 0);
            if (!wanted)
                continue;
            const std::string path = stem + file.suffix;
            std::error_code error;
            // With the error_code overload a failure does not throw, and the result is true only
            // if a file was really deleted. A file that was not there therefore gives no message.
            if (std::filesystem::remove(PathToFileSystem(path), error))
                host_.Log().AppendBuildLine("!W TRACE specified, binary image file " + PathFileName(path) +
                                            " removed!");
        }
        host_.Log().AppendBuildLine("!W TRACE specified, no binary image file created!");
    }

    // Called only when sealed_ is set. The boot source decides what follows the key, and code
    // mapped to internal RAM also gets a block range.
    void AddEncryption() {
        const int bootSource = profile_.geometry;
        std::string key = "-A" + config_.AesKeyText;
        if (bootSource == BootNand)
            key += ",0,0400";
        else if (bootSource == BootHost)
            key += ",10000,2000,byte";
        std::string block;
        if (profile_.codeMapping == CodeMappingIntram) {
            if (bootSource == BootFlat) {
                // Only the low 19 bits of the load address go into the option: 0x80400 becomes
                // 0x400. The log line shows the address before masking.
                const uint32_t load = static_cast<uint32_t>(config_.DfuLoadAddress);
                key += "," + HexString5(load & 0x7FFFF);
                host_.Log().AppendBuildLine("!I Encrypted for " + HexString5(load) + " (using DFU Load Address)");
            }
            // The range starts at 0x400, so its length is the code space less that amount: a code
            // space of 0x10000 gives 0xFC00.
            block = "-a0400," + HexString4(profile_.GetCodeSpaceSize() - 0x400) + (bootSource == BootHost ? ",0" : "");
        }
        // Has to be taken directly before the key is added, as it is the index of the argv entry
        // that carries the key.
        command_.keyIndex = command_.argv.size();
        Add(std::move(key));
        if (!block.empty())
            Add(std::move(block));
        Add("-fsealed");
        // The configuration word is the sixth in the list that AddImageHeader writes at codePage_,
        // hence + 5. This option names the same word with bit 2 set as well.
        Add("-y" + HexToString(codePage_ + 5) + ":" + HexString4(cfg_ | 4));
    }

    void AddDfu() {
        std::string dfu = cxxx_ ? "-U080C," : "-U040C,";
        dfu += HexString4(static_cast<uint32_t>(config_.DfuVendorId)) + "," +
               HexString4(static_cast<uint32_t>(config_.DfuProductId)) + "," +
               HexString4(static_cast<uint32_t>(config_.DfuId)) + "," +
               HexString8(static_cast<uint32_t>(config_.DfuLoadAddress));
        const std::string& version = config_.FirmwareVersion;
        if (!version.empty() && version[0] != '\0') {
            dfu += ",0";
            // Index 1 is skipped because it is the separator in a version such as "1.23", which
            // yields ",0123". A shorter text just gives fewer digits: "1.2" yields ",012".
            for (size_t index : {0u, 2u, 3u})
                if (index < version.size())
                    dfu += version[index];
        }
        Add(std::move(dfu));
    }

    // Writes one run of consecutive words from codePage_: signature, two size words, the limited
    // size, the baud expression and the configuration word, then the registers. Adding or removing
    // an entry shifts all that follow and breaks the + 5 in AddEncryption.
    void AddImageHeader() {
        if (code_ >= 0x10000)
            Add("-I" + HexToString(codePage_));
        // The $size terms are passed on as text for Kyvbind to evaluate. Min caps the size less
        // 0x400 at the code space less 0x400.
        std::string words = "-w" + HexToString(codePage_) + ":" +
                            HexToString(static_cast<uint32_t>(config_.FirmwareSignature)) + ",Low($size),High($size)" +
                            ",Min($size-400," + HexString4(profile_.GetCodeSpaceSize() - 0x400) + ")" +
                            ",10000-.12000000/.38400" + "," + HexString4(cfg_);
        for (int reg : HeaderRegisters)
            words += "," + HexString4(profile_.ComputeConfigRegister(reg));
        Add(std::move(words));
    }

    // Each setting is masked to its field width so that a value out of range cannot spill into its
    // neighbours. The settings are not in bit order: the sixth goes to bits 2 to 4 and the fifth
    // to bits 5 to 7. Settings 1, 0, 1, 1, 2, 3 give 0x1 + 0xC + 0x40 + 0x100 + 0x8000 = 0x814D,
    // or 0x804D on the QorB730, where bit 8 stays clear.
    uint32_t FuseWord() const {
        const auto& f = config_.Fuses; // PLL Fast, WatchDog, USB Xtal, SECURITY, Min Timer, Max Timer
        uint32_t word = (f[0] & 1u) | (f[1] & 1u) << 1 | (f[5] & 7u) << 2 | (f[4] & 7u) << 5 | (f[3] & 1u) << 15;
        if (profile_.Cpu().chipId != ChipIdQorB730)
            word |= (f[2] & 1u) << 8;
        return word;
    }

    // Other targets than the B7x0 get only the signature and "#". The B7x0 adds its fuse word to
    // the same option and its memory control word separately at word 7.
    void AddSignatureWords() {
        std::string words = "-w0:" + HexToString(static_cast<uint32_t>(config_.FirmwareSignature)) + ",#";
        if (!profile_.IsB7x0()) {
            Add(std::move(words));
            return;
        }
        Add(words + ",B7F0," + HexString4(FuseWord()));
        Add("-w7:" + HexString4(profile_.ComputeMemoryControlWord()));
    }

    // The same split means different words on the two Cxxx groups: split 1 gives 2 on a small one
    // and 4 on the others. Without cache mapping the word is 0.
    uint32_t CacheWord() const {
        if (profile_.codeMapping != CodeMappingCache)
            return 0;
        // Selections the settings do not offer get no cache.
        if (profile_.Cpu().IsSmallCxxx())
            return profile_.ramSplit == 1 ? 2 : profile_.ramSplit == 2 ? 5 : 0;
        static constexpr uint32_t bySplit[] = {1, 4, 7};
        return profile_.ramSplit >= 0 && profile_.ramSplit <= 2 ? bySplit[profile_.ramSplit] : 0;
    }

    // Returns all words as 0 whenever the controller cannot be configured, so the list in
    // AddConfigData keeps its length and the registers after these words keep their places.
    // Problems go to output_ as warnings and do not stop the build.
    QspiControllerWords QspiNorWords() {
        QspiControllerWords words{};
        if (profile_.kindB != MemoryKind::QspiNor)
            return words;
        if (!target_.board) {
            output_.push_back("!W No Board defined, QSPI NOR not configured");
            return words;
        }
        QspiCatalogIf* catalog = target_.qspiCatalog;
        // A missing catalog gives an empty folder and so leaves at the check below, before the
        // pointer is used.
        const std::string folder = catalog ? catalog->GetDriverFolder() : std::string();
        if (folder.empty())
            return words;
        std::string error;
        // Both steps write to the same error string, so the warning after them covers a failed
        // scan as well as a device without parameters.
        if (catalog->ScanTdfFolder(folder, error)) {
            const auto device = catalog->GetQspiDriverParameters(*target_.board, error);
            if (device)
                return catalog->ComputeQspiControllerSettings(*device, target_.board->dualQspi,
                                                              target_.board->qspiSingleBit);
        }
        if (!error.empty())
            output_.push_back("!W " + error);
        return words;
    }

    // The start-up code's data is one list written from a single symbol, so each word is known
    // only by its position. Parts that do not apply are written as 0 and not left out.
    void AddConfigData() {
        // The low four bits hold the oscillator value and the flags sit above them: value 1 with
        // mem200 and sync set gives 0x1 + 0x10 + 0x20 = 0x31.
        const uint32_t clock = (static_cast<uint32_t>(profile_.osc2) & 0xF) | (profile_.mem200 ? 0x10u : 0u) |
                               (profile_.sync ? 0x20u : 0u) | (profile_.noSdrInit ? 0x40u : 0u);
        std::string words = "-w@__crtKyv_ConfigDataV462:" + HexString4(clock) + "," + HexString4(CacheWord());
        for (uint16_t word : QspiNorWords())
            words += "," + HexString4(word);
        for (int reg : ConfigDataRegisters)
            words += "," + HexString4(profile_.ComputeConfigRegister(reg));
        const uint16_t sram = QspiSramConfigWord(profile_, target_.board, &output_);
        // Both branches add two entries, the SRAM word with its init routine or two zeros. The
        // board's family is asked for only when there is an SRAM word.
        if (sram != 0)
            words += "," + HexString4(sram) + ",@_crtKyv_QsrInit_" + QspiSramFamily(target_.board) + "$R5$";
        else
            words += ",0,0";
        Add(std::move(words));
    }

    void AddVersionWords() {
        const std::string& version = config_.FirmwareVersion;
        if (!version.empty() && version[0] != '\0') {
            // Packs two characters into a word, the first in the low byte. "1.23" gives 0x2E31 and
            // 0x3332, then 0 for the absent fifth character; characters after the fifth are not
            // used.
            const auto pair = [&](size_t i) { return VersionChar(version, i) + VersionChar(version, i + 1) * 256; };
            Add("-w@__crtKyv_AppVersion:" + HexString4(pair(0)) + "," + HexString4(pair(2)) + "," +
                HexString4(VersionChar(version, 4)));
        }
        Add("-w@__crtKyv_QorlanVersion:" + HexString4(host_.IdeVersionBcd()));
        // Written even when there is no version text, at the last word of the first 0x400 from
        // codePage_.
        Add("-w" + HexToString(codePage_ + 0x3FF) + ":@__crtKyv_AppVersion");
    }

    // An entry Kyvbind would read as an option or a response file goes with "./" in front.
    static std::string AsFileArgument(std::string path) {
        if (!path.empty() && (path[0] == '-' || path[0] == '@'))
            path.insert(0, "./");
        return path;
    }

    // Objects come in link order: the link-first files, the project's files in list order, the
    // wrapper objects, and last the libraries that are given as files. Except for those libraries,
    // paths are made relative to the output folder.
    void CollectObjects(std::vector<std::string>& objects, std::vector<std::string>& libraries) {
        const std::string& outputFolder = command_.outputFolder;
        const auto relative = [&](const std::string& path) {
            return AsFileArgument(PathMakeRelative(path, outputFolder, Expander()));
        };
        for (const std::string& path : host_.linkFirst)
            objects.push_back(relative(path));
        const ProjectFileList& files = host_.Configuration().Files();
        for (size_t i = 0; i < files.Size(); ++i) {
            const ProjectFileEntry& file = files[i];
            if (file.ignored)
                continue;
            if (file.kind == FileKind::C || file.kind == FileKind::KyvSource) {
                const std::string name = ReplaceFileExtension(PathFileName(file.path), "o");
                // A file from the link-first list is already in objects and would otherwise be
                // linked twice. The folder is joined on for the comparison because that list is
                // matched by path.
                if (!IsLinkFirst(host_, PathJoin(outputFolder, name)))
                    objects.push_back(AsFileArgument(name));
            } else if (file.kind == FileKind::Object && !IsLinkFirst(host_, file.path)) {
                objects.push_back(relative(file.path));
            }
        }
        for (const std::string& path : host_.wrapperObjects)
            objects.push_back(relative(path));
        for (const std::string& library : host_.linkLibraries) {
            // "libsys.a" loses its prefix and its last two characters and becomes "-lsys". The
            // size check keeps the subtraction from wrapping on a very short name. Other names are
            // taken as files and passed with their absolute path.
            if (HasPrefixNoCase(library, "lib")) {
                std::string name = library.substr(3);
                name.resize(name.size() >= 2 ? name.size() - 2 : 0);
                libraries.push_back("-l" + name);
            } else {
                objects.push_back(PathMakeAbsolute(host_.Configuration().ProjectFolder(), library, Expander()));
            }
        }
    }

    // Turns the placement into one option per section. A section has either an address or a
    // reference to another section with "@", so moving text or data also moves those that refer to
    // it.
    void AddPlacements() {
        const std::string sealedMark = sealed_ ? "#" : "";
        const bool cached = (cfg_ & 2) != 0;
        const int32_t xdata = placement_.xdataStart;
        Add("-b" + sealedMark + (cached ? "text*8:" : "text:") + HexToString(code_));
        Add("-bconst:@text");
        Add("-bcnstu:@text");
        Add("-bsystab:@text");
        Add(cxxx_ ? "-bidata~2:@text" : "-bidata:@text");
        std::string data = cxxx_ ? "-bdata*2" : "-bdata";
        // The address is split into an offset and a page: 0x08E81000 gives offset 0x1000 with
        // 0x8E80000 in brackets. Without an XDATA area, data refers to text.
        if (xdata >= 0)
            data += ":" + HexToString(static_cast<uint32_t>(xdata) & 0xFFFF) + "[" +
                    HexToString(static_cast<uint32_t>(xdata) & 0xFFFF0000) + "]";
        else
            data += ":@text";
        Add(std::move(data));
        Add("-biram:" + HexToString(static_cast<uint32_t>(placement_.idataStart)));
        if (cxxx_)
            Add("-biramh:0100");
        const std::string fixed = cxxx_ && code_ >= 0x10000 ? HexToString(codePage_) : "0";
        Add("-bfixd:" + fixed);
        Add("-bfixi:" + fixed);
        Add("-bcst:0");
        Add(cxxx_ ? "-bbss*2:@data" : "-bbss:@data");
        // A stack top of 0 means none was chosen; the stack then goes with data, using the
        // configured stack size.
        if (placement_.stackTop != 0)
            Add("-bstack:" + HexToString(static_cast<uint32_t>(placement_.stackTop) & 0xFFFF));
        else
            Add("-bstack:@data." + HexToString(static_cast<uint32_t>(config_.StackSize)));
        // On Cxxx targets fram is placed exactly once: here with data if data lies in the fast RAM
        // page, or at its fixed address at the end of this method.
        if (cxxx_ && xdataPage_ == XdataPageFastRam)
            Add("-bfram:@data");
        // Without a chosen address, txth refers to data if data itself refers to text, and
        // directly to text if data has an address of its own.
        std::string high = "-b" + sealedMark + (cached ? "txth*8:" : "txth:");
        if (placement_.codeHighStart > 0)
            high += HexToString(static_cast<uint32_t>(placement_.codeHighStart));
        else
            high += xdata < 0 ? "@data" : "@text";
        Add(std::move(high));
        Add("-bcnsth:@txth");
        if (cxxx_ && xdataPage_ != XdataPageFastRam)
            Add("-bfram:0[08E80000]");
    }

    void AddDefinitions() {
        // The page is kept as hex text, and "0000" appended to it multiplies it by 0x10000: page
        // 0x8E8 gives the base 0x8E80000.
        const std::string p = HexToString(xdataPage_);
        const uint32_t ram = profile_.GetInternalRamSize().usable;
        Add("-d__dp0h:" + p);
        Add("-dXDATAPAGE:" + p);
        Add("-dXDATASTART:" +
            (placement_.xdataStart >= 0 ? HexString8(static_cast<uint32_t>(placement_.xdataStart)) : p + "0000"));
        Add("-dXDATABASE:" + p + "0000");
        Add("-dCODEPAGE:$current_segment");
        Add("-dBASEPAGE:" + HexString4((code_ >> 16) & 0xF));
        Add("-d__intram_size:" + HexToString(ram));
        Add("-d_nil:0");
        Add("-d__xsph:" + p);
        Add("-d__xspl:@__stack_end");
        if (cxxx_) {
            // Two thirds of the usable RAM, multiplied first so that the division loses less:
            // 0x10000 gives 0xAAAA. The text is also appended to 08E0 to form a full address,
            // which needs exactly four digits; that holds up to a RAM size of 0x17FFF.
            const std::string f = HexString4(2 * ram / 3);
            Add("-dFASTDATAPAGE:08E8");
            // Has to match the fram choice in AddPlacements. If data shares the fast RAM page,
            // fast data begins after the stack and the heap after fram; otherwise fast data has
            // its own page and the heap follows the stack.
            if (xdataPage_ == XdataPageFastRam) {
                Add("-d__fastdata_start:@__stack_end");
                Add("-d__heap_start:@__fram_end");
            } else {
                Add("-d__fastdata_start:08E80000");
                Add("-d__heap_start:@__stack_end");
            }
            Add("-d__data24_start:" + f);
            Add("-d__data24_page:08E0");
            Add("-d__data24_base:08E0" + f);
        } else {
            Add("-d__heap_start:@__stack_end");
        }
        if (!trace_)
            Add("-d___trace_fifo:ffff");
    }

    BuildHost& host_;
    const ProjectConfiguration& config_;
    const LinkStepTarget& target_;
    const TargetProfile& profile_;
    LinkPlacement placement_;
    std::vector<std::string>& output_;
    // Filled by Add alone, apart from the two paths set in the constructor and the key index.
    LinkerCommand command_;
    bool cxxx_ = false;
    bool trace_ = false;
    bool sealed_ = false;
    uint32_t code_ = 0;
    uint32_t codePage_ = 0;
    uint32_t xdataPage_ = 0;
    uint32_t cfg_ = 0;
};

} // namespace

// Compares with IsSameProjectPath and not as plain text, since the same file may be written in
// different ways.
bool IsLinkFirst(const BuildHost& host, const std::string& path) {
    for (const std::string& entry : host.linkFirst)
        if (IsSameProjectPath(path, entry))
            return true;
    return false;
}

// The host's link-first, wrapper and library lists must be filled before this call,
// CollectLinkLibraries being the step for the last. A failed expansion shows in the returned
// command, while warnings go to the host's log or to output. In a trace build the call may also
// delete old binary images.
LinkerCommand BuildLinkerCommand(BuildHost& host, const LinkStepTarget& target, const LinkPlacement& placement,
                                 std::vector<std::string>& output) {
    return CommandBuilder(host, target, placement, output).Build();
}

} // namespace qor

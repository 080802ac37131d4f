// Reading a board-definition file. Sections open boards ("[EVB-C231]") or special sections
// ("[$FLASHDEVICES]", whose lines are flash-device aliases); the other lines are KEY=VALUE.
// Blanks are the bytes up to 0x20 only, so values in UTF-8 (a folder name with accents) keep
// their bytes. Reading never stops at a bad line: it is listed in the error text under its file
// and board, and the board keeps its other values.
#include "common/Numbers.h"
#include "common/TextFileLines.h"
#include "common/TextHelpers.h"
#include "programmer/BoardList.h"
#include "programmer/BoardPinList.h"

#include <charconv>

namespace qor {
namespace {

// What the reader's line and section buffers hold; longer text is cut there.
constexpr size_t MaxLineLength = 999;
constexpr size_t MaxSectionNameLength = 127;

// Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative and
// trim them as blanks.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first semicolon ends the line wherever it stands; there is no quoting or escape, so no value
// can contain one. The result is a view into the caller's text.
std::string_view WithoutComment(std::string_view line) {
    const size_t semicolon = line.find(';');
    return TrimBlanks(semicolon == std::string_view::npos ? line : line.substr(0, semicolon));
}

// Stores the value only when the whole text is an integer in range.
bool ReadInteger(std::string_view text, int low, int high, int& value) {
    int read = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    // The end check rejects trailing text: "16MHz" reads 16 but stops at the M. Because the number
    // is read into a local, a failure leaves the caller's value, such as a default, untouched.
    if (ec != std::errc() || end != text.data() + text.size() || read < low || read > high)
        return false;
    value = read;
    return true;
}

enum class Key {
    Config,
    UserDefines,
    DfDevice,
    QspiDevice,
    MpQspiDevice,
    NandDevice,
    DualQspi,
    QspiSingleBit,
    MpQspiSingleBit,
    SpiSramQuad,
    EnforceMc,
    SpiSramMhz,
    SpiSramCsHigh,
    FlashDevice,
    LegacyName,
    SpiSramFamily,
    DfEnable,
    DfDisable,
    UsbCrystal,
    Security,
};

struct KeyName {
    const char* text;
    Key key;
};

// Two spellings can lead to one key, as with "DualQspi" and "QspiDual", so Apply handles each
// meaning once. A new key needs an enumerator, an entry here and a case in Apply.
constexpr KeyName Keys[] = {
    {"CONFIG", Key::Config},
    {"UserDefines", Key::UserDefines},
    {"DfDevice", Key::DfDevice},
    {"QspiDevice", Key::QspiDevice},
    {"GpQspiDevice", Key::MpQspiDevice},
    {"MpQspiDevice", Key::MpQspiDevice},
    {"NandDevice", Key::NandDevice},
    {"DualQspi", Key::DualQspi},
    {"QspiDual", Key::DualQspi},
    {"QspiSingleBit", Key::QspiSingleBit},
    {"GpQspiSingleBit", Key::MpQspiSingleBit},
    {"MpQspiSingleBit", Key::MpQspiSingleBit},
    {"SpiSramQuad", Key::SpiSramQuad},
    {"EnforceMC", Key::EnforceMc},
    {"SpiSramMhz", Key::SpiSramMhz},
    {"SpiSramCsHigh", Key::SpiSramCsHigh},
    {"FlashDevice", Key::FlashDevice},
    {"LEGACYNAME", Key::LegacyName},
    {"SpiSramFamily", Key::SpiSramFamily},
    {"DfEnable", Key::DfEnable},
    {"DfDisable", Key::DfDisable},
    {"USBCRYSTAL", Key::UsbCrystal},
    {"SECURITY", Key::Security},
};

// Returns a pointer into the constant table, or null for an unknown key. Case does not matter.
const Key* FindKey(std::string_view text) {
    for (const KeyName& entry : Keys)
        if (StrEqualNoCase(entry.text, text))
            return &entry.key;
    return nullptr;
}

} // namespace

// Reads one file into the list. What a line means depends on the section opened before it, which
// board_ and aliases_ remember from line to line. The path and error text are held by reference
// and must outlive the reader.
class BdlReader {
public:
    BdlReader(BoardList& list, const std::string& path, std::string& error) : list_(list), path_(path), error_(error) {}

    // Returns how many boards the file added, including those with rejected lines. Messages are
    // appended to the error text, so one string can collect the errors of several files.
    int Read() {
        TextFileLines file;
        if (!file.Load(path_)) {
            error_ += "Unable to read " + path_ + "\r\n";
            return 0;
        }
        // The lines are views into file, so whatever is kept from them is copied into strings.
        for (std::string_view line : file.Lines())
            ReadLine(WithoutComment(line.substr(0, std::min(line.size(), MaxLineLength))));
        return boardsMade_;
    }

private:
    void ReadLine(std::string_view line) {
        if (line.empty())
            return;
        if (line.front() == '[') {
            OpenSection(line.substr(1));
            return;
        }
        // Only the first equals sign separates, so "UserDefines=SIZE=4" gives the value "SIZE=4".
        // Lines without one, with an empty value or with an unknown key are skipped without an
        // error.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return;
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string_view value = TrimBlanks(line.substr(equals + 1));
        if (value.empty())
            return;
        // In the alias section each key is an alias name, even one spelled like a board key such
        // as FlashDevice.
        if (aliases_)
            DefineAlias(key, value);
        else if (const Key* known = FindKey(key))
            Apply(*known, key, value);
    }

    void OpenSection(std::string_view rest) {
        const size_t close = rest.find(']');
        // Both are reset before the header is examined, so lines after a malformed or special
        // header cannot end up in the previous board.
        aliases_ = false;
        board_ = nullptr;
        if (close == std::string_view::npos)
            return; // an unnamed section: its values are checked, not stored
        const std::string_view name = rest.substr(0, std::min(close, MaxSectionNameLength));
        if (!name.empty() && name.front() == '$') {
            // Any other section starting with '$' makes no board, so its values are checked but
            // not stored.
            aliases_ = StrEqualNoCase(name, "$FLASHDEVICES");
            return;
        }
        auto board = std::make_unique<BoardDefinition>();
        board->name = std::string(name);
        board->filePath = path_;
        const size_t slash = path_.find_last_of("/\\");
        board->fileName = slash == std::string::npos ? path_ : path_.substr(slash + 1);
        // A name that is no profile text leaves the profile at its defaults until CONFIG.
        ParseTargetProfile(board->profile, board->name);
        // Runs before the new board is added, so it cannot match itself. Boards from files read
        // earlier are compared too; both boards stay in the list and both are marked.
        for (const auto& other : list_.boards_) {
            if (StrEqualNoCase(other->name, board->name)) {
                other->duplicateName = true;
                board->duplicateName = true;
            }
        }
        // The pointer is taken before ownership moves to the list. The board lives on the heap, so
        // the pointer stays valid when the list grows.
        board_ = board.get();
        list_.boards_.push_back(std::move(board));
        ++boardsMade_;
    }

    void DefineAlias(std::string_view alias, std::string_view device) {
        // The first definition stands. Repeating it with the same device is accepted silently,
        // while a different device is rejected.
        if (const std::string* known = list_.Alias(alias)) {
            if (!StrEqualNoCase(*known, device))
                Reject(alias, device);
            return;
        }
        list_.aliases_.push_back({std::string(alias), std::string(device)});
    }

    // Outside a board the value is checked against its key's rules but stored nowhere.
    void Apply(Key key, std::string_view keyText, std::string_view value) {
        BoardDefinition scratch;
        BoardDefinition& b = board_ ? *board_ : scratch;
        switch (key) {
        case Key::Config:
            // A true result here means that the text was refused, the opposite of ParsePinList
            // below.
            if (ParseTargetProfile(b.profile, value))
                Reject(keyText, value);
            break;
        case Key::UserDefines:
            AddUserDefines(b, value);
            break;
        case Key::FlashDevice: {
            // Repeated FlashDevice lines add up: "A" and then "B" give "A/B".
            if (!b.flashDevices.empty()) {
                b.flashDevices += "/";
                b.flashDevicesAsWritten += "/";
            }
            // The alias is looked up now, not after reading, so it must be defined before the
            // board line that uses it. The text as written keeps the alias name.
            const std::string* device = list_.Alias(value);
            b.flashDevices += device ? *device : std::string(value);
            b.flashDevicesAsWritten += value;
            break;
        }
        case Key::DfEnable:
        case Key::DfDisable: {
            // A rejected line leaves the pins of an earlier good one in place.
            std::vector<uint16_t> pins;
            if (ParsePinList(pins, value))
                (key == Key::DfEnable ? b.serialEnablePins : b.serialDisablePins) = std::move(pins);
            else
                Reject(keyText, value);
            break;
        }
        case Key::SpiSramMhz:
            // A speed outside 10 to 200 is listed as an error and the earlier value stays.
            if (!ReadInteger(value, 10, 200, b.spiSramMhz))
                Reject(keyText, value, "Invalid SPI RAM Speed:\r\n");
            break;
        case Key::SpiSramCsHigh:
            if (!ReadInteger(value, 0, 35, b.spiSramCsHigh))
                Reject(keyText, value, "Invalid SPI RAM ChHigh:\r\n");
            break;
        case Key::SpiSramFamily:
            b.spiSramFamily = std::string(TrimBlanks(value));
            break;
        case Key::DfDevice:
            // Unlike FlashDevice, a later line replaces an earlier one, and no alias is looked up.
            b.serialDevice = std::string(value);
            break;
        case Key::QspiDevice:
            b.qspiDevice = std::string(value);
            break;
        case Key::MpQspiDevice:
            b.mpQspiDevice = std::string(value);
            break;
        case Key::NandDevice:
            b.nandDevice = std::string(value);
            break;
        case Key::LegacyName:
            b.legacyName = std::string(value);
            break;
        case Key::DualQspi:
            b.dualQspi = ParseBoardYesNo(value);
            break;
        case Key::QspiSingleBit:
            b.qspiSingleBit = ParseBoardYesNo(value);
            break;
        case Key::MpQspiSingleBit:
            b.mpQspiSingleBit = ParseBoardYesNo(value);
            break;
        case Key::SpiSramQuad:
            b.spiSramQuad = ParseBoardYesNo(value);
            break;
        case Key::EnforceMc:
            b.enforceMemoryController = ParseBoardYesNo(value);
            break;
        case Key::UsbCrystal:
            b.usbCrystal = ParseBoardYesNo(value);
            break;
        case Key::Security:
            b.security = ParseBoardYesNo(value);
            break;
        }
    }

    static void AddUserDefines(BoardDefinition& board, std::string_view value) {
        std::vector<std::string> items;
        SplitAtChars(value, ",", items);
        for (const std::string& item : items) {
            std::string define;
            // Blanks inside an item go as well, so "SIZE = 4, , FAST" gives "SIZE=4" and "FAST".
            // Further UserDefines lines append to the same list.
            for (const char c : item)
                if (!IsBlank(c))
                    define += c;
            if (!define.empty())
                board.userDefines.push_back(std::move(define));
        }
    }

    // The file's path heads its first rejected line; a line of a board names the board.
    void Reject(std::string_view key, std::string_view value, const char* reason = nullptr) {
        if (!headed_) {
            error_ += path_ + ":\r\n";
            headed_ = true;
        }
        if (reason)
            error_ += reason;
        // Outside a board the line is still listed, but there is no board to mark.
        if (board_) {
            error_ += "[" + board_->name + "]: ";
            board_->hasErrors = true;
        }
        error_ += std::string(key) + "=" + std::string(value) + "\r\n";
    }

    BoardList& list_;
    const std::string& path_;
    std::string& error_;
    // Not owned: it points at a board in the list, or is null outside a board section.
    BoardDefinition* board_ = nullptr;
    bool aliases_ = false;
    bool headed_ = false;
    int boardsMade_ = 0;
};

// A new reader for each call means that no section or error heading carries over from one file to
// the next. Aliases do carry over, because they are kept in the list.
int BoardList::ReadBdlFile(const std::string& path, std::string& error) {
    return BdlReader(*this, path, error).Read();
}

} // namespace qor

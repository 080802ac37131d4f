// The parallel flash description: one file, one device family.
#include "programmer/TdfDrv.h"

#include "common/TextHelpers.h"
#include "programmer/DriverOption.h"

namespace qor {
namespace {

// Id text of this length or more is refused: nothing real is that long.
constexpr size_t MaxIdSpecLength = 100;
// The id itself comes on top of these, so an id text may hold up to five items.
constexpr size_t MaxParallelIdChecks = 4;
constexpr uint64_t KiloWords = 1024;
// Entries of an Address list count in units of 256 words: an entry of 128 is the boundary at word
// 32768.
constexpr uint64_t ListUnitWords = 256;

// A first digit of 0 is refused, so that text beginning with 0x is not taken for a count and a
// size.
bool IsUniformLayout(std::string_view text) {
    return text.size() >= 2 && text[0] >= '1' && text[0] <= '9' && (text[1] == 'x' || text[1] == 'X');
}

// "8x4,2x64": count x size in KiloWords, from boundary 0.
bool ParseUniform(std::string_view text, std::vector<uint64_t>& boundaries) {
    // Starting from the single boundary 0 leaves one entry more than there are sectors. "8x4,2x64"
    // gives 0, 4096 and so on up to 32768, then 98304 and 163840: eleven boundaries for ten
    // sectors.
    boundaries.assign(1, 0);
    for (const std::string& group : SplitDriverList(text)) {
        const size_t x = group.find_first_of("xX*");
        if (x == std::string::npos)
            return false;
        const std::optional<int64_t> count = ParseDriverOption(group.substr(0, x));
        const std::optional<int64_t> size = ParseDriverOption(group.substr(x + 1));
        // Each group needs at least one sector of at least 4 KiloWords. On failure the boundaries
        // already added stay in the vector, so callers must drop the device.
        if (!count || !size || *count < 1 || *size < 4)
            return false;
        for (int64_t i = 0; i < *count; ++i)
            boundaries.push_back(boundaries.back() + static_cast<uint64_t>(*size) * KiloWords);
    }
    return true;
}

// The first item is the id, the others are checks written either as index:value or as a value
// alone. A lone value takes the index after the previous one, and the first lone value gets index
// 2. "100,14:34,1" gives id 100 with the checks (14, 34) and (15, 1).
bool ParseIdSpec(const std::string& text, TdfIdSpec& spec) {
    if (text.size() >= MaxIdSpecLength)
        return false;
    const std::vector<std::string> items = SplitDriverList(text);
    const std::optional<int64_t> id = ParseDriverOption(items[0]);
    // A negative number is accepted only when it is a CFI word; other ids must be zero or more.
    if (!id || (*id < 0 && !DriverWord::IsCfi(*id)) || items.size() > MaxParallelIdChecks + 1)
        return false;
    spec = {*id, {}};
    uint32_t index = 1;
    for (size_t i = 1; i < items.size(); ++i) {
        const size_t colon = items[i].find(':');
        std::optional<int64_t> value =
            ParseDriverOption(TrimDriverText(items[i].substr(colon == std::string::npos ? 0 : colon + 1)));
        if (colon != std::string::npos) {
            const std::optional<int64_t> at = ParseDriverOption(TrimDriverText(items[i].substr(0, colon)));
            if (!at || *at < 0)
                return false;
            // An explicit index also becomes the base from which later lone values count on.
            index = static_cast<uint32_t>(*at);
        } else {
            ++index;
        }
        if (!value || *value < 0)
            return false;
        spec.checks.emplace_back(index, static_cast<uint32_t>(*value));
    }
    return true;
}

// Fills the TdfDrv section by section. Each step returns false after adding its own message, and
// Run stops at the first one that does, so a failed description reports one error while the fields
// read before it stay filled.
class Reader {
public:
    Reader(const TdfFile& file, TdfDrv& drv, std::string& messages, std::string& warnings)
        : file_(file), drv_(drv), messages_(messages), warnings_(warnings) {}

    bool Run() {
        const TdfSection* manufacturer = file_.Find("Manufacturer");
        if (!manufacturer)
            return Fail("Section [Manufacturer] not found!\r\n");
        // A missing, unreadable or negative Id becomes 0 and does not stop the reading.
        drv_.manufacturerId = Number(manufacturer->Value("Id")).value_or(0);
        std::optional<std::string> names = manufacturer->Value("Names");
        if (!names)
            names = manufacturer->Value("Name");
        SplitAtChars(names.value_or("Parallel"), "|", drv_.manufacturerNames);
        for (std::string& alias : drv_.manufacturerNames)
            alias = std::string(TrimDriverText(alias));
        // The first entry serves as the manufacturer's name, so it must not be blank. "Parallel"
        // is put in front of a blank entry, not in its place.
        if (drv_.manufacturerNames.empty() || drv_.manufacturerNames.front().empty())
            drv_.manufacturerNames.insert(drv_.manufacturerNames.begin(), "Parallel");
        // Device must run before Parts because both append to drv_.devices and the [Device] entry
        // has to come first.
        return Device() && Parts() && Tables() && Status();
    }

private:
    // Returns false so that a caller can report and stop in a single return statement.
    bool Fail(const std::string& message) {
        messages_ += message;
        return false;
    }
    bool ParseError(const std::string& value) { return Fail("Parse Error in " + value + "\r\n"); }
    // Missing, unreadable and negative text all give nothing. Callers that treat a missing key
    // differently from a bad value test the text itself as well.
    static std::optional<uint32_t> Number(const std::optional<std::string>& text) {
        if (!text)
            return std::nullopt;
        const std::optional<int64_t> value = ParseDriverOption(*text);
        if (!value || *value < 0)
            return std::nullopt;
        return static_cast<uint32_t>(*value);
    }

    // MaskCmd is required, while TimeSector, Id and the layout may be absent. The device is
    // appended only after all its keys have passed, so a rejected one never reaches drv_.devices.
    bool Device() {
        const TdfSection* device = file_.Find("Device");
        if (!device)
            return Fail("Section [Device] key not found!\r\n");
        const std::optional<std::string> mask = device->Value("MaskCmd");
        if (!mask)
            return Fail("Error [Device] MaskCmd not found\r\n");
        const std::optional<uint32_t> maskValue = Number(mask);
        if (!maskValue)
            return ParseError(*mask);
        drv_.maskCmd = *maskValue;
        if (const std::optional<std::string> time = device->Value("TimeSector")) {
            const std::optional<uint32_t> value = Number(time);
            if (!value)
                return ParseError(*time);
            drv_.timeSector = *value;
        }
        TdfDevice first;
        first.name = device->Value("Name").value_or("");
        if (const std::optional<std::string> id = device->Value("Id")) {
            if (!ParseIdSpec(*id, first.id))
                return ParseError(*id);
        }
        // The pairs are read only for a device whose id is a CFI word; for any other id the key is
        // ignored without a message.
        if (const std::optional<std::string> match = device->Value("CFI_MATCH");
            match && DriverWord::IsCfi(first.id.id)) {
            size_t start = 0;
            for (const std::string& pair : SplitDriverList(*match)) {
                const size_t colon = pair.find(':');
                const std::optional<uint32_t> index = Number(pair.substr(0, colon));
                const std::optional<uint32_t> value =
                    colon == std::string::npos ? std::nullopt : Number(pair.substr(colon + 1));
                // The message quotes the text from the failing pair to the end: "1:2,x" reports
                // "x".
                if (!index || !value)
                    return Fail("Error parsing: " +
                                std::string(TrimDriverText(std::string_view(*match).substr(start))) + "\r\n");
                drv_.cfiMatch.emplace_back(*index, *value);
                // Moves start past the next comma so that it points at the pair the loop takes
                // next. After the last comma it becomes the text's length, which is still a valid
                // position for substr.
                start = match->find(',', start);
                start = start == std::string::npos ? match->size() : start + 1;
            }
        }
        std::optional<std::string> sectors = device->Value("SectorNumber");
        if (!sectors)
            sectors = device->Value("SectorNb");
        std::optional<uint32_t> sectorCount;
        // The assignment inside the condition is intended: a missing key leaves sectorCount empty
        // and passes, and only a key that is present but unreadable fails.
        if (sectors && !(sectorCount = Number(sectors)))
            return ParseError(*sectors);
        const std::string layout = device->Value("Address").value_or("");
        if (IsUniformLayout(layout)) {
            if (!ParseUniform(layout, first.boundaries))
                return ParseError(layout);
            // For a uniform layout the sector count is optional, but if given it must agree:
            // "8x4,2x64" has eleven boundaries and so needs 10.
            if (sectorCount && *sectorCount + 1 != first.boundaries.size())
                return Fail("Error [Device] SectorNumber and Address don't match\r\n");
        } else if (const std::optional<int64_t> word = ParseDriverOption(layout); word && DriverWord::IsCfi(*word)) {
            // With a CFI word the boundaries stay empty and a given sector count is not compared
            // with anything.
            first.layout = *word;
        } else if (!layout.empty()) {
            if (!device->Value("Size"))
                return Fail("Error [Device] Size not found\r\n");
            for (const std::string& item : SplitDriverList(layout)) {
                const std::optional<uint32_t> start = Number(item);
                if (!start)
                    return ParseError(item);
                // Widened before multiplying, since 16777216 times 256 is already 2^32 and would
                // wrap to 0 in 32 bits.
                first.boundaries.push_back(uint64_t{*start} * ListUnitWords);
            }
            // Here the sector count is required, and the list must also hold the end address: ten
            // sectors take eleven entries.
            if (!sectorCount || *sectorCount + 1 != first.boundaries.size())
                return Fail("Error [Device] SectorNumber and Address don't match\r\n");
        }
        drv_.devices.push_back(std::move(first));
        return true;
    }

    // name[id text] = a uniform layout or a CFI word.
    bool Parts() {
        const TdfSection* parts = file_.Find("PARTS");
        if (!parts)
            return true;
        // Walks the keys themselves instead of asking for values by name, so parts with the same
        // key each add a device.
        for (const TdfKey& key : parts->keys) {
            const size_t open = key.key.find('[');
            const size_t close = key.key.rfind(']');
            TdfDevice device;
            // The test for close before open must come ahead of the substr, whose length would
            // otherwise wrap around. In "Part[100,14:34]" the id text is what lies between the
            // first '[' and the last ']'.
            if (open == std::string::npos || close == std::string::npos || close < open ||
                !ParseIdSpec(key.key.substr(open + 1, close - open - 1), device.id))
                return Fail("Malformatted Part " + key.key + "\r\n");
            device.name = std::string(TrimDriverText(key.key.substr(0, open)));
            // Only these two forms are accepted for a part; a list of sector addresses works in
            // [Device] alone.
            if (IsUniformLayout(key.value)) {
                if (!ParseUniform(key.value, device.boundaries))
                    return Fail("Malformatted Part " + key.key + "\r\n");
            } else if (const std::optional<int64_t> word = ParseDriverOption(key.value);
                       word && DriverWord::IsCfi(*word)) {
                device.layout = *word;
            } else {
                return Fail("Malformatted Part " + key.key + "\r\n");
            }
            drv_.devices.push_back(std::move(device));
        }
        return true;
    }

    // The result tells only whether an error occurred. A missing section is no error: it returns
    // true with present set to false, and the caller decides whether the table is needed.
    bool Table(const char* name, std::vector<TdfCommand>& table, bool& present) {
        const TdfSection* section = file_.Find(name);
        present = section != nullptr;
        if (!section)
            return true;
        const std::string title = std::string("Section [") + name + "]";
        const std::optional<std::string> address = section->Value("Address");
        if (!address)
            return Fail(title + " key Address not found\r\n");
        const std::optional<std::string> data = section->Value("Data");
        if (!data)
            return Fail(title + " key Data not found\r\n");
        const std::vector<std::string> addresses = SplitDriverList(*address), values = SplitDriverList(*data);
        if (addresses.size() != values.size())
            return Fail(title + " Address and Data lengths do not match\r\n");
        for (size_t i = 0; i < addresses.size(); ++i) {
            // Addresses and data are paired by position. ParseDriverOption is called directly
            // because Number would refuse negative values, which a command may hold.
            const std::optional<int64_t> a = ParseDriverOption(addresses[i]), d = ParseDriverOption(values[i]);
            if (!a)
                return ParseError(addresses[i]);
            if (!d)
                return ParseError(values[i]);
            table.push_back({*a, *d});
        }
        return true;
    }

    bool Tables() {
        bool present = false;
        // Checked beforehand because Table accepts a missing section.
        if (!file_.Find("SectorErase"))
            return Fail("Section [SectorErase] not found!\r\n");
        if (!Table("SectorErase", drv_.sectorErase, present) || !Table("ReadArray", drv_.readArray, present) ||
            !Table("UnlockSector", drv_.unlockSector, present) || !Table("ClearStatus", drv_.clearStatus, present) ||
            !Table("WordWrite", drv_.wordWrite, drv_.hasWordWrite) ||
            !Table("PageWrite", drv_.pageWrite, drv_.hasPageWrite))
            return false;
        // Equal flags mean that both sections are there or neither is; exactly one must be
        // present.
        if (drv_.hasWordWrite == drv_.hasPageWrite)
            return Fail("[WordWrite] or [PageWrite] required!\r\n");
        return true;
    }

    bool Status() {
        const TdfSection* status = file_.Find("Status");
        const std::optional<int64_t> type =
            status ? ParseDriverOption(status->Value("Type").value_or("")) : std::nullopt;
        // A missing section, a missing Type and an unreadable one all end here, so status can be
        // dereferenced below.
        if (!type || (*type != 0 && *type != 1))
            return Fail("Error [Status] type undefined\r\n");
        drv_.statusType = static_cast<uint32_t>(*type);
        std::optional<std::string> error = status->Value("Error");
        if (!error)
            error = status->Value("ErrorBit");
        const std::optional<uint32_t> mask = Number(error);
        // A missing key may fall back to a default, but one that is present and unreadable is an
        // error.
        if (error && !mask)
            return ParseError(*error);
        if (!mask && drv_.statusType == 0)
            warnings_ += "Warning [Status] type = POLLING, ErrorBit undefined, assuming 0x28\r\n";
        // The default 0x28 sets bits 3 and 5 for type 0; type 1 gets an empty mask and no warning.
        drv_.errorMask = mask.value_or(drv_.statusType == 0 ? 0x28 : 0);
        return true;
    }

    const TdfFile& file_;
    TdfDrv& drv_;
    std::string& messages_;
    std::string& warnings_;
};

} // namespace

bool ParseParallelFlashDescription(const TdfFile& file, TdfDrv& drv, std::string& messages, std::string& warnings) {
    // Clears what an earlier description left, since the reader appends to the vectors.
    drv = {};
    return Reader(file, drv, messages, warnings).Run();
}

} // namespace qor

// Comparing the linked areas with the chip's memories. Starts, sizes and limits are signed
// 32-bit numbers as the map and the profile give them; ends are worked out in 64 bits so that
// no sum overflows.
#include "buildsys/MemoryUsage.h"

#include "buildsys/BuildDefines.h"
#include "buildsys/BuildLog.h"
#include "buildsys/MapFileReader.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "platform/Prompt.h"

#include <array>
#include <optional>

namespace qor {
namespace {

// Where the fast RAM of Cxxx chips lies in the data address space, as page 0x8E8.
constexpr int64_t FastRamBase = 0x8E80000;
constexpr uint32_t FastRamPage = 0x8E8;
constexpr uint32_t MainRamPage = 0x8E1;
constexpr int64_t IramEnd = 0x100;
// An internal RAM area ending here leaves too little room for the stack above it.
constexpr int64_t IramStackReserve = 0xE0;
constexpr int64_t IramHighStackReserve = 32;
constexpr int32_t DefaultStackSize = 100;

enum class LimitRule { None, Code, Data, InternalRam, FastRam };

constexpr std::array<LimitRule, MapAreaCount> Rules{
    LimitRule::None,        // fixd
    LimitRule::Code,        // text
    LimitRule::None,        // const
    LimitRule::Code,        // idata
    LimitRule::Code,        // txth
    LimitRule::Code,        // cnsth
    LimitRule::Code,        // cnstu
    LimitRule::Data,        // data
    LimitRule::Data,        // bss
    LimitRule::InternalRam, // fixi
    LimitRule::InternalRam, // iram
    LimitRule::InternalRam, // iramh
    LimitRule::Data,        // stack
    LimitRule::FastRam,     // fram
};

struct Window {
    int64_t low;
    int64_t limit;
};

struct Area {
    int32_t start = 0;
    int32_t size = 0;

    int64_t End() const { return int64_t{start} + size; }
};

uint32_t PageOf(int64_t address) {
    return static_cast<uint32_t>(address) >> 16;
}

const char* Segment(size_t area) {
    return MapAreaKinds()[area].segmentName;
}

// Defined without a value, or with a leading decimal number other than 0 (as atoi reads it).
bool AcceptsCodeOverflow(const BuildDefines& defines) {
    const std::string* value = defines.Find(AcceptCodeOverflowSymbol);
    if (!value)
        return false;
    if (value->empty())
        return true;
    size_t i = value->find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    if ((*value)[i] == '+' || (*value)[i] == '-')
        ++i;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i)
        if ((*value)[i] != '0')
            return true;
    return false;
}

class MemoryCheck {
public:
    MemoryCheck(const MapFileReader& map, const MemoryUsageRequest& request, const BuildDefines& defines, BuildLog& log)
        : map_(map), request_(request), chip_(request.chip), log_(log), acceptOverflow_(AcceptsCodeOverflow(defines)),
          page_(static_cast<uint32_t>(request.xdataStart) >> 16) {}

    bool Run(int32_t& xdataEnd) {
        TakeAreas();
        xdataEnd = static_cast<int32_t>(At(MapArea::Bss).End());
        PlaceDefaultStack();
        CheckInternalRam();
        const std::optional<Window> dataWindow = DataWindow();
        for (size_t i = 0; i < MapAreaCount; ++i)
            CheckArea(i, dataWindow);
        if (internalOverflow_) {
            Write("!W Overflow on internal memory detected!");
            Write("!W Please check your project settings");
            Write("!W - increase CODE size on \"Chip-Features\" tab");
            Write("!W - consider enabling CACHE mode on \"General\" tab");
        }
        return ok_;
    }

private:
    Area& At(MapArea area) { return areas_[MapAreaIndex(area)]; }

    void Write(const std::string& line) {
        if (line.starts_with("!E"))
            ok_ = false;
        log_.AppendBuildLine(line);
    }

    // Instance 0 of every area; data areas lie in the configured XDATA page, the fast RAM in
    // its own.
    void TakeAreas() {
        for (const MapAreaKind& kind : MapAreaKinds()) {
            const MapRange& range = map_.Instance(kind.area, 0).range;
            Area& area = At(kind.area);
            area = {range.start, range.size};
            if (kind.memoryClass == MapMemoryClass::Xdata)
                area.start = static_cast<int32_t>(static_cast<uint32_t>(area.start) | page_ << 16);
            else if (kind.memoryClass == MapMemoryClass::FastRam)
                area.start = static_cast<int32_t>(static_cast<uint32_t>(area.start) + FastRamBase);
        }
    }

    // A stack still at address 0 once placed in its page is one the map did not give: take the
    // usual 100 words at the stack start the link defined, or below the configured top.
    void PlaceDefaultStack() {
        Area& stack = At(MapArea::Stack);
        if (stack.start != 0)
            return;
        stack.start = map_.XdataStackStart() != 0
                          ? static_cast<int32_t>(map_.XdataStackStart())
                          : static_cast<int32_t>(static_cast<uint32_t>(request_.stackTop) - DefaultStackSize);
        stack.size = DefaultStackSize;
    }

    void CheckLowInternalRam(MapArea which) {
        const Area& area = At(which);
        if (area.size == 0)
            return;
        const std::string segment = Segment(MapAreaIndex(which));
        if (area.End() > IramEnd)
            Write("!E IRAM overflow (segment " + segment + ")");
        else if (!chip_.IsCxxx() && area.End() >= IramStackReserve)
            Write("!W IRAM stack size is low (check map for segment " + segment + ")");
    }

    void CheckInternalRam() {
        CheckLowInternalRam(MapArea::Iram);
        const Area& high = At(MapArea::Iramh);
        if (high.size != 0) {
            if (high.End() > chip_.iramHighEnd)
                Write("!E IRAM overflow (segment IDATAHIGH)");
            else if (chip_.IsCxxx() && high.End() > int64_t{chip_.iramHighEnd} - IramHighStackReserve)
                Write("!W IRAM stack size is low (check map for segment IDATAHIGH)");
        }
        CheckLowInternalRam(MapArea::Fixi);
        const Area& iram = At(MapArea::Iram);
        const Area& fixi = At(MapArea::Fixi);
        if (iram.size != 0 && fixi.size != 0 && fixi.start < iram.End() && fixi.End() > iram.start)
            Write("!E Overlap between segments IDATA and FIXIDATA");
    }

    // Where the data areas must lie: the chip's own XDATA when the configuration uses its page,
    // the code RAM when data shares page 0, the fast RAM when the configuration puts XDATA there
    // on a Cxxx chip. Any other page is not limit-checked.
    std::optional<Window> DataWindow() const {
        std::optional<Window> window;
        if ((static_cast<uint32_t>(request_.xdataStart) & 0xFFFF0000u) == chip_.xdataStart) {
            const int64_t low = chip_.xdataStart;
            window = Window{low, low + chip_.internalRamSize};
        }
        if (page_ == 0)
            window = Window{window ? window->low : 0, chip_.codeSpaceSize};
        if (chip_.IsCxxx() && page_ == FastRamPage)
            window = Window{FastRamBase, FastRamBase + chip_.fastRamSize};
        return window;
    }

    std::optional<Window> WindowOf(size_t i, const std::optional<Window>& dataWindow) const {
        switch (Rules[i]) {
        case LimitRule::Code:
            if (chip_.codeMapping == CodeMappingIntram)
                return Window{0, chip_.codeSpaceSize};
            return std::nullopt;
        case LimitRule::Data:
            return dataWindow;
        default:
            return std::nullopt;
        }
    }

    // "INTRAM" on most chips; on Cxxx the memory the window's page names, and a note that the
    // project's memory settings deserve a look.
    std::string MemoryName(int64_t low) {
        if (!chip_.IsCxxx())
            return "INTRAM";
        internalOverflow_ = true;
        switch (PageOf(low)) {
        case MainRamPage:
            return "MAINRAM";
        case 0:
            return "CODERAM";
        case FastRamPage:
            return "FASTRAM";
        default:
            return HexString8(static_cast<uint32_t>(low));
        }
    }

    void CheckArea(size_t i, const std::optional<Window>& dataWindow) {
        if (Rules[i] == LimitRule::InternalRam)
            return;
        const Area& area = areas_[i];
        if (area.size == -1)
            return;
        const int64_t end = area.End();
        const std::string segment = Segment(i);
        if (Rules[i] == LimitRule::FastRam) {
            if (area.size > 0 && end > FastRamBase + chip_.fastRamSize)
                Write("!E FASTRAM overflow for " + segment);
            return;
        }
        if (const std::optional<Window> window = WindowOf(i, dataWindow);
            window && (end > window->limit || area.start < window->low)) {
            const std::string memory = MemoryName(window->low);
            Write((acceptOverflow_ ? "!W " : "!E ") + memory + " overflow for " + segment);
            return;
        }
        if (MapAreaKinds()[i].memoryClass == MapMemoryClass::Code) {
            if (end >= (chip_.IsCxxx() ? 0x80000 : 0x10000)) {
                Write("!E page 0 overflow for " + segment);
                return;
            }
        } else if (PageOf(end) != page_) {
            // The end address must still lie in the data page: the link's end symbols are 16-bit
            // offsets in that page, so an area that fills its page up to the last word is too
            // long as well.
            Write(i == MapAreaIndex(MapArea::Stack) ? "!W Stack is not in data page"
                                                    : "!E data page overflow for " + segment);
            return;
        }
        CheckOverlaps(i);
    }

    void CheckOverlaps(size_t i) {
        const Area& area = areas_[i];
        for (size_t j = i + 1; j < MapAreaCount; ++j) {
            if (Rules[j] == LimitRule::InternalRam || Rules[j] == LimitRule::FastRam)
                continue;
            const Area& other = areas_[j];
            if (other.size <= 0 || !(other.start < area.End() && area.start < other.End()))
                continue;
            if (j == MapAreaIndex(MapArea::Stack))
                Write(area.End() > request_.stackTop ? "!W Memory overflow from " + std::string(Segment(i))
                                                     : std::string("!W RAM stack size is low"));
            else
                Write("!E Overlap between segments " + std::string(Segment(i)) + " and " + Segment(j));
        }
    }

    const MapFileReader& map_;
    const MemoryUsageRequest& request_;
    const ChipMemoryFacts& chip_;
    BuildLog& log_;
    const bool acceptOverflow_;
    const uint32_t page_; // P: the configured XDATA page
    std::array<Area, MapAreaCount> areas_{};
    bool internalOverflow_ = false;
    bool ok_ = true;
};

} // namespace

bool CheckMapMemoryUsage(const MapFileReader& map, const MemoryUsageRequest& request, const BuildDefines& defines,
                         BuildLog& log, int32_t& xdataEnd) {
    return MemoryCheck(map, request, defines, log).Run(xdataEnd);
}

bool CheckMemoryUsage(const MemoryUsageRequest& request, const BuildDefines& defines, BuildLog& log, PromptIf& prompt,
                      int32_t& xdataEnd) {
    MapFileReader map;
    std::string error;
    if (!map.Read(ReplaceFileExtension(request.outputImagePath, "mp"), &error)) {
        prompt.MessageBox("Error processing Mapfile:\n" + error, "Qorlan", PromptButtons::Ok, PromptIcon::None);
        return false;
    }
    return CheckMapMemoryUsage(map, request, defines, log, xdataEnd);
}

} // namespace qor

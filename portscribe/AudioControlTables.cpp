// The audio control tables of the descriptor table: per entity its control map (which controls
// each channel of a feature unit has, which rates a clock serves), the one table of control
// limits all feature units share, and the control table that indexes the maps by entity id.
// The firmware answers the audio class requests from these tables alone.
#include "portscribe/Audio20Descriptors.h"
#include "portscribe/AudioControlEntities.h"

#include <algorithm>

namespace qor::portscribe {
namespace {

// Limits of one feature control. Volume, in steps of 1/256 dB, runs from -10240 to 1536, or -40 to
// +6 dB, with a resolution of 64, or 0.25 dB.
struct FeatureLimits {
    uint32_t byteLength;
    int16_t minimum;
    int16_t maximum;
    uint32_t resolution;
    const char* comment;
};

// One row per feature control selector 0 to 15.
constexpr FeatureLimits FeatureConfiguration[16] = {
    {0, 0, 0, 0, "AFU_CONTROL_UNDEFINED=0x00:        Not specified"},
    {1, 0, 1, 1, "AFU_MUTE_CONTROL=0x01:             On or Off"},
    {2, -10240, 1536, 64, "AFU_VOLUME_CONTROL=0x02:           -127..+127 dB, 1/256dB Steps"},
    {1, -48, 48, 1, "AFU_BASS_CONTROL=0x03:             -32..+31 dB, 1/4dB Steps"},
    {1, -48, 48, 1, "AFU_MID_CONTROL=0x04:              -32..+31 dB, 1/4dB Steps"},
    {1, -48, 48, 1, "AFU_TREBLE_CONTROL=0x05:           -32..+31 dB, 1/4dB Steps"},
    {0, -48, 48, 1, "AFU_GRAPHEQ_CONTROL=0x06:          -32..+31 dB, 1/4dB Steps [NOT SUPPORTED]"},
    {1, 0, 1, 1, "AFU_AGC_CONTROL=0x07:              On or Off"},
    {2, 0, 0, 64, "AFU_DELAY_CONTROL=0x08:            0..1023mSec, 1/64 mSec Increments"},
    {1, 0, 1, 1, "AFU_BASSBOOST_CONTROL=0x09:        On or Off"},
    {1, 0, 1, 1, "AFU_LOUDNESS_CONTROL=0x0A:         On or Off"},
    {2, -10240, 1536, 64, "AFU20_INPUT_GAIN_CONTROL=0x0B:     -127..+127 dB, 1/256dB Steps"},
    {2, -10240, 1536, 64, "AFU20_INPUT_GAIN_PAD_CONTROL=0x0C: -127..+127 dB, 1/256dB Steps"},
    {1, 0, 1, 1, "AFU20_PHASE_INVERTER_CONTROL=0x0D: On or Off"},
    {1, 0, 0, 0, "AFU20_UNDERFLOW_CONTROL=0x0E:      Only GET & AutoClear"},
    {1, 0, 0, 0, "AFU20_OVERFLOW_CONTROL=0x0F:       Only GET & AutoClear"},
};

// The table's offset.
uint32_t WriteFeatureConfiguration(TextBuffer& text, uint32_t& words) {
    text.Print("\n;\n; Feature-Configuration\n; ByteLen, MinVal, MaxVal, Res\n;\n");
    // Taken before the count word, which is part of the table. The count and sixteen rows of four
    // words add 65 to words.
    const uint32_t offset = words;
    text.Print("\tdw\t%2u\t; Number of Entries in this Table\n", 16u);
    ++words;
    for (const FeatureLimits& row : FeatureConfiguration) {
        text.Print("\tdw\t%2u,%6d,%6d,%4u\t; %s\n", row.byteLength, row.minimum, row.maximum, row.resolution,
                   row.comment);
        words += 4;
    }
    return offset;
}

void WriteMapTitle(TextBuffer& text, const char* typeName) {
    text.Print("\n;\n; Allocation-Map for %s\n;\n", typeName);
}

} // namespace

bool DESCACENTITY::WriteControlMap(TextBuffer&, uint32_t&, ControlTableRow&) const {
    return false;
}

// Writes a count, the master bitmap and one bitmap a channel. The printed count leaves out its own
// word: two channels print 3 and advance words by 4. That advance must match the dw values
// printed, since the offsets of whatever follows are taken from words.
bool DESCFEATUREUNIT::WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const {
    const uint32_t channels = std::min<uint32_t>(ChannelCount(), DESCAC20FEATUREUNIT::MaxChannels);
    WriteMapTitle(text, TypeName());
    row.acType = Subtype();
    row.offCtl = words;
    row.flags = IsOutputSide() ? 1 : 0;
    text.Print("\tdw\t%u\t; Number of Words in this Table\n", channels + 1);
    // The leading 0 keeps an assembler from reading a hex value that starts with a letter as a
    // name.
    text.Print("\tdw\t0%04xh\t; Master Channel\n", ControlBitmap(0));
    for (uint32_t channel = 1; channel <= channels; ++channel)
        text.Print("\tdw\t0%04xh\t; Channel %u\n", ControlBitmap(channel), channel);
    words += channels + 2;

    DescriptorSet& set = Config().Set();
    // 0 means not written yet. It can't be a real offset, because the map above has already moved
    // words on by at least 2. The first feature unit writes the limits right after its map, and
    // later ones reuse the offset kept in the set.
    if (set.SharedTable(AudioFeatureUnit) == 0)
        set.SetSharedTable(AudioFeatureUnit, static_cast<uint16_t>(WriteFeatureConfiguration(text, words)));
    row.offMinMaxInfo = set.SharedTable(AudioFeatureUnit);
    return true;
}

bool DESCAS20CLOCKSOURCE::WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const {
    WriteMapTitle(text, TypeName());
    row.acType = Subtype();
    row.offCtl = words;
    text.Print("\tdw\t%u\t; Number of Samplerates (16 Bit, divided by 4!)\n", static_cast<uint32_t>(rates_.size()));
    // Dividing by 4 makes the rates fit 16 bits: 192000 becomes 48000 (0bb80h), and 262143 is the
    // highest rate that fits.
    for (uint32_t rate : rates_)
        text.Print("\tdw\t0%04xh\t; %u\n", rate / 4, rate);
    words += static_cast<uint32_t>(rates_.size()) + 1;
    return true;
}

bool DESCAS20CLOCKSELECTOR::WriteControlMap(TextBuffer& text, uint32_t& words, ControlTableRow& row) const {
    WriteMapTitle(text, TypeName());
    row.acType = Subtype();
    row.offCtl = words;
    const uint32_t pins = Byte(4);
    text.Print("\tdw\t%u\t; Number of Samplerates (16 Bit, divided by 4!)\n", pins);
    for (uint32_t pin = 0; pin < pins; ++pin) {
        // Each pin gets the first rate of the connected source, or 0 when there is no source or it
        // has no rates.
        const uint32_t rate = source_ != nullptr && !source_->Rates().empty() ? source_->Rates().front() : 0;
        text.Print("\tdw\t0%04xh\t; %u\n", rate / 4, rate);
    }
    words += pins + 1;
    return true;
}

// Writes the entity maps first, because the index table needs their offsets, and returns the
// offset of the index. Row 0 is a dummy so that an entity id selects its row directly: the row of
// id n starts at offset + 1 + 4 * n. Six entities give a count of 7 and 29 words.
uint32_t DESCCONFIG::WriteControlTables(TextBuffer& text, uint32_t& words) const {
    std::vector<ControlTableRow> rows(entities_.size());
    std::vector<bool> mapped(entities_.size());
    for (size_t i = 0; i < entities_.size(); ++i)
        mapped[i] = entities_[i]->WriteControlMap(text, words, rows[i]);

    text.Print("\n; Control-Tables for %d Units/Terminals\n", static_cast<int>(entities_.size()));
    text.Print(";\t\tAcType, OffCtl, Flags, OffMinMaxInfo\n");
    const uint32_t offset = words;
    text.Print("\tdw\t%u\t; Number of Entries in this table\n", static_cast<uint32_t>(entities_.size() + 1));
    text.Print("\tdw\t 0,   0,   0,   0\t; Dummy Index 0\n");
    words += 1 + 4;
    for (size_t i = 0; i < entities_.size(); ++i) {
        const DESCACENTITY& entity = *entities_[i];
        const int row = static_cast<int>(i + 1);
        // Ids have to run from 1 in list order for that lookup to hold. A mismatch is reported in
        // the generated text itself, and the row is still written.
        if (entity.EntityId() != row)
            text.Print("ERROR AT INDEX %d IS %d\n", row, entity.EntityId());
        // An entity without a map still takes a zero row, or later ids would select the wrong one.
        if (mapped[i])
            text.Print("\tdw\t%2u,%5u,%5u,%5u\t; %s%d\n", rows[i].acType, rows[i].offCtl, rows[i].flags,
                       rows[i].offMinMaxInfo, entity.TypeName(), entity.EntityId());
        else
            text.Print("\tdw\t 0,    0,    0,    0\t; %s%d\n", entity.TypeName(), entity.EntityId());
        words += 4;
    }
    return offset;
}

} // namespace qor::portscribe

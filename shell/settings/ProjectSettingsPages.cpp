// The tab strip holds seven tabs at most: pages 1 to 3 share the one "Chip-Features" tab.
#include "shell/settings/ProjectSettingsPages.h"

#include "common/ChipClasses.h"

namespace qor::settings {

namespace {

// Translates between tab positions and page numbers, so that pages keep fixed numbers while the
// tabs shift with the chip tab. Templates is in page order, and PageOfTab and TabOfPage must stay
// each other's inverse.
constexpr std::array<uint32_t, 9> Templates{206, 207, 208, 209, 212, 213, 211, 214, 210};
constexpr std::array<const char*, 7> TabsWithChip{"General", "Chip-Features", "C", "Asm", "Link", "Output", "Advanced"};
constexpr std::array<const char*, 6> TabsWithoutChip{"General", "C", "Asm", "Link", "Output", "Advanced"};

} // namespace

std::span<const uint32_t> PageTemplates() {
    return Templates;
}

std::span<const char* const> TabTexts(bool chipTab) {
    if (chipTab)
        return TabsWithChip;
    return TabsWithoutChip;
}

int PageOfTab(int tab, bool chipTab, int32_t familyCode) {
    if (tab <= 0)
        return GeneralPage;
    // Here tab 1 is C, page 4; with the chip tab in front, C is tab 2, hence the smaller offset
    // below.
    if (!chipTab)
        return tab + 3;
    if (tab >= 2)
        return tab + 2;
    if (familyCode == FamilyCodeA43x)
        return A43xPage;
    // Any other family ends up at the B7x0 page, so HasChipPage has to decide beforehand whether
    // the tab is there.
    return familyCode == FamilyCodeCxxx ? CxxxPage : B7x0Page;
}

int TabOfPage(int page, bool chipTab) {
    if (page == GeneralPage)
        return 0;
    if (page >= B7x0Page && page <= CxxxPage)
        return chipTab ? 1 : -1;
    return chipTab ? page - 2 : page - 3;
}

bool HasChipPage(int32_t familyCode) {
    return familyCode == FamilyCodeA43x || familyCode == FamilyCodeB7x0 || familyCode == FamilyCodeCxxx;
}

} // namespace qor::settings

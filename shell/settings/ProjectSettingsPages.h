// The Project Settings dialog's fixed tables: its pages with their tab texts and templates, how
// tabs and pages map onto each other as the "Chip-Features" tab comes and goes, and the ids of
// the controls its rules name.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace qor {

struct SettingsPage {
    const char* tab;
    uint32_t templateId;
};

namespace settings {

inline constexpr uint32_t FrameTemplate = 201;

// The page index is used everywhere: 0 General, 1 to 3 the chip pages of B7x0, A43x and Cxxx,
// 4 C, 5 Asm, 6 Link, 7 Output, 8 Advanced.
inline constexpr std::array<SettingsPage, 9> Pages{{{"General", 206},
                                                    {"Chip-Features", 207},
                                                    {"Chip-Features", 208},
                                                    {"Chip-Features", 209},
                                                    {"C", 212},
                                                    {"Asm", 213},
                                                    {"Link", 211},
                                                    {"Output", 214},
                                                    {"Advanced", 210}}};
inline constexpr int GeneralPage = 0, B7x0Page = 1, A43xPage = 2, CxxxPage = 3, CPage = 4, AsmPage = 5, LinkPage = 6,
                     OutputPage = 7, AdvancedPage = 8;

// The template ids of the pages in page order.
std::span<const uint32_t> PageTemplates();
// The tab texts with or without the chip tab.
std::span<const char* const> TabTexts(bool chipTab);
// The page a tab stands for; the chip tab's page follows the chip family.
int PageOfTab(int tab, bool chipTab, int32_t familyCode);
// The tab that shows a page; -1 when none does (a chip page without the chip tab).
int TabOfPage(int page, bool chipTab);
// Families with a chip page: A43x, B7x0 and Cxxx.
bool HasChipPage(int32_t familyCode);

// Frame.
inline constexpr uint32_t IdOk = 1, IdCancel = 2, IdNew = 1312, IdDelete = 1313, IdConfigList = 1315,
                          IdDestination = 1316, IdDestinationBrowse = 1317, IdApply = 1325, IdTabs = 1371,
                          IdPlaceholder = 1462;
// General page.
inline constexpr uint32_t IdProfileText = 2202, IdIncludeFolders = 2203, IdLibraryFolders = 2204,
                          IdUserDefinitions = 2205, IdLibraryFolderBrowse = 2206, IdIncludeFolderBrowse = 2207,
                          IdChip = 2210, IdCodeMapping = 2211, IdSetDefaults = 2212, IdChipLabel = 2213,
                          IdCodeMappingLabel = 2214, IdGeneralLibraryMode = 2215, IdBoard = 2216, IdBoardLabel = 2217,
                          IdBoardDefinitions = 2219, IdDebugTrace = 2220;
// C and Asm pages.
inline constexpr uint32_t IdOptimDebug = 2401, IdShowOriginalCode = 2408, IdDisableCWarnings = 2409,
                          IdCLibraryMode = 2410;
inline constexpr std::array<uint32_t, 5> COptimizerRadios{2402, 2403, 2404, 2405, 2407};
inline constexpr std::array<uint32_t, 4> AsmWarningRadios{2302, 2303, 2304, 2305};
// Link page.
inline constexpr uint32_t IdCodePage = 2602, IdCode = 2603, IdXdataPage = 2604, IdXdata = 2605, IdStackTop = 2606,
                          IdStackSize = 2607, IdIntramSize = 2608, IdLibraries = 2609, IdXdataAfterCode = 2611,
                          IdIdataAuto = 2613, IdCodeHighAuto = 2614, IdIdata = 2615, IdCodeHigh = 2616,
                          IdCodeHighPage = 2617, IdStackBySize = 2618, IdLinkSetDefaults = 2619,
                          IdCodeUseDefault = 2620, IdLinkLibraryMode = 1399, IdLibraryBrowse = 2610;
inline constexpr std::array<uint32_t, 2> StackRadios{2612, 2618};
// Output page.
inline constexpr uint32_t IdHexFile = 1001, IdSplitAddress = 2106, IdSplitLabel = 2107, IdSignature = 2111,
                          IdVersion = 2112, IdFill = 2115, IdOutputStatus = 2116, IdOutputLibraryMode = 2125,
                          IdDfuVendor = 2126, IdDfuProduct = 2127, IdDfuId = 2128, IdDfuLoadAddress = 2129,
                          IdOutputSetDefaults = 2117;
inline constexpr std::array<uint32_t, 5> OutputModeRadios{2101, 2102, 2103, 2104, 2105};
// Advanced page.
inline constexpr uint32_t IdEmbedImage = 2501, IdImageFile = 2503, IdLibraryModeBox = 2504, IdLibraryFile = 2505,
                          IdLibraryVersion = 2506, IdFixedBootloader = 2507, IdBootloaderSize = 2508,
                          IdImageBrowse = 2509, IdImageKind = 2510, IdProtectedStart = 2511, IdLegacyLibrary = 1535;
// The bootloader and image controls, shown only for B7x0 chips.
inline constexpr std::array<uint32_t, 11> BootloaderControls{2507, 1565, 2511, 1564, 2508, 1566,
                                                             2501, 1567, 2503, 1568, 2509};
// Chip pages.
inline constexpr uint32_t IdCs0Type = 2710, IdCs1Type = 2711, IdXcsDecode = 2712, IdCs0Time = 2715, IdCs1Time = 2716;
inline constexpr uint32_t IdPllFast = 2701, IdWatchdog = 2702, IdUsbXtal = 2703, IdSecurity = 2704,
                          IdWatchdogMax = 2705, IdWatchdogMin = 2706, IdB7x0LibraryMode = 2714,
                          IdA43xLibraryMode = 2804, IdCxxxLibraryMode = 2901, IdAesKey = 2920, IdAesKeyDisplay = 2921,
                          IdMakeEfu = 1562, IdRandomizeKey = 1563;
// The Cxxx page's memory settings.
inline constexpr uint32_t IdCxxxSetDefaults = 2902, IdMemoryConfiguration = 2903, IdPageOrder = 2904, IdSizeA = 2905,
                          IdSizeB = 2906, IdWaitA1 = 2907, IdWaitA2 = 2908, IdWaitB1 = 2909, IdWaitB2 = 2910,
                          IdXioA = 2912, IdXioB = 2913, IdRamSplit = 2922, IdWyxReserved = 2923, IdSdramConfig = 2924,
                          IdMemoryClock = 2925, IdOscillator = 2926, IdHostPorts = 2927, IdBootSource = 2928,
                          IdBusClass = 2929, IdExternalSync = 2930, IdNoSdrInit = 2931;
inline constexpr std::array<uint32_t, 3> DebugOptionRadios{2801, 2802, 2803};

} // namespace settings
} // namespace qor

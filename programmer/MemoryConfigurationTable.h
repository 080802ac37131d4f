// The memory configurations a Cxxx chip can be set up for, by chip id: which memory kinds sit on
// ports A and B under each memory-controller configuration number, and whether port B's memory
// is on chip select 1. Memory detection tries every row that matches what the chip reports.
#pragma once
#include <cstdint>
#include <span>

namespace qor {

struct MemoryConfigurationRow {
    int32_t chipId;
    int memoryController;
    int kindA;
    int kindB;
    bool portBCs1;
};

// By chip id (0xC210, 0xC220, 0xC221, 0xC222, 0xC231, 0xC242), then by configuration number.
std::span<const MemoryConfigurationRow> CxxxMemoryConfigurations();

} // namespace qor

// The main frame's three text histories, kept for the whole run, saved in the project file as
// sections named after each list and emptied when a project is loaded.
#pragma once
#include "platform/LruList.h"

namespace qor {

struct TextHistories {
    // Quick-watch expressions of the memory view; the first two numbers are its display choices.
    LruList quickWatch{"LRU-QUICKWATCH", 2};
    // Search texts of the find and replace dialogs and of Find in Files.
    LruList find{"LRU-FIND", 0};
    LruList replace{"LRU-REPLACE", 0};

    void ClearAll() {
        quickWatch.Clear();
        find.Clear();
        replace.Clear();
    }
};

} // namespace qor

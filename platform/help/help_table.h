// A help table read once, from the program's resources or from memory:
// for each window id its extended-help panel and the panels of its items.
#pragma once

#include <optional>
#include <vector>

#include "pmhelp.h"

namespace platform::help {

struct HelpTable {
    struct Item {
        USHORT id;
        USHORT panel;
    };
    struct Entry {
        USHORT window = 0;
        USHORT extended_panel = 0;
        std::vector<Item> items;

        // 0 when the item is not listed.
        USHORT panel_of(USHORT item) const {
            for (const Item& i : items)
                if (i.id == item) return i.panel;
            return 0;
        }
    };
    std::vector<Entry> entries;

    const Entry* find(USHORT window) const {
        for (const Entry& e : entries)
            if (e.window == window) return &e;
        return nullptr;
    }
};

// No table is an empty one. Nothing when the table, or a subtable it names,
// is missing or is not a whole number of items.
std::optional<HelpTable> load_help_table(PHELPTABLE table, HMODULE module);

}  // namespace platform::help

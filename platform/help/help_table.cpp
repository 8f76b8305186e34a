/*
 * Turns a program's help table into a HelpTable of windows, their extended panels and their item
 * panels. load_help_table picks the source: a null pointer gives an empty table, one that carries
 * a resource id is read from the module, and any other is walked in memory. Both readers copy the
 * ids out, and a part they cannot read refuses the whole table with nullopt.
 */
#include "help/help_table.h"

#include <cstring>

#include "core/resources.h"

namespace platform::help {

namespace {

// A table in memory ends at its first empty entry; this many is past any
// real one and stops a table that was never ended.
constexpr size_t most_entries = 4096;

template <typename T>
std::optional<std::vector<T>> resource_rows(HMODULE module, ULONG type, ULONG id) {
    const core::Resource* r = core::find_resource(module, type, id);
    // The size must be a whole number of rows; an empty resource passes and gives none.
    if (!r || r->size % sizeof(T)) return std::nullopt;
    std::vector<T> rows(r->size / sizeof(T));
    if (!rows.empty()) std::memcpy(rows.data(), r->data, r->size);
    return rows;
}

std::optional<HelpTable> from_resources(HMODULE module, ULONG id) {
    auto items = resource_rows<HELPITEM>(module, RT_HELPTABLE, id);
    if (!items) return std::nullopt;
    HelpTable table;
    for (const HELPITEM& i : *items) {
        auto sub = resource_rows<HELPSUBITEM>(module, RT_HELPSUBTABLE, i.idSubTable);
        if (!sub) return std::nullopt;
        HelpTable::Entry e{i.idAppWindow, i.idExtPanel, {}};
        for (const HELPSUBITEM& s : *sub) e.items.push_back({s.idItem, s.idPanel});
        table.entries.push_back(std::move(e));
    }
    return table;
}

std::optional<HelpTable> from_memory(const HELPTABLE* t) {
    HelpTable table;
    for (size_t n = 0; t[n].idAppWindow; ++n) {
        if (n == most_entries) return std::nullopt;
        HelpTable::Entry e{t[n].idAppWindow, t[n].idExtPanel, {}};
        if (const USHORT* sub = t[n].phstHelpSubTable) {
            // The first word is the row length in words: with 3, rows start at 1, 4 and 7 and
            // their third word is skipped. A length of 0 would never advance.
            USHORT words = sub[0];
            if (words < 2) return std::nullopt;
            for (size_t at = 1; sub[at]; at += words) {
                if (e.items.size() == most_entries) return std::nullopt;
                e.items.push_back({sub[at], sub[at + 1]});
            }
        }
        table.entries.push_back(std::move(e));
    }
    return table;
}

}  // namespace

std::optional<HelpTable> load_help_table(PHELPTABLE table, HMODULE module) {
    uintptr_t v = reinterpret_cast<uintptr_t>(table);
    if (!table) return HelpTable{};
    // 0xFFFF0005, for example, means resource 5.
    if ((v >> 16) == 0xFFFF) return from_resources(module, static_cast<ULONG>(v & 0xFFFF));
    return from_memory(table);
}

}  // namespace platform::help

#pragma once
// Reading a report list view that lives in another process. Its item and column texts come
// back only through a buffer in the list's own address space, so each read goes through a
// page lent by that process.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrove::driving {

struct ListViewContents {
    std::vector<std::string> columns;            // the header texts, left to right
    std::vector<std::vector<std::string>> rows;  // each row's cells, one per column
};

// The columns and every cell of `list` (the first 255 characters of each, in the reader's
// ANSI code page); nothing when the list's process cannot lend us a page or the list does
// not answer.
std::optional<ListViewContents> ReadListView(HWND list);

}  // namespace kestrove::driving

#include "tools/driving/ListViews.h"

#include <commctrl.h>

namespace kestrove::driving {

namespace {

constexpr int kTextChars = 256;

// A page in another process, with the two structures we hand the list and their text buffer.
class RemotePage {
  public:
    explicit RemotePage(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process != nullptr) {
            base = static_cast<char*>(
                VirtualAllocEx(process, nullptr, kSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        }
    }
    ~RemotePage() {
        if (base != nullptr) VirtualFreeEx(process, base, 0, MEM_RELEASE);
        if (process != nullptr) CloseHandle(process);
    }
    RemotePage(const RemotePage&) = delete;
    RemotePage& operator=(const RemotePage&) = delete;

    bool Usable() const { return base != nullptr; }
    // Where the structure goes, and where the text it points to.
    void* Structure() const { return base; }
    char* TextBuffer() const { return base + kTextOffset; }

    // Writes the structure and empties the text buffer, so that no earlier answer can pass
    // for this one.
    template <typename T>
    bool Put(const T& value) {
        const char empty = '\0';
        SIZE_T written = 0;
        SIZE_T emptied = 0;
        return WriteProcessMemory(process, base, &value, sizeof(value), &written) &&
               written == sizeof(value) &&
               WriteProcessMemory(process, TextBuffer(), &empty, 1, &emptied) && emptied == 1;
    }
    std::string Text() const {
        char text[kTextChars] = {};
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, TextBuffer(), text, sizeof(text) - 1, &read)) return {};
        return std::string(text, strnlen(text, read));
    }

  private:
    static constexpr SIZE_T kTextOffset = 512;  // past either structure
    static constexpr SIZE_T kSize = kTextOffset + kTextChars;
    HANDLE process = nullptr;
    char* base = nullptr;
};

// Sends `message` and waits for the list to have answered it; nothing when it did not.
std::optional<LRESULT> Ask(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(list, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result)) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

// Copies `request` (whose text buffer is the page's) into the list's process and sends
// `message` with it; nothing when it could not be put there or was not answered.
template <typename Request>
std::optional<LRESULT> AskWith(RemotePage& page, HWND list, UINT message, WPARAM wParam,
                               const Request& request) {
    if (!page.Put(request)) return std::nullopt;
    return Ask(list, message, wParam, reinterpret_cast<LPARAM>(page.Structure()));
}

}  // namespace

std::optional<ListViewContents> ReadListView(HWND list) {
    RemotePage page(list);
    if (!page.Usable()) return std::nullopt;
    const std::optional<LRESULT> header = Ask(list, LVM_GETHEADER, 0, 0);
    if (!header || *header == 0) return std::nullopt;
    const std::optional<LRESULT> columnCount =
        Ask(reinterpret_cast<HWND>(*header), HDM_GETITEMCOUNT, 0, 0);
    const std::optional<LRESULT> rowCount = Ask(list, LVM_GETITEMCOUNT, 0, 0);
    if (!columnCount || *columnCount < 0 || !rowCount || *rowCount < 0) return std::nullopt;

    ListViewContents contents;
    for (int column = 0; column < *columnCount; ++column) {
        LVCOLUMNA request{};
        request.mask = LVCF_TEXT;
        request.pszText = page.TextBuffer();
        request.cchTextMax = kTextChars;
        const std::optional<LRESULT> answered =
            AskWith(page, list, LVM_GETCOLUMNA, column, request);
        if (!answered || *answered == 0) return std::nullopt;
        contents.columns.push_back(page.Text());
    }
    for (int row = 0; row < *rowCount; ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < *columnCount; ++column) {
            LVITEMA request{};
            request.iSubItem = column;
            request.pszText = page.TextBuffer();
            request.cchTextMax = kTextChars;
            const std::optional<LRESULT> answered =
                AskWith(page, list, LVM_GETITEMTEXTA, row, request);
            if (!answered) return std::nullopt;
            cells.push_back(page.Text());
        }
        contents.rows.push_back(std::move(cells));
    }
    return contents;
}

}  // namespace kestrove::driving

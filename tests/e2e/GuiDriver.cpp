#include "tests/e2e/GuiDriver.h"

#include <algorithm>
#include <cstdlib>

namespace kestrove::e2e {

std::string WindowsPath(const std::string& unixPath) {
    // Wine maps the Unix root to drive Z:.
    std::string path = "Z:" + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool InstallLanguageFile(const std::string& name, const std::string& bytes) {
    CreateDirectoryA("C:\\Kestrove", nullptr);
    // Language file names are plain ASCII.
    return WriteBytes(L"C:\\Kestrove\\lang\\" + std::wstring(name.begin(), name.end()), bytes);
}

std::string InstallShippedLanguages() {
    const char* unixPath = std::getenv("KESTROVE_LANG");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    CreateDirectoryA("C:\\Kestrove", nullptr);
    CreateDirectoryA("C:\\Kestrove\\lang", nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((source + "\\*.lng").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    bool ok = true;
    do {
        ok = CopyFileA((source + "\\" + found.cFileName).c_str(),
                       (std::string("C:\\Kestrove\\lang\\") + found.cFileName).c_str(), FALSE) &&
             ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok ? "C:\\Kestrove\\lang" : "";
}

std::string InstallProgram() {
    const char* unixPath = std::getenv("KESTROVE_EXE");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    CreateDirectoryA("C:\\Kestrove", nullptr);
    const std::string target = "C:\\Kestrove\\Kestrove.exe";
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) return {};
    return target;
}

double MillisecondsNow() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    const std::size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

std::wstring InstallProgramIn(const std::wstring& folder) {
    const char* unixPath = std::getenv("KESTROVE_EXE");
    if (unixPath == nullptr) return {};
    const std::string source = WindowsPath(unixPath);
    std::wstring wideSource(source.begin(), source.end());  // a Unix path in ASCII
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring target = folder + L"\\Kestrove.exe";
    if (!CopyFileW(wideSource.c_str(), target.c_str(), FALSE)) return {};
    return target;
}

Program::Program(const std::string& path, const std::string& currentDirectory) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    std::string commandLine = "\"" + path + "\"";
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        currentDirectory.empty() ? nullptr : currentDirectory.c_str(), &startup,
                        &info)) {
        info = PROCESS_INFORMATION{};
    }
}

Program::Program(const std::wstring& path) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring commandLine = L"\"" + path + L"\"";
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        info = PROCESS_INFORMATION{};
    }
}

Program::~Program() {
    if (info.hProcess == nullptr) return;
    if (Running()) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

std::string Program::ExitStatus() {
    DWORD code = 0;
    if (info.hProcess == nullptr || !GetExitCodeProcess(info.hProcess, &code)) return "unknown";
    if (code == STILL_ACTIVE) return "running";
    char text[16];
    wsprintfA(text, "0x%08lX", code);
    return text;
}

bool Program::WaitForExit(DWORD ms) {
    return info.hProcess != nullptr && WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0;
}

HWND Program::WaitForDialog(DWORD ms) {
    HWND found = nullptr;
    WaitFor(ms, [&] {
        std::vector<HWND> dialogs = VisibleDialogs(info.dwProcessId);
        found = dialogs.empty() ? nullptr : dialogs.front();
        return found != nullptr;
    });
    return found;
}

namespace {
struct DialogSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    if (owner == search->pid && IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0) {
        search->found.push_back(window);
    }
    return TRUE;
}
}  // namespace

std::vector<HWND> VisibleDialogs(DWORD pid) {
    DialogSearch search{pid, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Text(HWND window) {
    char buffer[1024] = {};
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

std::string WholeText(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

bool WaitUntil(DWORD ms, bool (*condition)(void*), void* context) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition(context)) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(20);
    }
}

void Press(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::wstring WideText(HWND window) {
    wchar_t buffer[1024] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return buffer;
}

bool IsMessageBox(HWND window) {
    HWND text = GetDlgItem(window, 0xFFFF);
    return text != nullptr && (GetWindowLongA(text, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
}

MessageBoxView WaitForMessageBox(DWORD pid, DWORD ms) {
    MessageBoxView view;
    WaitFor(ms, [&] {
        for (HWND dialog : VisibleDialogs(pid)) {
            if (IsMessageBox(dialog)) {
                view.window = dialog;
                return true;
            }
        }
        return false;
    });
    if (view.window != nullptr) {
        view.owner = GetWindow(view.window, GW_OWNER);
        view.caption = Text(view.window);
        view.text = Text(GetDlgItem(view.window, 0xFFFF));
    }
    return view;
}

HWND WaitForDialogWith(DWORD pid, int withId, DWORD ms, int withoutId) {
    HWND found = nullptr;
    WaitFor(ms, [&] {
        for (HWND dialog : VisibleDialogs(pid)) {
            if (GetDlgItem(dialog, withId) != nullptr &&
                (withoutId == 0 || GetDlgItem(dialog, withoutId) == nullptr)) {
                found = dialog;
                return true;
            }
        }
        return false;
    });
    return found;
}

void PostKey(HWND window, WPARAM key) {
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageA(window, WM_KEYDOWN, key, 1 | (scan << 16));
    PostMessageA(window, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

}  // namespace kestrove::e2e

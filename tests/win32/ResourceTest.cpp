// The program's own resources, read from Kestrove.exe as a data file: the main dialog's
// template exactly as laid out, the icon sizes, the header picture and the manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"

namespace kestrove {
namespace {

// Reads a DLGTEMPLATE (not EX) as windres writes it.
class TemplateReader {
  public:
    explicit TemplateReader(const BYTE* data) : at(data), start(data) {}
    DWORD Dword() {
        DWORD v;
        std::memcpy(&v, at, 4);
        at += 4;
        return v;
    }
    WORD Word() {
        WORD v;
        std::memcpy(&v, at, 2);
        at += 2;
        return v;
    }
    short Short() { return static_cast<short>(Word()); }
    // A string or an ordinal (0xFFFF followed by the number, written as "#n").
    std::string SzOrOrdinal() {
        WORD first = Word();
        if (first == 0xFFFF) return "#" + std::to_string(Word());
        std::string text;
        for (WORD c = first; c != 0; c = Word()) text += static_cast<char>(c);
        return text;
    }
    void AlignDword() {
        while ((at - start) % 4 != 0) ++at;
    }

  private:
    const BYTE* at;
    const BYTE* start;
};

// Class names may be stored as predefined atoms or as text, in any case.
std::string ClassName(std::string stored) {
    if (stored == "#128") return "BUTTON";
    if (stored == "#129") return "EDIT";
    if (stored == "#130") return "STATIC";
    for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stored;
}

struct Item {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::string className, text;
};

class ProgramResources : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* unixPath = std::getenv("KESTROVE_EXE");
        ASSERT_NE(unixPath, nullptr) << "KESTROVE_EXE must name the program";
        std::string path = std::string("Z:") + unixPath;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << path;
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    const BYTE* Resource(LPCSTR type, int id, DWORD* size = nullptr) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) return nullptr;
        if (size != nullptr) *size = SizeofResource(module, found);
        return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    }
    HMODULE module = nullptr;
};

TEST_F(ProgramResources, MainDialogTemplateIsLaidOutExactly) {
    const BYTE* data = Resource(MAKEINTRESOURCEA(5), IDD_MAIN);  // RT_DIALOG
    ASSERT_NE(data, nullptr);
    TemplateReader r(data);
    const DWORD style = r.Dword();
    const DWORD exStyle = r.Dword();
    EXPECT_EQ(style & ~DS_SETFONT,
              static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU));
    EXPECT_TRUE(style & DS_SETFONT);
    EXPECT_EQ(exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    const WORD count = r.Word();
    ASSERT_EQ(count, 6);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 229);
    EXPECT_EQ(r.Short(), 266);
    EXPECT_EQ(r.SzOrOrdinal(), "");  // no menu
    EXPECT_EQ(r.SzOrOrdinal(), "");  // standard dialog class
    EXPECT_EQ(r.SzOrOrdinal(), "Kestrove");
    EXPECT_EQ(r.Word(), 8);
    EXPECT_EQ(r.SzOrOrdinal(), "MS Sans Serif");

    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        r.AlignDword();
        Item item{};
        item.style = r.Dword();
        r.Dword();  // extended style
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = r.Word();
        item.className = ClassName(r.SzOrOrdinal());
        item.text = r.SzOrOrdinal();
        ASSERT_EQ(r.Word(), 0) << "no creation data";
        items.push_back(item);
    }

    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD button = child | WS_TABSTOP | BS_PUSHBUTTON;
    const std::vector<Item> expected = {
        {child | SS_BITMAP, 7, 7, 215, 74, IDC_HEADER, "STATIC", "#131"},
        {button, 172, 245, 50, 14, IDC_EXIT, "BUTTON", "&Exit"},
        {child | WS_BORDER, 7, 81, 215, 14, IDC_PROGRESS, "MSCTLS_PROGRESS32", "Progress1"},
        {child | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 7, 95, 215,
         145, IDC_LOG, "EDIT", ""},
        {button, 109, 245, 50, 14, IDC_REPAIR, "BUTTON", "&Repaire"},
        {button, 46, 245, 50, 14, IDC_INITIALIZE, "BUTTON", "&Initialize"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(expected[i].id));
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].style, expected[i].style);
        EXPECT_EQ(items[i].x, expected[i].x);
        EXPECT_EQ(items[i].y, expected[i].y);
        EXPECT_EQ(items[i].cx, expected[i].cx);
        EXPECT_EQ(items[i].cy, expected[i].cy);
        EXPECT_EQ(items[i].className, expected[i].className);
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].style & (ES_READONLY | ES_WANTRETURN | WS_DISABLED), 0u);
        EXPECT_NE(items[i].style & 0xF, static_cast<DWORD>(BS_DEFPUSHBUTTON))
            << "no default button";
    }
}

TEST_F(ProgramResources, IconHas16And32PixelImages) {
    const BYTE* group = Resource(MAKEINTRESOURCEA(14), IDI_APP);  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    WORD count;
    std::memcpy(&count, group + 4, 2);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i)
        sizes.push_back(group[6 + i * 14] == 0 ? 256 : group[6 + i * 14]);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
}

TEST_F(ProgramResources, HeaderIsA323By102TrueColourBitmap) {
    const BYTE* bitmap = Resource(MAKEINTRESOURCEA(2), IDB_HEADER);  // RT_BITMAP
    ASSERT_NE(bitmap, nullptr);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap, sizeof(header));
    EXPECT_EQ(header.biWidth, 323);
    EXPECT_EQ(std::abs(header.biHeight), 102);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
}

TEST_F(ProgramResources, ManifestAsksForCommonControls6AndNoExecutionLevel) {
    DWORD size = 0;
    const BYTE* manifest = Resource(MAKEINTRESOURCEA(24), IDR_MANIFEST, &size);
    ASSERT_NE(manifest, nullptr);
    const std::string text(reinterpret_cast<const char*>(manifest), size);
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_EQ(text.find("requestedExecutionLevel"), std::string::npos);
    EXPECT_EQ(text.find("trustInfo"), std::string::npos);
}

}  // namespace
}  // namespace kestrove

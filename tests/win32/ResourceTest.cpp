// The program's own resources, read from Kestrove.exe as a data file: every dialog template
// exactly as laid out (texts as the UTF-16 they are stored in), the icon sizes, the header
// picture and the manifest.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "res/resource.h"

namespace kestrove {
namespace {

// Reads a DLGTEMPLATE (not EX) as windres writes it. Texts stay UTF-16, as stored.
class TemplateReader {
  public:
    // Reads stop at end rather than at the first zero, so a malformed resource sets the overrun
    // flag instead of reading past the buffer.
    TemplateReader(const BYTE* data, DWORD size) : at(data), start(data), end(data + size) {}
    DWORD Dword() { return Read<DWORD>(); }
    WORD Word() { return Read<WORD>(); }
    // Coordinates and sizes are signed 16-bit values in the template, so the word is reinterpreted
    // rather than widened.
    short Short() { return static_cast<short>(Word()); }
    // A string or an ordinal (0xFFFF followed by the number, written as "#n").
    std::u16string SzOrOrdinal() {
        // An ordinal is two words, 0xFFFF and the number, so a stored class 0xFFFF 0x0080 comes
        // back as "#128", which ClassName then turns into "BUTTON"; anything else is a
        // zero-terminated UTF-16 string whose first character is already in hand.
        WORD first = Word();
        if (first == 0xFFFF) return Ordinal(Word());
        std::u16string text;
        // Word returns 0 once the data runs out, so an unterminated string also ends the loop; the
        // overrun check covers a read that failed on a non-zero value.
        for (WORD c = first; c != 0 && !overrun; c = Word()) text += static_cast<char16_t>(c);
        return text;
    }
    // Items start on 4-byte boundaries counted from the start of the resource, not from the
    // address in memory; a header ending at offset 58 moves on to 60.
    void AlignDword() {
        while ((at - start) % 4 != 0) ++at;
    }
    std::size_t Offset() const { return static_cast<std::size_t>(at - start); }
    bool Overrun() const { return overrun; }

    // Gives ordinals the same "#n" text form as the expected tables, so ids and strings compare as
    // one type.
    static std::u16string Ordinal(int n) {
        const std::string digits = "#" + std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    }

  private:
    template <typename T>
    T Read() {
        // A short read returns a zero value and leaves the position where it was, so every later
        // read also fails and reports overrun.
        T v{};
        if (end - at < static_cast<std::ptrdiff_t>(sizeof(T))) {
            overrun = true;
            return v;
        }
        std::memcpy(&v, at, sizeof(T));
        at += sizeof(T);
        return v;
    }
    const BYTE* at;
    const BYTE* start;
    const BYTE* end;
    bool overrun = false;
};

// Class names may be stored as predefined atoms or as text, in any case.
std::u16string ClassName(std::u16string stored) {
    // The three atoms are mapped to names so that the expected tables can spell every class by
    // name whichever form was stored; other names are only upper-cased, ASCII letters only.
    if (stored == u"#128") return u"BUTTON";
    if (stored == u"#129") return u"EDIT";
    if (stored == u"#130") return u"STATIC";
    for (char16_t& c : stored) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return stored;
}

struct Item {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    std::u16string className, text;
};

struct Template {
    // Stripping the flag here keeps it out of every expected style in kDialogs.
    DWORD style;  // without DS_SETFONT, which every template has (it names its font)
    DWORD exStyle;
    short cx, cy;
    std::u16string caption;
    std::vector<Item> items;
};

// Parses the whole template: the header with the font "MS Sans Serif" 8, no menu and the
// standard class, then every item, and nothing after the last one.
Template ParseTemplate(const BYTE* data, DWORD size) {
    Template parsed{};
    TemplateReader r(data, size);
    // The item count comes before the position, which must be 0,0 in every template.
    const DWORD style = r.Dword();
    EXPECT_TRUE(style & DS_SETFONT);
    parsed.style = style & ~DS_SETFONT;
    parsed.exStyle = r.Dword();
    const WORD count = r.Word();
    EXPECT_EQ(r.Short(), 0);
    EXPECT_EQ(r.Short(), 0);
    parsed.cx = r.Short();
    parsed.cy = r.Short();
    // Each empty string is a single zero word, so a menu or class name stored here would shift
    // every later field and show up as an overrun or trailing bytes.
    EXPECT_EQ(r.SzOrOrdinal(), u"") << "no menu";
    EXPECT_EQ(r.SzOrOrdinal(), u"") << "standard dialog class";
    parsed.caption = r.SzOrOrdinal();
    // The font size in points comes before the face name, as DS_SETFONT requires.
    EXPECT_EQ(r.Word(), 8);
    EXPECT_EQ(r.SzOrOrdinal(), u"MS Sans Serif");
    // The overrun check keeps a truncated template from adding zero-filled items up to the
    // declared count.
    for (int i = 0; i < count && !r.Overrun(); ++i) {
        r.AlignDword();
        Item item{};
        item.style = r.Dword();
        EXPECT_EQ(r.Dword(), 0u) << "no extended style on item " << i;
        item.x = r.Short();
        item.y = r.Short();
        item.cx = r.Short();
        item.cy = r.Short();
        item.id = r.Word();
        item.className = ClassName(r.SzOrOrdinal());
        item.text = r.SzOrOrdinal();
        // The creation-data length word; a non-zero value would mean extra bytes that this reader
        // does not skip.
        EXPECT_EQ(r.Word(), 0) << "no creation data on item " << i;
        parsed.items.push_back(item);
    }
    EXPECT_FALSE(r.Overrun()) << "the template ends inside its items";
    // Together with the overrun check this proves the count, the strings and the padding account
    // for every byte, with no padding after the last item.
    EXPECT_EQ(r.Offset(), size) << "bytes after the last item";
    return parsed;
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kModalPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kPinEdit = kChild | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;

struct ExpectedDialog {
    const char* name;
    int id;
    Template layout;
    // Lets googletest print the dialog's name in failure messages instead of dumping the struct.
    friend void PrintTo(const ExpectedDialog& d, std::ostream* os) { *os << d.name; }
};

// Every dialog of the program, as a person and the code see it: styles, size, caption,
// and each control's style, place, id, class and template text, in template order.
const ExpectedDialog kDialogs[] = {
    {"main",
     IDD_MAIN,
     {kModalPopup | WS_VISIBLE,
      WS_EX_APPWINDOW,
      229,
      266,
      u"Kestrove",
      {
          {kChild | SS_BITMAP, 7, 7, 215, 74, IDC_HEADER, u"STATIC", u"#131"},
          {kButton, 172, 245, 50, 14, IDC_EXIT, u"BUTTON", u"&Exit"},
          {kChild | WS_BORDER, 7, 81, 215, 14, IDC_PROGRESS, u"MSCTLS_PROGRESS32", u"Progress1"},
          {kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 7, 95, 215,
           145, IDC_LOG, u"EDIT", u""},
          {kButton, 109, 245, 50, 14, IDC_REPAIR, u"BUTTON", u"&Repaire"},
          {kButton, 46, 245, 50, 14, IDC_INITIALIZE, u"BUTTON", u"&Initialize"},
      }}},
    // The About texts are Chinese in the template: "关于 Kestrove" and "确定".
    {"about",
     IDD_ABOUT,
     {kModalPopup,
      0,
      235,
      71,
      u"\u5173\u4e8e Kestrove",
      {
          {kChild | SS_ICON, 11, 17, 20, 20, 0xFFFF, u"STATIC", u"#128"},
          {kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP, 40, 10, 120, 8, IDC_ABOUT_NAME, u"STATIC",
           u"Kestrove"},
          {kChild | SS_LEFT, 40, 46, 120, 8, IDC_ABOUT_NOTICE, u"STATIC",
           u"USBKey check and token tools"},
          {kDefaultButton | WS_GROUP, 178, 7, 50, 14, IDOK, u"BUTTON", u"\u786e\u5b9a"},
          {kChild | SS_LEFT, 40, 28, 120, 8, IDC_ABOUT_VERSION, u"STATIC", u"Version 1.0"},
      }}},
    {"message",
     IDD_MESSAGE,
     {kModalPopup,
      0,
      220,
      69,
      u"Dialog",
      {
          {kDefaultButton, 48, 48, 50, 14, IDOK, u"BUTTON", u"OK"},
          {kButton, 121, 48, 50, 14, IDCANCEL, u"BUTTON", u"Cancel"},
          {kChild | SS_ICON, 15, 9, 21, 23, IDC_WARNING_ICON, u"STATIC", u"#129"},
          {kChild | SS_LEFT | WS_GROUP, 43, 10, 154, 36, IDC_WARNING_TEXT, u"STATIC", u"Static"},
      }}},
    {"pin",
     IDD_PIN,
     {kModalPopup,
      0,
      208,
      96,
      u"Dialog",
      {
          {kPinEdit, 90, 20, 100, 14, IDC_NEW_PIN, u"EDIT", u""},
          {kPinEdit, 90, 50, 100, 14, IDC_CONFIRM_PIN, u"EDIT", u""},
          {kDefaultButton, 40, 75, 50, 14, IDOK, u"BUTTON", u"OK"},
          {kButton, 116, 75, 50, 14, IDCANCEL, u"BUTTON", u"Cancel"},
          {kChild | SS_LEFT, 10, 23, 75, 8, IDC_NEW_PIN_LABEL, u"STATIC", u"New PIN:"},
          {kChild | SS_LEFT, 10, 53, 75, 8, IDC_CONFIRM_PIN_LABEL, u"STATIC", u"Confirm new PIN:"},
      }}},
    // Hidden when created, no caption, a thin border.
    {"wait",
     IDD_WAIT,
     {WS_POPUP | WS_BORDER,
      0,
      214,
      59,
      u"",
      {
          {kChild | SS_CENTER, 7, 25, 200, 8, IDC_WAIT_TEXT, u"STATIC", u""},
      }}},
};

class ProgramResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path is a Unix one; Wine's Z: drive maps to the Unix root, so "/out/Kestrove.exe"
        // becomes "Z:\out\Kestrove.exe".
        const char* unixPath = std::getenv("KESTROVE_EXE");
        ASSERT_NE(unixPath, nullptr) << "KESTROVE_EXE must name the program";
        std::string path = std::string("Z:") + unixPath;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        // As a data file the program is only mapped for its resources: none of its code runs and
        // its imports are not resolved.
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << path;
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    // The returned pointer lives as long as the module, which TearDown frees; a missing resource
    // gives nullptr and leaves size untouched.
    const BYTE* Resource(LPCSTR type, int id, DWORD* size = nullptr) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) return nullptr;
        if (size != nullptr) *size = SizeofResource(module, found);
        return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    }
    // The pixel sizes of an icon group, smallest first.
    std::vector<int> IconSizes(int id) {
        // A group starts with three words, the count being the third at offset 4, followed by
        // 14-byte entries whose first byte is the width, where 0 stands for 256.
        const BYTE* group = Resource(MAKEINTRESOURCEA(14), id);  // RT_GROUP_ICON
        // A missing group gives an empty list, which then fails the size comparison in the test
        // rather than crashing.
        if (group == nullptr) return {};
        WORD count;
        std::memcpy(&count, group + 4, 2);
        std::vector<int> sizes;
        for (WORD i = 0; i < count; ++i)
            sizes.push_back(group[6 + i * 14] == 0 ? 256 : group[6 + i * 14]);
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    }
    HMODULE module = nullptr;
};

// Runs AreLaidOutExactly once per kDialogs entry, reusing the module loading of ProgramResources.
class DialogTemplates : public ProgramResources,
                        public ::testing::WithParamInterface<ExpectedDialog> {};

TEST_P(DialogTemplates, AreLaidOutExactly) {
    const ExpectedDialog& expected = GetParam();
    DWORD size = 0;
    const BYTE* data = Resource(MAKEINTRESOURCEA(5), expected.id, &size);  // RT_DIALOG
    ASSERT_NE(data, nullptr);
    const Template t = ParseTemplate(data, size);
    EXPECT_EQ(t.style, expected.layout.style);
    EXPECT_EQ(t.exStyle, expected.layout.exStyle);
    EXPECT_EQ(t.cx, expected.layout.cx);
    EXPECT_EQ(t.cy, expected.layout.cy);
    EXPECT_EQ(t.caption, expected.layout.caption);
    // A fatal assertion, so the loop below never indexes past the shorter list.
    ASSERT_EQ(t.items.size(), expected.layout.items.size());
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const Item& want = expected.layout.items[i];
        const Item& got = t.items[i];
        // The About icon's id is the WORD form of -1, so it appears in traces as "control 65535".
        SCOPED_TRACE("control " + std::to_string(want.id));
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.className, want.className);
        EXPECT_EQ(got.text, want.text);
    }
}

// The test names come from each entry's name, such as "main" or "pin", which must stay unique and
// valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Program, DialogTemplates, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramResources, MainDialogHasNoDefaultButtonAndALogThatTakesNoReturn) {
    DWORD size = 0;
    const BYTE* data = Resource(MAKEINTRESOURCEA(5), IDD_MAIN, &size);
    ASSERT_NE(data, nullptr);
    for (const Item& item : ParseTemplate(data, size).items) {
        SCOPED_TRACE("control " + std::to_string(item.id));
        // Applied to every item, not only the log edit: none may be read-only, take Return or be
        // disabled.
        EXPECT_EQ(item.style & (ES_READONLY | ES_WANTRETURN | WS_DISABLED), 0u);
        // The low four bits of a button style hold its kind, so BS_PUSHBUTTON with WS_TABSTOP
        // passes while BS_DEFPUSHBUTTON fails.
        EXPECT_NE(item.style & 0xF, static_cast<DWORD>(BS_DEFPUSHBUTTON)) << "no default button";
    }
}

TEST_F(ProgramResources, IconsHoldTheirPixelSizes) {
    // Sizes come back sorted, so the order of entries in the icon file does not matter.
    EXPECT_EQ(IconSizes(IDI_APP), (std::vector<int>{16, 32}));
    EXPECT_EQ(IconSizes(IDI_WIPE_WARNING), (std::vector<int>{16, 32, 48}));
}

TEST_F(ProgramResources, HeaderIsA323By102TrueColourBitmap) {
    const BYTE* bitmap = Resource(MAKEINTRESOURCEA(2), IDB_HEADER);  // RT_BITMAP
    ASSERT_NE(bitmap, nullptr);
    BITMAPINFOHEADER header;
    // A bitmap resource starts with the info header directly, without the file header a .bmp file
    // carries.
    std::memcpy(&header, bitmap, sizeof(header));
    EXPECT_EQ(header.biWidth, 323);
    // A negative height marks a top-down bitmap, so only the magnitude is checked.
    EXPECT_EQ(std::abs(header.biHeight), 102);
    EXPECT_EQ(header.biBitCount, 24);
    // BI_RGB with 24 bits per pixel means uncompressed true colour with no palette.
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
}

// asInvoker and never more: the program starts an elevated copy of itself when it needs one,
// and a manifest asking for administrator would prompt even for the check that needs none.
TEST_F(ProgramResources, ManifestAsksForCommonControls6AsInvokerOnTheSupportedSystems) {
    DWORD size = 0;
    const BYTE* manifest = Resource(MAKEINTRESOURCEA(24), IDR_MANIFEST, &size);
    ASSERT_NE(manifest, nullptr);
    // The manifest is taken as exactly size bytes, since the resource is not zero-terminated.
    const std::string text(reinterpret_cast<const char*>(manifest), size);
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    // Looks for either level anywhere in the text, so even a commented-out request would fail the
    // test.
    EXPECT_EQ(text.find("requireAdministrator"), std::string::npos);
    EXPECT_EQ(text.find("highestAvailable"), std::string::npos);
    for (const char* system : {"{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
                               "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
                               "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
                               "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
                               "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // 10 and 11
        // Each system must be declared with this exact element spelling; other attribute orders or
        // spacing would not be found.
        EXPECT_NE(text.find(std::string("<supportedOS Id=\"") + system + "\"/>"),
                  std::string::npos)
            << system;
    }
    EXPECT_EQ(text.find('@'), std::string::npos) << "a placeholder left unfilled";
}

}  // namespace
}  // namespace kestrove

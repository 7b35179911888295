#include "token/win32/TokenInformationDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "i18n/FormatText.h"
#include "platform/win32/CodePageText.h"
#include "res/resource.h"
#include "token/CertificateDates.h"
#include "token/TokenInformation.h"

namespace kestrove::token {

namespace {

constexpr int kColumns = 4;
// Room around a cell's text and a header's text: the list view draws both with a few pixels
// of padding on each side, and a column cut to its text would end it in an ellipsis.
constexpr int kCellPadding = 16;

// A certificate's four cells: whom it names, who issued it, its last day and the days left.
// The names are UTF-8 and may be in any script; the catalogue's words are in its ANSI code
// page. Both become UTF-16 here, so the list shows them whatever the system's code page.
std::array<std::wstring, kColumns> CellsOf(const CertificateEntry& entry,
                                           const i18n::StringCatalog& texts, UtcTime readAt) {
    const auto fromUtf8 = [](const std::string& text) {
        // Names and labels were made valid UTF-8 when read; nothing else is shown.
        return platform::WideFromUtf8(text).value_or(std::wstring());
    };
    if (entry.decoded != DecodeResult::Decoded) {
        return {fromUtf8(entry.label),
                platform::WideFromAnsi(texts.GetString(text::CertificateUnreadable)), L"", L""};
    }
    const CertificateFields& fields = entry.fields;
    const std::string date = FormatDate(fields.validTo);
    const std::wstring daysLeft =
        HasExpired(fields, readAt)
            ? platform::WideFromAnsi(texts.GetString(text::CertificateExpired))
            : std::to_wstring(DaysLeft(fields, readAt));
    return {fromUtf8(fields.subject), fromUtf8(fields.issuer),
            std::wstring(date.begin(), date.end()), daysLeft};
}

int StringWidth(HWND list, const std::wstring& text) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// A read-only edit's scroll bar only when its lines do not all fit; an idle bar beside a short
// description would suggest there is more to read.
void ShowScrollBarIfNeeded(HWND edit) {
    RECT area{};  // where the edit writes its lines
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    HDC dc = GetDC(edit);
    if (dc == nullptr) return;  // it keeps its bar: better one too many than a hidden line
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    const bool measured = GetTextMetricsW(dc, &metrics) != FALSE && metrics.tmHeight > 0;
    SelectObject(dc, previous);
    ReleaseDC(edit, dc);
    if (!measured) return;
    const auto lines = static_cast<LONG>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    if (lines * metrics.tmHeight > area.bottom - area.top) return;
    ShowScrollBar(edit, SB_VERT, FALSE);
    // Without the bar the lines are wider; they may now need fewer of them, never more.
}

}  // namespace

TokenInformationDialog::TokenInformationDialog(HWND owner, const i18n::StringCatalog& texts,
                                               const std::vector<TokenDescription>& tokens,
                                               UtcTime readAt)
    : DialogBase(IDD_TOKEN_INFO, owner, &texts), texts(texts), tokens(tokens), readAt(readAt) {}

TokenInformationDialog::~TokenInformationDialog() {
    // DialogBase would destroy the window only after this; the list must not outlive its font.
    Destroy();
    if (listFont != nullptr) DeleteObject(listFont);
}

BOOL TokenInformationDialog::OnInitDialog() {
    SetWindowTextW(Handle(),
                   platform::WideFromAnsi(texts.GetString(text::TokenInformationCaption)).c_str());
    if (!tokens.empty()) {
        FillDescription();
        FillCertificates();
    }
    // On OK rather than in the text, which would select all of it.
    SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDOK)), TRUE);
    return FALSE;  // the focus is set
}

void TokenInformationDialog::FillDescription() {
    const TokenDescription& token = tokens.front();
    std::string text;
    for (const std::string& line : DescribeToken(token, texts)) text += line + "\r\n";
    if (token.listing != CertificateListing::Read) {
        text += texts.GetString(text::CertificatesUnreadable) + "\r\n";
    } else if (token.certificates.empty()) {
        text += texts.GetString(text::NoCertificates) + "\r\n";
    }
    if (tokens.size() > 1) {
        text += i18n::SubstituteText(texts.GetString(text::MoreTokens),
                                     std::to_string(tokens.size() - 1)) +
                "\r\n";
    }
    text.resize(text.size() - 2);  // no line break after the last line
    HWND edit = Item(IDC_TOKEN_TEXT);
    SetWindowTextW(edit, platform::WideFromAnsi(text).c_str());
    ShowScrollBarIfNeeded(edit);
}

void TokenInformationDialog::FillCertificates() {
    HWND list = Item(IDC_CERTIFICATES);
    // Names come in any script. The dialog's font holds only its code page's characters, and
    // no other font stands in for it; the system's message font is one that Windows links to
    // the fonts of other scripts, so a Chinese name reads on an English system too.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        listFont = CreateFontIndirectW(&metrics.lfMessageFont);
        if (listFont != nullptr) {
            SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont), FALSE);
        }
    }
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

    const i18n::Text* headings[kColumns] = {
        &text::CertificateNameColumn, &text::CertificateIssuerColumn,
        &text::CertificateValidToColumn, &text::CertificateDaysLeftColumn};
    std::array<int, kColumns> widths{};
    for (int column = 0; column < kColumns; ++column) {
        std::wstring heading = platform::WideFromAnsi(texts.GetString(*headings[column]));
        LVCOLUMNW entry{};
        entry.mask = LVCF_TEXT | LVCF_SUBITEM;
        entry.pszText = heading.data();
        entry.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&entry));
        widths[column] = StringWidth(list, heading);
    }

    const std::vector<CertificateEntry>& certificates = tokens.front().certificates;
    for (std::size_t row = 0; row < certificates.size(); ++row) {
        std::array<std::wstring, kColumns> cells = CellsOf(certificates[row], texts, readAt);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(row);
        item.pszText = cells[0].data();
        const auto at = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // A row the list refused leaves no place for its other cells.
        if (at < 0) continue;
        for (int column = 1; column < kColumns; ++column) {
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = cells[column].data();
            SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&cell));
        }
        for (int column = 0; column < kColumns; ++column) {
            widths[column] = std::max(widths[column], StringWidth(list, cells[column]));
        }
    }
    for (int column = 0; column < kColumns; ++column) {
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, widths[column] + kCellPadding);
    }
}

}  // namespace kestrove::token

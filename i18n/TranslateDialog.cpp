/*
 * Sets the caption from the dialog's identifier, then walks the direct children, skipping those
 * with identifier 0 or a class other than button or static; only texts the catalogue finds are
 * written.
 */
#include "i18n/TranslateDialog.h"

#include <optional>
#include <string>

#include "common/Path.h"
#include "i18n/StringCatalog.h"

namespace kestrove::i18n {

namespace {

// Compares ASCII case-insensitively, folding only A to Z, and is true only when both strings end
// together: "Static" matches "static", but "statics" does not, because the loop stops at the end
// of "static" with i short of a.size().
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto lower = [](unsigned char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
        };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// Buttons and statics carry the texts; edits, progress bars and the rest are left alone.
bool IsTranslatedClass(const std::string& className) {
    return EqualsIgnoringCase(className, "button") || EqualsIgnoringCase(className, "static");
}

}  // namespace

void TranslateDialog(const StringCatalog& catalog, platform::WindowTree& windows,
                     platform::WindowRef window, std::int32_t dialogIdentifier) {
    if (window == 0 || !windows.IsWindow(window)) return;

    if (std::optional<std::string> caption = catalog.Find(dialogIdentifier)) {
        windows.SetText(window, *caption);
    }

    for (platform::WindowRef child = windows.FirstChild(window); child != 0;
         child = windows.NextSibling(child)) {
        const std::int32_t id = windows.ControlId(child);
        if (id == 0) continue;
        if (!IsTranslatedClass(windows.ClassName(child, common::kMaxPath))) continue;
        // A missing entry leaves the control's template text in place.
        if (std::optional<std::string> text = catalog.Find(id)) windows.SetText(child, *text);
    }
}

}  // namespace kestrove::i18n

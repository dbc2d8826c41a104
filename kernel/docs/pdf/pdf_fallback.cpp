// Fallback fonts by code point over the system font registry.
#include "kernel/docs/pdf/pdf_fallback.h"

#include <vector>

#include "platform/fonts.h"

namespace {

// Ranges lie flat as inclusive first/last pairs: {32, 126, 160, 255} covers 126 and 160 but not
// 127. The k + 1 test passes over an unpaired last value and copes with an empty vector.
bool entry_covers(const font_registry_entry &e, int32_t cp)
{
    for (size_t k = 0; k + 1 < e.ranges.size(); k += 2)
        if (e.ranges[k] <= cp && cp <= e.ranges[k + 1]) return true;
    return false;
}

bool name_covers(const std::string &name, int32_t cp)
{
    // Empty names do come in: a list opens with ";", so its first piece is always empty.
    if (name.empty()) return false;
    const auto &reg = font_registry();
    auto it = reg.find(name);
    return it != reg.end() && entry_covers(it->second, cp);
}

}  // namespace

bool pdf_font_list_covers(int32_t cp, const std::string &first, const std::string &list)
{
    if (name_covers(first, cp)) return true;
    size_t from = 0;
    while (true) {
        const size_t semi = list.find(';', from);
        if (semi == std::string::npos) {
            // The last name has no ";" after it. With from at the end, as for an empty list,
            // nothing is left to look up.
            return from < list.size() && name_covers(list.substr(from), cp);
        }
        if (name_covers(list.substr(from, semi - from), cp)) return true;
        from = semi + 1;
    }
}

void pdf_font_fallback(int32_t cp, const std::string &first, std::string *file, int32_t *face_index,
                       std::string *list)
{
    if (pdf_font_list_covers(cp, first, *list)) return;
    for (const auto &[name, e] : font_registry()) {
        if (!entry_covers(e, cp)) continue;
        // The 1 counts the ";" put before the name.
        if (e.file.size() > PDF_FONT_PATH_MAX || list->size() + 1 + name.size() > PDF_FONT_LIST_MAX) return;
        *file = e.file;
        *face_index = e.face_index;
        *list = ";" + name + *list;
        return;
    }
}

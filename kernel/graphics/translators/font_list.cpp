// Added-font lists.
#include "kernel/graphics/translators/font_list.h"

#include <string>

#include "kernel/output/disp.h"

int font_list_check(const char *list)
{
    const std::string t = list ? list : "";
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find(',', start);
        if (end == std::string::npos) end = t.size();
        std::string name = t.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.erase(0, 1);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) {
            // No font folder is searched in this build: a named font is
            // never found.
            disp_text_at(3, "font " + name + " does not exist\n");
            return 198;
        }
        start = end + 1;
    }
    return 0;
}

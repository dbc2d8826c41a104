// The saved placement of the main window, read from the window settings,
// and the program file's folder from the platform layer.
#include "kernel/winhost/window/win_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs.h"
#include "platform/paths.h"

int win_read_rect(int16_t *numbers, int count, const char *name)
{
    char buf[256];
    if (!winpref_get("Korva", name, "", buf, sizeof buf))
        return 0;
    int n = 0;
    const char *p = buf;
    while (n < count && *p && *p != ',') {
        char *end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            break;
        numbers[n++] = (int16_t)v;
        p = end;
        if (*p != ',')
            break;
        ++p;
    }
    return n;
}

int win_read_placement(win_placement *rect, int *maximised)
{
    char buf[256];
    if (!winpref_get("Korva", "KorvaWin", "", buf, sizeof buf) || !buf[0]) {
        if (maximised)
            *maximised = 0;
        return 1;
    }
    int16_t v[5] = {};
    const int n = win_read_rect(v, 5, "KorvaWin");
    if (n < 4)
        return 1;
    if (rect)
        *rect = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
    if (maximised) {
        // A fifth field sets the flag, an empty one after the fourth comma
        // clears it; with no fifth field the caller's value stays.
        int commas = 0;
        const char *fifth = nullptr;
        for (const char *p = buf; *p; ++p)
            if (*p == ',' && ++commas == 4) {
                fifth = p + 1;
                break;
            }
        if (n == 5)
            *maximised = v[4];
        else if (fifth && (*fifth == 0 || *fifth == ','))
            *maximised = 0;
    }
    return 0;
}

bool win_program_file(char *buffer)
{
    std::string dir;
    if (plat_exe_dir(dir) != 0 || dir.empty())
        return false;
    if (dir.back() != '/')
        dir.push_back('/');
    std::string full = dir + buffer;
    if (full.size() >= 5286)
        return false;
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return plat_file_opens(buffer) != 0;
}

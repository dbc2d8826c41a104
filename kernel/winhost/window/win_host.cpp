// The terminal host keeps no window settings and no window placement; the
// program file's folder comes from the platform layer.
#include "kernel/winhost/window/win_host.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"

int win_read_placement(win_placement *rect, int *maximised)
{
    if (rect)
        *rect = {0, 0, 0, 0};
    if (maximised)
        *maximised = 0;
    return 1;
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
    std::FILE *f = std::fopen(buffer, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

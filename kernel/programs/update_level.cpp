// The installed update level: the file "update" of the installation folder.
#include "kernel/programs/update_level.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/programs/adopath.h"

char *update_dir_path(char *buffer, size_t size)
{
    if (size == 0)
        return buffer;
    // "(none)" is stored first, so each early return below, and an empty first line, leaves it as
    // the answer.
    std::snprintf(buffer, size, "(none)");
    if (sysdirs.korva.empty())
        return buffer;
    std::string path = sysdirs.korva;
    if (path.back() != '/')
        path += '/';
    path += "update";
    std::FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return buffer;
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) {
        // Cuts at the first CR or LF, so files with Windows line ends work too; without either, n
        // is the text's length and the NUL is merely rewritten.
        size_t n = std::strcspn(line, "\r\n");
        line[n] = '\0';
        if (n > 0)
            std::snprintf(buffer, size, "%s", line);
    }
    std::fclose(f);
    return buffer;
}

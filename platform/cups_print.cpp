// The CUPS layer.
#include "platform/cups_print.h"

#include <cups/cups.h>

bool plat_print_have_default()
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return false;
    cupsFreeDests(1, dest);
    return true;
}

int plat_print_file(const char *path, const char *title, std::string *error)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return 1;
    const int job = cupsPrintFile(dest->name, path, title, dest->num_options, dest->options);
    cupsFreeDests(1, dest);
    if (job == 0) {
        if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
        return 2;
    }
    return 0;
}

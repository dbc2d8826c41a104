// The CUPS layer.
#include "platform/cups_print.h"

#include <cups/cups.h>

bool plat_print_have_dest(const char *dest)
{
    // A null name asks CUPS for the default destination, so an empty one is turned into null.
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, dest && *dest ? dest : nullptr, nullptr);
    if (!d) return false;
    cupsFreeDests(1, d);
    return true;
}

bool plat_print_have_default() { return plat_print_have_dest(nullptr); }

int plat_print_file_to(const char *path, const char *title, const char *dest, std::string *error)
{
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, dest && *dest ? dest : nullptr, nullptr);
    if (!d) return 1;
    // The destination's saved options go with the job; CUPS answers with a job number, and 0 means
    // refusal. The name and options belong to d, which is therefore freed afterwards.
    const int job = cupsPrintFile(d->name, path, title, d->num_options, d->options);
    cupsFreeDests(1, d);
    if (job == 0) {
        if (error) *error = cupsLastErrorString() ? cupsLastErrorString() : "";
        return 2;
    }
    return 0;
}

int plat_print_file(const char *path, const char *title, std::string *error)
{
    return plat_print_file_to(path, title, nullptr, error);
}

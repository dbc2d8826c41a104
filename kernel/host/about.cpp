// The desktop's entries to what the About box shows.
#include "include/korva/host/about.h"

#include "kernel/interp/core/files/maker_sites.h"
#include "kernel/interp/help/about_cmd.h"

about_info host_about_read() { return about_read(); }

const char *host_about_site() { return KORVA_SITE_URL; }

// What the About box shows: the product, its edition, release and
// revision, the machine's memory, and the maker's web site.
#pragma once
#include <string>

struct about_info {
    std::string product, edition, release, revision;
    bool memory_known = false;
    unsigned long long memory_total_kb = 0, memory_available_kb = 0;
};
about_info host_about_read();
// The maker's web site.
const char *host_about_site();

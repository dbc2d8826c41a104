// The list of latent-variable names.
#include "kernel/interp/parse/fv/fv_latent.h"

#include <cstring>
#include <new>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/names.h"

// Keeps latent names in one global list, packed end to end in fixed-size slots, with a parallel
// vector of level counts. latent_names_reset must succeed before names can be added, since it sets
// the capacity that latent_name_add tests. Adding and removing both find a name by exact match
// through latent_name_lookup, then change slots, level counts and count together. Callers see
// positions from 1, while slot() counts from 0.
latent_name_list latent_names;

namespace {

constexpr size_t SLOT = 129;

// The pointer holds only until names is next resized, since the vector may move its storage.
char *slot(int i) { return latent_names.names.data() + SLOT * static_cast<size_t>(i); }

}  // namespace

const char *latent_names_table() { return latent_names.names.empty() ? nullptr : latent_names.names.data(); }

// The parser's latent names as the latent-level display shows them.
const char *lv_latent_name(int32_t index)
{
    if (index < 1 || index > latent_names.count) return "";
    return slot(index - 1);
}

int latent_names_reset()
{
    latent_names.names.clear();
    latent_names.level_counts.clear();
    latent_names.count = 0;
    latent_names.capacity = 0;
    latent_names.mode = 1;
    const int64_t n = ksettings.maxvar;
    // With 129-byte slots the limit is 2147483647 / 129 = 16647160 names, which keeps the byte
    // size of a full table within an int32_t.
    if (n < 0 || n > INT32_MAX / static_cast<int64_t>(SLOT)) {
        err_print("internal error;\n");
        err_print("invalid size for allocating latent variable names\n");
        return 950;
    }
    // The slots grow as names are added; the capacity is the limit.
    try {
        latent_names.names.reserve(SLOT);
    } catch (const std::bad_alloc &) {
        err_print("internal error;\n");
        err_print("could not allocate space for latent variable names\n");
        return 950;
    }
    // Set only after the reserve succeeds; after a failed reset the capacity stays 0 and
    // latent_name_add refuses a new name with 103.
    latent_names.capacity = static_cast<int32_t>(n);
    latent_names.allocated = true;
    return 0;
}

int latent_name_lookup(const char *name, bool abbrev, const char *table, int n)
{
    if (!name || !*name || !table) return 0;
    const size_t len = std::strlen(name);
    int found = 0;
    for (int i = 0; i < n; ++i) {
        const char *s = table + SLOT * static_cast<size_t>(i);
        // An exact match wins even after several prefix matches. With Lat and Latent listed in
        // that order and abbrev set, Lat gives 1, Late gives 2 and La gives -1.
        if (std::strcmp(s, name) == 0) return i + 1;
        if (abbrev && std::strncmp(s, name, len) == 0) {
            if (found) found = -1;
            else found = i + 1;
        }
    }
    return abbrev ? found : 0;
}

int latent_name_check(const char *name, bool noisy)
{
    const std::string s = name ? name : "";
    bool ok = !s.empty() && ustr_len(s.c_str(), -1) <= 32 &&
              s.find_first_of("\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.") == std::string::npos;
    if (ok && s[0] != '_') {
        int32_t cp;
        int nb;
        ok = ustr_next_char(s.c_str(), -1, &cp, &nb) == 0;
    }
    if (ok) return 0;
    if (!noisy) return 198;
    if (s.empty()) return err_nothing_found_name("");
    return err_name_msg(1, s.c_str());
}

int latent_name_add(const char *name, int levels)
{
    if (int rc = latent_name_check(name, true)) return rc;
    const int at = latent_name_lookup(name, false, latent_names_table(), latent_names.count);
    if (at > 0) {
        latent_names.level_counts[static_cast<size_t>(at - 1)] = levels;
        return 0;
    }
    if (latent_names.count >= latent_names.capacity) return err_report(103);
    try {
        // The new slot is filled with zeros and strncpy copies at most 128 bytes, so the stored
        // name stays terminated. The resize comes before slot() is called because it may move the
        // table.
        latent_names.names.resize(SLOT * static_cast<size_t>(latent_names.count + 1), '\0');
        latent_names.level_counts.push_back(levels);
    } catch (const std::bad_alloc &) {
        return err_report(950);
    }
    std::strncpy(slot(latent_names.count), name, SLOT - 1);
    latent_names.count++;
    return 0;
}

void latent_name_remove(const char *name)
{
    if (latent_name_check(name, false) != 0) return;
    const int at = latent_name_lookup(name, false, latent_names_table(), latent_names.count);
    if (at <= 0) return;
    const int i = at - 1;
    const int rest = latent_names.count - at;
    // Source and destination overlap, hence memmove. Removing position 2 of 5 gives i = 1 and rest
    // = 3, so slots 2 to 4 move to 1 to 3.
    if (rest > 0) std::memmove(slot(i), slot(i + 1), SLOT * static_cast<size_t>(rest));
    latent_names.level_counts.erase(latent_names.level_counts.begin() + i);
    latent_names.count--;
    latent_names.names.resize(SLOT * static_cast<size_t>(latent_names.count));
}

int fvlist_operator_error(int kind, bool noisy)
{
    static const char *const texts[] = {
        "",
        "factor variable operators are not allowed",
        "time-series operators are not allowed",
        "unmatched open bracket",
        "too many level variables specified",
        "both '<' and '>' detected within the same specification",
        "interactions between latent variable is not allowed",
        "nothing found where a level variable name was expected",
    };
    const int code = kind == 4 ? 103 : 198;
    if (!noisy) return code;
    err_print("invalid latent variable specification;\n");
    // A kind outside 1 to 7 prints only the general line, which keeps the index inside texts.
    if (kind >= 1 && kind <= 7) err_print(std::string(texts[kind]) + "\n");
    return code;
}

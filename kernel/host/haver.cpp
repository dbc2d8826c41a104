// The desktop's entries to the Haver import dialog's side of the kernel.
#include "include/korva/host/haver.h"

#include "kernel/data/haver/haver_catalogue.h"
#include "kernel/data/haver/haver_dlx.h"
#include "kernel/data/haver/haver_import_text.h"
#include "kernel/data/sort/dsa_rows.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/interp/settings/startup_prefs.h"

// Supplies the Haver import dialog with its database list, series catalogue and option texts by
// forwarding to the kernel. The catalogue is a dsa_store that the dialog holds by pointer: it is
// created, given its variables, loaded, then filtered, sorted and checked, and at the end freed
// through host_haver_catalogue_free. Rows are addressed by observation number and columns by
// variable number.
std::vector<haver_db_entry> host_haver_list_databases(const std::string &dir, const char *parfile)
{
    return haver_list_databases(dir, parfile);
}

// This is the kernel's own text and not a copy, so it must not be freed or kept across a change of
// the setting.
const char *host_haver_folder() { return perm_settings.haverdir; }

std::string host_haver_trim(const std::string &s) { return haver_trim(s); }

int host_haver_library_load() { return haver_dll_load(); }

void host_haver_close_database()
{
    // close_db is a function pointer that can be null, so closing while the library is not bound
    // does nothing instead of calling through null.
    if (haver_binding.close_db)
        haver_binding.close_db();
}

dsa_store *host_haver_catalogue_new() { return haver_catalogue_new(); }

bool host_haver_catalogue_create_vars(dsa_store *cat) { return haver_catalogue_create_vars(cat); }

// The catalogue is an ordinary store, so the general destroy function ends it. The pointer is dead
// afterwards.
void host_haver_catalogue_free(dsa_store *cat) { dsa_destroy(cat); }

haver_load_result host_haver_catalogue_load(dsa_store *cat, const std::string &dir,
                                            const std::vector<std::string> &checked)
{
    return haver_catalogue_load(cat, dir, checked);
}

uint64_t host_haver_catalogue_rows(const dsa_store *cat) { return dsa_nobs(cat); }

int host_haver_catalogue_checked(const dsa_store *cat, uint64_t obs) { return haver_catalogue_checked(cat, obs); }

// The check mark is kept in the catalogue itself, by row, and not in the dialog's list control.
void host_haver_catalogue_set_checked(dsa_store *cat, uint64_t obs, int on)
{
    haver_catalogue_set_checked(cat, obs, on);
}

void host_haver_catalogue_clear(dsa_store *cat) { haver_catalogue_clear(cat); }

std::string host_haver_catalogue_text(const dsa_store *cat, uint64_t obs, int v)
{
    return haver_catalogue_text(cat, obs, v);
}

bool host_haver_catalogue_filter(const dsa_store *cat, const std::string &text, const std::vector<int> &columns,
                                 std::vector<int64_t> *rows)
{
    return haver_catalogue_filter(cat, text, columns, rows);
}

// Sorts all rows of the store itself, not just a filtered view. Row numbers kept from an earlier
// host_haver_catalogue_filter may then stand for other series, so filter again after sorting.
bool host_haver_catalogue_sort(dsa_store *cat, int v, bool ascending)
{
    return dsa_sort_rows(cat, static_cast<int64_t>(dsa_nobs(cat)), v, ascending);
}

haver_series_rc host_haver_series_text(dsa_store *cat, int64_t maxvar, int64_t limit, std::string *out)
{
    return haver_series_text(cat, maxvar, limit, out);
}

std::string host_haver_series_unsafe_name(const dsa_store *cat) { return haver_series_unsafe_name(cat); }

std::string host_haver_options_text(const haver_options &o) { return haver_options_text(o); }

// The form f is only read, while o is open to change. Look at the result before relying on what o
// holds.
haver_options_rc host_haver_options_accept(haver_options *o, const haver_options_form &f, int importcase)
{
    return haver_options_accept(o, f, importcase);
}

int host_haver_dir_command(const std::string &typed, std::string *out) { return haver_dir_command(typed, out); }

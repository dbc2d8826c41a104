// The expression builder's reference tables, read from their text files.
#include "kernel/dialogs/expbuilder/exp_ref_tables.h"

#include <array>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"

namespace {

// Maps a table number to a resource file, reads that file at first use and keeps the parsed rows
// for the rest of the session. exp_ref_table and exp_doc_table drive the path: range check, cache
// slot, then read_table_file for the raw text and a parser built on each_row. The name arrays and
// the caches share one index, so the names must stay in the order of exp_ref_table_id; slot 35,
// EXP_TBL_C_FIRST, is "exp_c_sysvalues.tbl". exp_ref_tables_reset empties both caches.
const char *const ref_files[EXP_TBL_COUNT] = {
    "exp_parameters.tbl", "exp_arithmetic.tbl", "exp_logical.tbl", "exp_relational.tbl",
    "exp_string_ops.tbl", "exp_timeseries.tbl", "exp_date.tbl", "exp_math.tbl",
    "exp_matrix.tbl", "exp_programming.tbl", "exp_random.tbl", "exp_timespan.tbl",
    "exp_dist_beta.tbl", "exp_dist_binomial.tbl", "exp_dist_cauchy.tbl", "exp_dist_chi2.tbl",
    "exp_dist_dunnett.tbl", "exp_dist_exponential.tbl", "exp_dist_f.tbl", "exp_dist_gamma.tbl",
    "exp_dist_hypergeometric.tbl", "exp_dist_igaussian.tbl", "exp_dist_laplace.tbl",
    "exp_dist_logistic.tbl", "exp_dist_nbinomial.tbl", "exp_dist_normal.tbl", "exp_dist_poisson.tbl",
    "exp_dist_t.tbl", "exp_dist_tukey.tbl", "exp_dist_weibull.tbl", "exp_dist_weibullph.tbl",
    "exp_dist_wishart.tbl", "exp_string.tbl", "exp_trig.tbl", "exp_subscripts.tbl",
    "exp_c_sysvalues.tbl", "exp_c_dirs.tbl", "exp_c_syslimits.tbl", "exp_c_numlimits.tbl",
    "exp_c_dataset.tbl", "exp_c_memory.tbl", "exp_c_output.tbl", "exp_c_interface.tbl",
    "exp_c_graphics.tbl", "exp_c_efficiency.tbl", "exp_c_network.tbl", "exp_c_update.tbl",
    "exp_c_trace.tbl", "exp_c_kavu.tbl", "exp_c_unicode.tbl", "exp_c_othersettings.tbl",
    "exp_c_other.tbl",
};
const char *const doc_files[3] = {"exp_doc_escalars.tbl", "exp_doc_emacros.tbl", "exp_doc_ematrices.tbl"};

// A null slot means not read yet. A file that was not found leaves an empty vector instead, so it
// is not searched for again until a reset.
std::array<std::unique_ptr<std::vector<exp_ref_row>>, EXP_TBL_COUNT> ref_cache;
std::array<std::unique_ptr<std::vector<exp_result_doc_row>>, 3> doc_cache;

// The whole file found along the ado-path; empty when there is none.
std::string read_table_file(const char *file)
{
    std::string text;
    char path[PATH_BUF_SIZE];
    if (!file || !adopath_find_resource(file, path)) return text;
    // A table is read whole: a FIFO or a device is passed over.
    const int fd = file_open_whole(path, nullptr, true);
    FILE *f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor still belongs to this function; once it succeeds,
        // fclose closes both.
        if (fd >= 0) ::close(fd);
        return text;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// Splits the lines of a table text into their three tab-separated fields;
// false at a line that has fewer (the table ends there).
template <class F> void each_row(const std::string &text, F take)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts: end becomes the text size, pos goes one past
        // it and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and comments are skipped without ending the table; "#" counts only in the
        // first column.
        if (line.empty() || line[0] == '#') continue;
        const size_t t1 = line.find('\t');
        // With no first tab, npos is passed on as it is, because npos + 1 would wrap to 0 and
        // search from the start.
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) return;
        // The third field is the rest of the line, so further tabs stay in the description:
        // "a\tb\tc\td" gives "a", "b" and "c\td".
        if (!take(line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1))) return;
    }
}

}  // namespace

const char *exp_ref_table_file(int id) { return id >= 0 && id < EXP_TBL_COUNT ? ref_files[id] : nullptr; }
const char *exp_doc_table_file(int id) { return id >= 0 && id < 3 ? doc_files[id] : nullptr; }

std::vector<exp_ref_row> exp_ref_parse(const std::string &text)
{
    std::vector<exp_ref_row> rows;
    each_row(text, [&](std::string a, std::string b, std::string c) {
        if (a.empty() || b.empty()) return false;
        rows.push_back({std::move(a), std::move(b), std::move(c)});
        return true;
    });
    return rows;
}

std::vector<exp_result_doc_row> exp_doc_parse(const std::string &text)
{
    std::vector<exp_result_doc_row> rows;
    each_row(text, [&](std::string a, std::string b, std::string c) {
        // One filled field is enough here, unlike in exp_ref_parse, so a row may leave its command
        // or name empty.
        if (a.empty() && b.empty() && c.empty()) return false;
        rows.push_back({std::move(a), std::move(b), std::move(c)});
        return true;
    });
    return rows;
}

const std::vector<exp_ref_row> &exp_ref_table(int id)
{
    // Static because a reference to it is returned for a bad id and must outlive the call.
    static const std::vector<exp_ref_row> none;
    if (id < 0 || id >= EXP_TBL_COUNT) return none;
    if (!ref_cache[id]) ref_cache[id] = std::make_unique<std::vector<exp_ref_row>>(exp_ref_parse(read_table_file(ref_files[id])));
    return *ref_cache[id];
}

const std::vector<exp_result_doc_row> &exp_doc_table(int id)
{
    static const std::vector<exp_result_doc_row> none;
    if (id < 0 || id >= 3) return none;
    if (!doc_cache[id]) doc_cache[id] = std::make_unique<std::vector<exp_result_doc_row>>(exp_doc_parse(read_table_file(doc_files[id])));
    return *doc_cache[id];
}

const char *exp_doc_lookup(int id, const char *command, const char *name)
{
    if (!command || !name) return nullptr;
    // An id out of range gives the empty table and so null. The pointer returned points into the
    // cached row and lasts only until the next reset.
    for (const exp_result_doc_row &r : exp_doc_table(id))
        if (r.command == command && r.name == name) return r.description.c_str();
    return nullptr;
}

void exp_ref_tables_reset()
{
    // This destroys the vectors, so no row reference or description pointer obtained earlier may
    // be used afterwards.
    for (auto &p : ref_cache) p.reset();
    for (auto &p : doc_cache) p.reset();
}

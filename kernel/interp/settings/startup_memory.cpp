// Named kernel buffers and their tracking table.
#include "kernel/interp/settings/startup_memory.h"
#include "kernel/interp/settings/settings_hooks.h"

#include "kernel/interp/core/edition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "kernel/data/store/dsa_store.h"
#include "kernel/data/store/stored_results.h"
#include "kernel/interp/core/host_services.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/files/temp_names.h"
#include "platform/paths.h"
#include "kernel/interp/core/kernel_startup.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/flow/line_directives.h"
#include "kernel/interp/core/win_prefs.h"

membuf_track_state membuf_track;

namespace {

void release(void *&p)
{
    if (p) {
        mem_free(p);
        p = nullptr;
    }
}

// The recorded preference of name, or the current value.
int32_t recorded_pref(const char *name, int32_t current)
{
    char v[64];
    if (!winpref_get("mem_se_w", name, nullptr, v, sizeof v))
        return current;
    const char *p = v;
    while (*p == ' ') ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!*p) return current;
    for (const char *q = p; *q; ++q)
        if (*q < '0' || *q > '9') return current;
    return (int32_t)std::atol(v);
}

// Releases the scratch stack and the macro-expansion buffer, whoever
// allocated them, and clears their pointers.
void release_macro_buffers()
{
    if (interp.workbuf.base)
        mem_free(interp.workbuf.base);
    interp.workbuf.base = interp.workbuf.top = interp.workbuf.limit = nullptr;
    if (interp.mac_name_buf)
        mem_free(interp.mac_name_buf);
    interp.mac_name_buf = nullptr;
}

}  // namespace

void *membuf_alloc(int32_t size, const char *name)
{
    void *p = mem_alloc(size <= 0 ? 1 : (size_t)size);
    if (membuf_track.count < 20) {
        int i = membuf_track.count++;
        membuf_track.address[i] = p;
        membuf_track.size[i] = p ? size : 0;
        std::snprintf(membuf_track.name[i], 8, "%s", name ? name : "");
    }
    return p;
}

bool membuf_alloc_all()
{
    int64_t mv = ksettings.maxvar;
    // A stored maxvar below 1 would give buffers of negative size: such a
    // request fails like one the system refuses (start-up then falls back
    // to the defaults).
    if (mv < 1)
        return true;
    int64_t console = 129 * mv + 216;
    int64_t capacity = 129 * mv + 200;
    membuf_track.vl_vr = membuf_alloc((int32_t)(4 * mv + 4), "vl_vr");
    membuf_track.by = membuf_alloc((int32_t)(4 * mv + 4), "by");
    membuf_track.vl_rcp = membuf_alloc((int32_t)(16 * (mv + 1)), "vl_rcp");
    membuf_track.macexp = membuf_alloc((int32_t)capacity, "macexp");
    if (!membuf_track.vl_vr || !membuf_track.by || !membuf_track.vl_rcp || !membuf_track.macexp)
        return true;
    char *line = static_cast<char *>(membuf_alloc((int32_t)console, "console"));
    membuf_track.revbuf = membuf_alloc((int32_t)console + 1, "revbuf");
    if (!line || !membuf_track.revbuf) {
        if (line) mem_free(line);
        release(membuf_track.revbuf);
        return true;
    }
    char *rev = static_cast<char *>(membuf_track.revbuf);
    rev[0] = 0;
    rev[1] = ' ';
    rev[2] = 0;
    std::memset(rev + 3, 1, (size_t)console - 2);
    history_attach(rev, (uint64_t)console, 3);
    line[0] = '\0';
    // The macro-expansion buffer and the command line in use until now
    // (set up lazily before start-up, or the buffers of the old maxvar).
    release_macro_buffers();
    if (interp.cmdline)
        mem_free(interp.cmdline);
    interp.cmdline = line;
    parse_ctx_point(&interp.parse, interp.cmdline);
    static_cast<char *>(membuf_track.macexp)[0] = '\0';
    interp.mac_name_buf = static_cast<char *>(membuf_track.macexp);
    interp.line_cap = (uint64_t)console;
    interp.mac_cap = (uint64_t)capacity;

    // The scratch stack: commands take macro-capacity slices from its top.
    int64_t scratch = std::max({4 * std::max(console, capacity), capacity + 2 * console,
                                (int64_t)271200});
    char *achar = static_cast<char *>(membuf_alloc((int32_t)scratch, "achar"));
    if (!achar)
        return true;
    interp.workbuf.base = interp.workbuf.top = achar;
    interp.workbuf.limit = achar + scratch;

    // The keyboard ring lives in a tracked block that this file releases.
    host_attach_keys(nullptr, 0);
    membuf_track.keyio = membuf_alloc((int32_t)console + 1, "keyio");
    if (!membuf_track.keyio)
        return true;
    host_attach_keys(static_cast<char *>(membuf_track.keyio), (int32_t)console + 1);

    membuf_track.regex_work = mem_alloc(1100010);
    if (!membuf_track.regex_work)
        return true;
    membuf_track.total_fixed = 0;
    for (int i = 0; i < membuf_track.count; ++i)
        membuf_track.total_fixed += membuf_track.size[i];
    return false;
}

bool membuf_init_all()
{
    // Buffers of an earlier set-up are released first, so that setting up
    // twice never loses blocks.
    membuf_free_all();
    membuf_track.count = 0;
    bool failed = membuf_alloc_all();
    if (failed)
        membuf_free_all();
    return failed;
}

void membuf_free_all()
{
    membuf_track.count = 0;
    if (membuf_track.keyio) {
        host_detach_keys(static_cast<const char *>(membuf_track.keyio));
        release(membuf_track.keyio);
    }
    // A macro-expansion buffer obtained by a failed allocation round is not
    // in use yet; the one in use goes with the scratch stack.
    if (membuf_track.macexp != interp.mac_name_buf)
        release(membuf_track.macexp);
    membuf_track.macexp = nullptr;
    release_macro_buffers();
    history_attach(nullptr, 0, 0);
    release(membuf_track.revbuf);
    if (interp.cmdline) {
        mem_free(interp.cmdline);
        interp.cmdline = nullptr;
        parse_ctx_point(&interp.parse, nullptr);
    }
    release(membuf_track.vl_rcp);
    release(membuf_track.by);
    release(membuf_track.vl_vr);
    release(membuf_track.regex_work);
}

bool matsize_probe(int32_t n)
{
    if (n < 1)
        return true;   // no matrix area of that dimension exists
    // n rows of n + 11 doubles; a dimension whose area cannot even be
    // counted is refused like one no allocator can give.
    int64_t bytes = 0;
    if (__builtin_mul_overflow((int64_t)n, (int64_t)n + 11, &bytes) ||
        __builtin_mul_overflow(bytes, (int64_t)8, &bytes))
        return true;
    void *p = mem_alloc((size_t)bytes);
    if (!p)
        return true;
    mem_free(p);
    ksettings.matsize = n;
    membuf_track.matsize_bytes = bytes;
    return false;
}

int kernel_memory_init()
{
    // The class system starts with an empty table.
    if (int rc = settings_classes_start())
        return rc;
    if (membuf_init_all()) {
        settings_classes_free();
        return 5;
    }
    if (matsize_probe(ksettings.matsize)) {
        membuf_free_all();
        settings_classes_free();
        return 6;
    }
    return 0;
}

int startup_memory_init()
{
    membuf_track.requested_maxvar = ksettings.maxvar;
    membuf_track.requested_matsize = ksettings.matsize;
    // Values from the settings file are not range-tested when read: one
    // below the limits (a hand-edited file) is refused here like an amount
    // the system will not provide, so that start-up goes on with the
    // defaults rather than failing later in the dataset store.
    const bool in_range = ksettings.maxvar >= edition::maxvar_min && ksettings.maxvar <= edition::maxvar_max &&
                          ksettings.matsize >= 10 && ksettings.matsize <= edition::matsize_max;
    if (in_range && kernel_memory_init() == 0)
        return 0;
    // The defaults, within the edition's limits.
    ksettings.maxvar = std::min<int32_t>(5000, edition::maxvar_max);
    ksettings.matsize = std::min<int32_t>(400, edition::matsize_max);
    membuf_track.defaults_used = 1;
    if (membuf_track.requested_maxvar != 5000 || membuf_track.requested_matsize != 400)
    {
        startup_message("Could not initialize using set maxvar and set matsize preferences and/or start-up options.");
        startup_message("Operating System refused to provide the memory. Trying again using defaults.");
        startup_message(nullptr);
    }
    return kernel_memory_init();
}

void memory_init_note()
{
    if (!membuf_track.defaults_used)
        return;
    char buf[160];
    interp.output_level = 1;
    disp_kmcl("\n\nNote: Korva has been initialized with{col 45}instead of\n"
              "{col 13}{hline 25}{col 45}{hline 24}\n");
    std::snprintf(buf, sizeof buf, "{col 13}. set matsize %d{col 45}. set matsize %d\n",
                  ksettings.matsize, membuf_track.requested_matsize);
    disp_kmcl(buf);
    std::snprintf(buf, sizeof buf, "{col 13}. set maxvar  %d{col 45}. set maxvar  %d\n",
                  ksettings.maxvar, membuf_track.requested_maxvar);
    disp_kmcl(buf);
    disp_kmcl("\n\n{txt}{p 7 7}\nbecause the operating system refused to provide\n"
              "sufficient memory for the requested amounts.\n"
              "Amounts are determined by your preferences and,\n"
              "except on Mac OS 9, invocation options.\n"
              "You may use the {cmd:set} command to reset\n"
              "current amounts and, optionally, preferences.\n"
              "Specify {cmd:set}'s {cmd:permanent} option\n"
              "if you wish to change your preferences.\n"
              "Your preferences are currently\n{p_end}\n");
    std::snprintf(buf, sizeof buf, "{col 13}. set matsize %d, permanent\n",
                  recorded_pref("matsize", ksettings.matsize));
    disp_kmcl(buf);
    std::snprintf(buf, sizeof buf, "{col 13}. set maxvar  %d, permanent\n{txt}\n",
                  recorded_pref("maxvar", ksettings.maxvar));
    disp_kmcl(buf);
}

void memory_table_dump()
{
    char buf[200];
    std::snprintf(buf, sizeof buf, "mtr.n = %d\n", membuf_track.count);
    disp_text(buf);
    if (membuf_track.count == 0)
        return;
    unsigned long long prev_end = 0;
    for (int i = 0; i < membuf_track.count; ++i) {
        unsigned long long a = (unsigned long long)(uintptr_t)membuf_track.address[i];
        unsigned sz = (unsigned)membuf_track.size[i];
        if (i == 0 || a < prev_end)
            std::snprintf(buf, sizeof buf, "%2d.            %08llx + %8x = %08llx  (%s)\n", i, a, sz,
                          a + sz, membuf_track.name[i]);
        else
            std::snprintf(buf, sizeof buf, "%2d. %8llx + %08llx + %8x = %08llx  (%s)\n", i,
                          a - prev_end, a, sz, a + sz, membuf_track.name[i]);
        disp_text(buf);
        prev_end = a + sz;
    }
    if (membuf_track.count == 20)
        disp_text("NTRACKS too small\n");
    std::snprintf(buf, sizeof buf, "total fixed = %llx (%lld)\n",
                  (unsigned long long)membuf_track.total_fixed, (long long)membuf_track.total_fixed);
    disp_text(buf);
}

bool membuf_realloc(int32_t n)
{
    ksettings.maxvar = n;
    membuf_track.count = 0;
    if (membuf_alloc_all()) {
        membuf_free_all();
        return true;
    }
    dsa_store *s = dsa_sys.cur;
    if (!s)
        return false;
    uint32_t old_limit = s->K_max;
    s->K_max = (uint32_t)n;
    int noisy = s->noisy;
    dsa_set_noisy(s, 0);
    int rc = dsa_start(s);
    dsa_set_noisy(s, noisy);
    if (rc != 0) {
        s->K_max = old_limit;
        membuf_free_all();
        return true;
    }
    return false;
}

void macros_drop_long(int kind)
{
    int64_t capacity = 129 * (int64_t)ksettings.maxvar + 200;
    int first = kind < 0 ? 0 : kind;
    int last = kind < 0 ? NOBJ_KINDS - 1 : kind;
    for (int k = first; k <= last; ++k) {
        nobj_rec *r = nobj_tables.kind_heads[k];
        while (r) {
            // The next object is taken before the current one is freed.
            nobj_rec *next = r->kind_next;
            if ((int64_t)r->attribute > capacity)
                nobj_free(nobj_payload(r));
            r = next;
        }
    }
}

int maxvar_change(int32_t n)
{
    ret_clear();
    settings_discard_all();
    if (n < 2048)
        n = 2048;
    if (n > MAXVAR_MAX)
        n = MAXVAR_MAX;
    int32_t old = ksettings.maxvar;
    if (n == old)
        return 0;
    // The command being run is carried into the new command-line buffer:
    // the prompt that follows reads it to decide on its blank line.
    const std::string running = interp.cmdline ? interp.cmdline : "";

    // Every named object goes to a swap file while the store is rebuilt.
    char path[PATH_BUF_SIZE];
    if (temp_file_next(path) != 0)
        return 7;
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 7;
    int wrc = nobj_write_tmpfile(fd);
    close(fd);
    if (wrc != 0) {
        file_unlink(path);
        return 8;
    }

    // Release every named object, the dataset store's tables and the buffers.
    for (int k = 0; k < NOBJ_KINDS; ++k)
        nobj_free_kind(k);
    if (dsa_sys.cur)
        dsa_release(dsa_sys.cur);
    membuf_free_all();

    int result = 0;
    if (membuf_realloc(n)) {
        result = 5;
        if (membuf_realloc(old)) {
            startup_message("Memory reallocation failed.");
            startup_message(nullptr);
            file_unlink(path);
            kernel_shutdown(900);
            return 5;   // not reached: shutdown with 900 ends the process
        }
    }

    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        interp.output_level = 3;
        disp_text("tmp file vanished; macros etc. lost\n");
    } else {
        if (nobj_reload_tmpfile(fd) != 0) {
            interp.output_level = 3;
            disp_text("error reading temp file\n");
        }
        close(fd);
    }
    file_unlink(path);
    if (interp.cmdline && interp.line_cap > 0) {
        size_t len = std::min<size_t>(running.size(), (size_t)interp.line_cap - 1);
        std::memcpy(interp.cmdline, running.data(), len);
        interp.cmdline[len] = '\0';
        // Nothing of the command is left to read.
        parse_ctx_point(&interp.parse, interp.cmdline + len);
    }

    // Macros longer than the new macro capacity cannot be used any more.
    macros_drop_long(NOBJ_GLOBAL_MACRO);
    for (int k = NOBJ_LOCAL_MACRO; k <= NOBJ_LOCAL_MACRO_LAST; ++k)
        macros_drop_long(k);
    return result;
}

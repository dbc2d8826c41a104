/*
 * Turns an unknown command word into a defined program by running the file that should define it,
 * and keeps the programs gained this way within a size limit. ado_autoload parks the interrupted
 * command line in a named object, reuses the line buffer for the quoted path, hands over to
 * do_run, then restores the line and looks for the program. Loads can nest, so each parks its
 * state under its own depth number. The global ado carries that depth and the current file id,
 * which ado_cache_trim reads before the outer load's id is put back.
 */
#include "kernel/interp/flow/ado_autoload.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/output/text/utf8_text.h"
#include "kernel/interp/flow/do_runner.h"
#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/flow/program_hooks.h"

ado_state ado;

namespace {

constexpr int KIND_COMMAND_BUFFER = 12;

// The state of one load kept while its file runs: 288 bytes, then the
// command line.
struct saved_load {
    int32_t file_id;
    uint8_t class_load;
    uint8_t pushed_back;
    uint8_t redelivered;
    uint8_t pad;
    int64_t position;     // offsets into the command line; -1 for none
    int64_t token_start;
    // Both names are copied by the size of these arrays, in both directions, so the sizes must
    // agree with interp.program_scope and interp.command_word.
    char scope[129];
    char word[129];
};
// The fields take 8 + 16 + 258 = 282 bytes, which eight-byte alignment rounds up to 288. The line
// text starts at this offset, so a larger struct needs a larger block.
constexpr size_t SAVED_BLOCK = 288;
static_assert(sizeof(saved_load) <= SAVED_BLOCK, "the saved state fits its block");

// Undecodable bytes count as characters towards the limit of 32. A leading underscore skips the
// decoding test of the first character.
bool bad_command_name(const char *word)
{
    int64_t invalid = 0;
    int64_t chars = ustr_count_chars(word, -1, &invalid) + invalid;
    if (chars > 32) return true;
    if (std::strpbrk(word, "\\!@#$%^&*()-+=[]{}:;,'\"~<>?/|.")) return true;
    if (word[0] != '_') {
        int32_t cp = 0;
        int nbytes = 0;
        if (ustr_next_char(word, -1, &cp, &nbytes) != 0) return true;
    }
    return false;
}

// The output level stays at 3 afterwards; callers that need the old one must save it themselves.
void error_line_start()
{
    interp.output_level = 3;
    disp_kmcl_header();
}

// Null for a record too short to hold the leading fields; callers skip such records.
program_cache_fields *cache_fields(nobj_rec *r)
{
    if (r->length < sizeof(program_cache_fields)) return nullptr;
    return static_cast<program_cache_fields *>(nobj_payload(r));
}

int64_t offset_in_line(const char *p)
{
    if (!p || !interp.cmdline) return -1;
    return p - interp.cmdline;
}

}  // namespace

int ado_autoload(const char *extension, int must_define)
{
    const char *word = interp.command_word;
    const bool class_load = std::strcmp(extension, "class") == 0;

    // 1. The word must be a valid command name.
    if (bad_command_name(word)) {
        // A class load is refused without a message, so its caller sees just the code.
        if (!class_load) {
            error_line_start();
            disp_kmcl("{bf}");
            disp_text(word);
            disp_kmcl("{sf}");
            disp_text(" is not a valid command name\n");
        }
        return 199;
    }

    // 2. The file along the ado-path.
    char path[PATH_BUF_SIZE];
    if (!adopath_find(word, extension, 1, path)) {
        // Not tried is not missing: the cause is named.
        if (adopath_short_of_descriptors()) return err_report(681);
        error_line_start();
        disp_text("command ");
        disp_kmcl("{bf}");
        disp_text(word);
        disp_kmcl("{sf}");
        disp_text(" is unrecognized\n");
        return 199;
    }

    // 3. Keep the state of the interrupted line under the nesting number.
    size_t line_len = interp.cmdline ? std::strlen(interp.cmdline) : 0;
    size_t path_len = std::strlen(path);
    char key[16];
    // The outermost load uses "0", and a load started by its file uses "1", so neither overwrites
    // the other's saved line.
    std::snprintf(key, sizeof key, "%d", ado.nesting);
    void *obj = nullptr;
    if (interp.cmdline && path_len + 3 <= interp.line_cap)
        obj = nobj_alloc(key, KIND_COMMAND_BUFFER, (int32_t)(line_len + 11), SAVED_BLOCK + line_len + 1);
    if (!obj) {
        error_line_start();
        disp_text("...meaning insufficient memory to load ado-file\n");
        return err_report(199);
    }
    saved_load st{};
    st.file_id = ado.file_id;
    st.class_load = ado.class_load;
    st.pushed_back = interp.parse.pushed_back;
    st.redelivered = interp.parse.redelivered;
    // Kept as offsets because the buffer is about to be overwritten and the line may come back
    // shortened.
    st.position = offset_in_line(interp.parse.position);
    st.token_start = offset_in_line(interp.parse.token_start);
    std::memcpy(st.scope, interp.program_scope, sizeof st.scope);
    std::memcpy(st.word, interp.command_word, sizeof st.word);
    std::memcpy(obj, &st, sizeof st);
    std::memcpy(static_cast<char *>(obj) + SAVED_BLOCK, interp.cmdline, line_len + 1);

    // Programs the file defines belong to its scope.
    std::string name = word;
    // The copy in name is used from here on, since word points into interp.command_word, which the
    // commands of the file overwrite.
    std::snprintf(interp.program_scope, sizeof interp.program_scope, "%s", name.c_str());
    std::snprintf(interp.cmdline, interp.line_cap, "\"%s\"", path);
    ++ado.nesting;
    ado.class_load = class_load;
    ado.file_id = interp.use_clock;
    ado.do_clears_scope = 0;
    parse_ctx_point(&interp.parse, interp.cmdline);
    int rc = do_run(1, 0);

    // 4. Put the interrupted line back.
    ado.do_clears_scope = 1;
    --ado.nesting;
    std::snprintf(key, sizeof key, "%d", ado.nesting);
    void *back = nobj_find_payload(key, KIND_COMMAND_BUFFER);
    if (!back) {
        ado.file_id = 0;
        return 9403;
    }
    std::memcpy(&st, back, sizeof st);
    const char *saved_line = static_cast<char *>(back) + SAVED_BLOCK;
    size_t n = std::strlen(saved_line);
    // A line that no longer fits is cut. Saved offsets beyond the cut are then ignored: position
    // stays where parse_ctx_point put it and token_start becomes null.
    if (n >= interp.line_cap) n = interp.line_cap - 1;
    std::memcpy(interp.cmdline, saved_line, n);
    interp.cmdline[n] = '\0';
    nobj_free(back);
    parse_ctx_point(&interp.parse, interp.cmdline);
    if (st.position >= 0 && (size_t)st.position <= n) interp.parse.position = interp.cmdline + st.position;
    interp.parse.token_start =
        st.token_start >= 0 && (size_t)st.token_start <= n ? interp.cmdline + st.token_start : nullptr;
    interp.parse.pushed_back = st.pushed_back;
    interp.parse.redelivered = st.redelivered;
    std::memcpy(interp.program_scope, st.scope, sizeof st.scope);
    std::memcpy(interp.command_word, st.word, sizeof st.word);

    // 5. Trim the cache, then the outer load is current again.
    ado_cache_trim();
    ado.class_load = st.class_load;
    ado.file_id = st.file_id;

    // 6. A failing file leaves no half-loaded programs behind.
    if (rc) {
        uint8_t saved = interp.output_level;
        interp.output_level = 4;
        std::string msg = "(error occurred while loading " + name + "." + extension + ")\n";
        disp_text(msg.c_str());
        interp.output_level = saved;
        // This reaches beyond the failing file: idle programs cached from earlier files go too and
        // must be loaded again.
        program_drop_unused();
        return rc;
    }

    // 7. The file must have defined its command.
    if (!must_define) return 0;
    // The interrupted line's scope is back in force here, so the program must be visible to the
    // caller and not merely inside its own file.
    void *prog = class_load ? stored_program_find_visible(name.c_str(), interp.program_scope)
                            : stored_program_find(name.c_str(), interp.program_scope, 1);
    if (prog) return 0;
    error_line_start();
    disp_text("command ");
    disp_kmcl("{bf}");
    disp_text(name.c_str());
    disp_kmcl("{sf}");
    std::string tail = " not defined by " + name + "." + extension + "\n";
    disp_text(tail.c_str());
    return 199;
}

void ado_cache_trim()
{
    // Totals and candidates are worked out afresh each round, because one drop can remove several
    // programs.
    for (;;) {
        uint32_t total = 0;
        nobj_rec *victim = nullptr;
        int32_t victim_stamp = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM]; r; r = r->kind_next) {
            program_cache_fields *f = cache_fields(r);
            if (!f || f->file_id == 0) continue;
            total += (uint32_t)r->length;
            if (f->scope[0]) continue;  // other programs of a file go with its main program
            int32_t stamp = f->last_use;
            bool running = f->running != 0;
            // With a main program stamped 5 and a helper stamped 9, the file counts as used at 9,
            // so another file stamped 7 goes first.
            if (f->file_scope) {
                // The run of the file's programs: the newest stamp, and no
                // member may be running.
                for (nobj_rec *o = nobj_tables.kind_heads[NOBJ_PROGRAM]; o; o = o->kind_next) {
                    program_cache_fields *g = cache_fields(o);
                    if (!g || !g->file_scope || std::strcmp(g->scope, r->name) != 0) continue;
                    if (g->last_use > stamp) stamp = g->last_use;
                    if (g->running) running = true;
                }
            }
            // A program stamped with the present clock value is in current use and is no
            // candidate.
            if (running || stamp >= interp.use_clock) continue;
            if (!victim || stamp < victim_stamp) {
                victim = r;
                victim_stamp = stamp;
            }
        }
        if (!victim) return;
        program_cache_fields *vf = cache_fields(victim);
        // The oldest candidate belongs to the load that has just ended, so trimming stops even
        // when the cache is over its limit.
        if (vf->file_id == ado.file_id) return;
        // With adosize 1000 a total of 999999 bytes ends the trimming, while 1000000 still drops a
        // program. The 64-bit product keeps large settings from overflowing.
        if ((int64_t)total < (int64_t)ado.adosize * 1000) return;
        char name[NOBJ_NAME_MAX + 1];
        std::memcpy(name, victim->name, sizeof name);
        stored_program_drop(name);
    }
}

void program_drop_unused()
{
    nobj_rec *r = nobj_tables.kind_heads[NOBJ_PROGRAM];
    while (r) {
        // The link is read first because r may be freed below; name and main_program are likewise
        // taken before nobj_free.
        nobj_rec *next = r->kind_next;
        program_cache_fields *f = cache_fields(r);
        if (f && f->file_id != 0 && !f->running) {
            // A file's main program takes its file's Kavu functions along.
            char name[NOBJ_NAME_MAX + 1];
            std::memcpy(name, r->name, sizeof name);
            const bool main_program = f->scope[0] == '\0';
            nobj_free(nobj_payload(r));
            if (main_program) stored_program_kavu_members_drop(name);
        }
        r = next;
    }
}

// Autoloading and the autoload cache: see the header.
#include "kernel/kavu/compiler/kv_autoload.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kernel/interp/core/interp_break.h"
#include "kernel/interp/core/interp_state.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/settings/creturn_settings.h"
#include "kernel/interp/settings/startup_prefs.h"
#include "kernel/kavu/compiler/klib_file.h"
#include "kernel/kavu/vm/kv_value.h"
#include "kernel/output/text/disp.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/interp/core/files/file_open.h"
#include "kernel/interp/core/break_poll.h"
#include "platform/fs.h"

namespace {

constexpr uint8_t LEVEL_TEXT = 1;

bool break_pending() { return interp.break_flag != 0; }

// Examines one container for (cls, name).
void ko_read_function(ko_search_state *s, bool load, const char *cls, const char *name, bool search,
                      const std::string &where)
{
    std::unique_ptr<klib_dir> d(new (std::nothrow) klib_dir);
    if (!d) {
        s->status = 4;
        return;
    }
    const int fd = klib_open(d.get(), where, KLIB_READ | KLIB_QUIET, search);
    if (fd < 0) {
        s->status = 4;
        return;
    }
    const int32_t at = klib_find_member(d.get(), cls, name);
    if (at == 0) {
        file_close(fd);
        s->status = 1;
        return;
    }
    klib_member_head h;
    if (::lseek(fd, at, SEEK_SET) != at || klib_read_member(fd, cls, name, &h)) {
        file_close(fd);
        s->status = 4;
        return;
    }
    s->stamp = h.stamp;
    if (h.stamp < KLIB_STAMP_MIN || h.stamp > KLIB_STAMP_MAX) {
        file_close(fd);
        s->status = h.stamp < KLIB_STAMP_MIN ? 2 : 3;
        return;
    }
    if (!load) {
        file_close(fd);
        s->status = 0;
        return;
    }
    // A member is checked before anything runs or walks it: its sizes must
    // agree, its file must hold them (before they size its block) and its
    // code must stay inside its words.
    if (!klib_member_fits(fd, at, h)) {
        file_close(fd);
        s->status = 4;
        return;
    }
    const bool member = name && *name;
    KavuValue *f = member ? kv_new_function(nullptr, cls, name, static_cast<uint64_t>(h.bytes))
                          : kv_new_function(nullptr, cls, nullptr, static_cast<uint64_t>(h.bytes));
    if (!f) {
        file_close(fd);
        s->status = 4;
        return;
    }
    auto *code = static_cast<int32_t *>(f->data);
    const bool read_ok = [&] {
        auto *p = reinterpret_cast<char *>(code);
        size_t left = static_cast<size_t>(h.bytes);
        while (left > 0) {
            const long k = plat_read_stoppable(fd, p, left, win_break_now);
            if (k <= 0) return false;
            p += k;
            left -= static_cast<size_t>(k);
        }
        return true;
    }();
    file_close(fd);
    if (!read_ok || !klib_code_walk_ok(code, h.words, h.element)) {
        kv_free_function(f);
        s->status = 4;
        return;
    }
    klib_clear_loaded(code, h.words, h.element);
    f->rows = h.words;
    f->cols = h.element;
    f->eltype = h.organisation;
    f->view = 1;
    m_albytes += static_cast<int64_t>(f->bytes);
    s->loaded = f;
    s->status = 0;
}

void note_candidate(ko_search_state *s)
{
    if (s->status != 2 && s->status != 3) return;
    if (s->cand_kind == 3) return;
    if (s->cand_kind == 2 && s->status != 3) return;
    s->cand_kind = s->status;
    s->cand_stamp = s->stamp;
    s->cand_path = s->path;
}

void ko_search(ko_search_state *s, bool load, const char *cls, const char *name)
{
    char found[PATH_BUF_SIZE];
    if (!adopath_find(cls, "ko", 1, found)) {
        s->status = 1;
        return;
    }
    s->path = found;
    win_pump_pending(0);
    if (break_pending()) return;
    ko_read_function(s, load, cls, name, false, s->path);
    if (s->status != 0) note_candidate(s);
}

void klib_search(ko_search_state *s, bool load, const char *cls, const char *name)
{
    const std::string &list = setv.kavulibs;
    size_t p = 0;
    while (p < list.size()) {
        const size_t a = list.find_first_not_of(" :;", p);
        if (a == std::string::npos) break;
        size_t b = list.find_first_of(" :;", a);
        if (b == std::string::npos) b = list.size();
        p = b;
        s->path = list.substr(a, b - a);
        win_pump_pending(0);
        if (break_pending()) return;
        ko_read_function(s, load, cls, name, true, s->path);
        if (s->status == 0) return;
        note_candidate(s);
    }
    s->status = 1;
}

// The release of a compiler stamp as the note prints it: 1400 "14.0",
// 1520 "15.2", 825 "8.25".
std::string release_text(int stamp)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%02d", stamp / 100, stamp % 100);
    std::string t = buf;
    if (t.size() > 1 && t.back() == '0') t.pop_back();
    return t;
}

}  // namespace

void kv_autoload(ko_search_state *s, bool load, const char *cls, const char *name)
{
    *s = ko_search_state();
    std::string c = cls ? cls : "", n = name ? name : "";
    if (c.empty() && n.empty()) return;
    if (c.empty()) std::swap(c, n);
    if (perm_settings.kavukofirst) {
        ko_search(s, load, c.c_str(), n.c_str());
        if (s->status != 0 && !break_pending()) klib_search(s, load, c.c_str(), n.c_str());
    } else {
        klib_search(s, load, c.c_str(), n.c_str());
        if (s->status != 0 && !break_pending()) ko_search(s, load, c.c_str(), n.c_str());
    }
    if (s->status == 0 || break_pending() || interp.quiet_level > LEVEL_TEXT || s->cand_kind == 0) return;
    std::string t = "{p}\n(";
    if (!n.empty()) t += c + "::" + n;
    else t += c;
    t += "() in " + s->cand_path + ",\ncompiled by Korva " + release_text(s->cand_stamp) + ",\nis too " +
         (s->cand_kind == 2 ? "old" : "new") + " to be run by this version of Korva\nand so was ignored)\n{p_end}\n";
    disp_kmcl_at(LEVEL_TEXT, t);
}

KavuValue *kv_autoload_function(const char *cls, const char *name)
{
    ko_search_state s;
    kv_autoload(&s, true, cls, name);
    return s.status == 0 ? s.loaded : nullptr;
}

bool kv_locate_function(const char *cls, const char *name, std::string *where)
{
    ko_search_state s;
    kv_autoload(&s, false, cls, name);
    if (s.status != 0) return false;
    *where = s.path;
    return true;
}

KavuValue *kv_find_or_load(const char *scope, const char *name, const char *subname)
{
    if (KavuValue *f = kv_find_function(scope, name, subname)) return f;
    return kv_autoload_function(name, subname);
}

void kv_reset_code_ptrs()
{
    kv_generation = 2;
    for (nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION]; r; r = r->kind_next) {
        auto *f = static_cast<KavuValue *>(nobj_payload(r));
        // Lookup caches hold no references: clearing them is enough. Class
        // and structure definitions keep no caches of this kind.
        if (f->data && f->cols != -1 && f->cols != -2) klib_clear_loaded(static_cast<int32_t *>(f->data), f->rows, 1);
        if (f->view && f->name) f->name->stamp = 1;
    }
}

void kv_purge_autoloaded()
{
    const int64_t limit = static_cast<int64_t>(perm_settings.kavucache) * 1024;
    // The least recently run autoloaded function that nothing else holds
    // goes first (of equal stamps the one later in the list); one sorted
    // pass instead of a walk per function freed. Freeing a definition can
    // release what it held, so the pass repeats while over the limit.
    while (m_albytes > limit) {
        struct candidate {
            KavuValue *f;
            uint32_t stamp;
            size_t order;
        };
        std::vector<candidate> list;
        size_t order = 0;
        for (nobj_rec *r = nobj_tables.kind_heads[KV_KIND_FUNCTION]; r; r = r->kind_next, ++order) {
            auto *f = static_cast<KavuValue *>(nobj_payload(r));
            if (!f->view || f->refcount != 1 || !f->name) continue;
            const auto st = static_cast<uint32_t>(f->name->stamp);
            if (st > static_cast<uint32_t>(kv_generation)) continue;
            list.push_back({f, st, order});
        }
        if (list.empty()) return;
        std::sort(list.begin(), list.end(), [](const candidate &a, const candidate &b) {
            return a.stamp != b.stamp ? a.stamp < b.stamp : a.order > b.order;
        });
        for (const candidate &c : list) {
            if (m_albytes <= limit) return;
            if (c.f->refcount != 1) continue;
            kv_free_function(c.f);
        }
    }
}

// Style catalogues from the style and scheme files along the ado path.
#include "kernel/graphics/style/style_catalogue.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <memory>
#include <vector>

#include "kernel/interp/core/names.h"
#include "kernel/interp/core/nobj_store.h"
#include "kernel/interp/core/parse_ctx.h"
#include "kernel/interp/core/files/adopath.h"
#include "kernel/programs/cls/cls_array.h"
#include "kernel/programs/cls/cls_copy.h"
#include "kernel/programs/cls/cls_item.h"
#include "kernel/programs/cls/cls_ref.h"
#include "kernel/interp/core/files/path_rules.h"
#include "kernel/interp/settings/l10n_texts.h"
#include "kernel/interp/core/files/file_open.h"

// The suffix a file name must carry from its first dot on. The folder scan and the subfolder
// lookup both read it, so it must be set before a catalogue is built.
std::string style_ext = ".style";

namespace {

// Once this many names are held, style_catalogue_add refuses more in the same way as duplicates,
// and the scan passes over them without an error.
constexpr int CAT_MAX = 500;
constexpr int SLOT = 129;
constexpr int PATH_ELEMENT_MAX = 5287;

struct style_entry {
    std::string name;
    std::string label;
    // INT_MAX when the file gives no usable sequence, which sorts the entry after the numbered
    // ones.
    int sequence;
};

struct style_catalogue {
    std::vector<style_entry> entries;
};

// Set just before the first ui_resources_load, so the resources are loaded at most once, and only
// if a label asks for them.
bool ui_loaded = false;

// Adds a name with its default label; false when added.
bool style_catalogue_add(style_catalogue *c, const std::string &name)
{
    // The first entry of a name wins, so a style in an earlier folder of the path hides one of the
    // same name further on.
    for (const style_entry &e : c->entries)
        if (e.name == name) return true;
    if (static_cast<int>(c->entries.size()) >= CAT_MAX) return true;
    style_entry e{name, name, INT_MAX};
    // The default label is the name with an ASCII capital: "red" becomes "Red".
    if (!e.label.empty() && e.label[0] >= 'a' && e.label[0] <= 'z') e.label[0] = static_cast<char>(e.label[0] - 32);
    c->entries.push_back(e);
    return false;
}

// Adds the styles of one folder to the catalogue. A folder that is too long or cannot be opened
// adds nothing and is no error.
void style_dir_scan(const std::string &folder_in, const std::string &kind, style_catalogue *c)
{
    std::string folder = folder_in.empty() ? "." : folder_in;
    if (folder.size() >= PATH_ELEMENT_MAX) return;
    char buf[PATH_BUF_SIZE];
    std::snprintf(buf, sizeof buf, "%s", folder.c_str());
    path_expand_home(buf, 0);
    folder = buf;
    DIR *d = ::opendir(folder.c_str());
    if (!d) return;
    const size_t k = kind.size();
    while (dirent *ent = ::readdir(d)) {
        std::string name = ent->d_name;
        // Names are matched in lower case, but the file is opened through ent->d_name, since its
        // own spelling matters on a case-sensitive file system.
        for (char &ch : name)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        const std::string full = folder + "/" + ent->d_name;
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        // The size test comes first so that name[k] exists. With kind "color" (k = 5),
        // "color-red.style" passes and gives the style "red" from position 6.
        if (name.size() <= k + 1 || name[k] != '-' || name.compare(0, k, kind) != 0) continue;
        const size_t dot = name.find('.', k + 1);
        // The comparison runs from the first dot to the end, so "color-a.b.style" is refused.
        if (dot == std::string::npos || name.compare(dot, std::string::npos, style_ext) != 0) continue;
        const std::string style = name.substr(k + 1, dot - k - 1);
        if (style.size() > 128) continue;
        int seq = INT_MAX;
        char label[SLOT];
        // A template file stands for fifteen styles: "p#box" with sequence 20 gives p1box at 20 up
        // to p15box at 34. They keep their default labels; the label read from the file is not
        // used.
        if (style.compare(0, 2, "p#") == 0) {
            if (style_file_header(folder.c_str(), ent->d_name, &seq, label)) continue;
            const std::string rest = style.substr(2);
            for (int i = 1; i <= 15; ++i) {
                const std::string n = "p" + std::to_string(i) + rest;
                if (n.size() > 128) continue;
                if (style_catalogue_add(c, n)) continue;
                // A template without a sequence line stays at the largest
                // number instead of running past it.
                const long long s = static_cast<long long>(seq) + i - 1;
                c->entries.back().sequence = s > INT_MAX ? INT_MAX : static_cast<int>(s);
            }
            continue;
        }
        // Files for single numbered p styles are passed over; such names enter the catalogue only
        // through a template.
        if (style.size() >= 2 && style[0] == 'p' && style[1] >= '0' && style[1] <= '9') continue;
        // Adding before reading spares opening the file of a duplicate. It also supplies the
        // default label, which stays when the header has none; an unreadable file takes the entry
        // out again.
        if (style_catalogue_add(c, style)) continue;
        std::snprintf(label, sizeof label, "%s", c->entries.back().label.c_str());
        if (style_file_header(folder.c_str(), ent->d_name, &seq, label)) {
            c->entries.pop_back();
            continue;
        }
        c->entries.back().sequence = seq;
        c->entries.back().label = label;
    }
    ::closedir(d);
}

// Stores the texts as array member kind, from index 0, of a global class object, which is created
// when absent. An existing object that is no class instance gives 1.
int style_list_object_set(const std::string &object, const std::string &kind, const std::vector<std::string> &texts)
{
    cls_item *item = cls_find_simple(object.c_str());
    if (!item) {
        if (cls_new_global(&item, object.c_str(), "null", false)) return 1;
    }
    cls_item *inst = cls_follow_quiet(item);
    if (cls_kind_of(inst) != CLS_CLASS) return 1;
    if (cls_add_array_member(inst, kind.c_str())) return 1;
    cls_item *arr = cls_follow_quiet(cls_member(inst, kind.c_str()));
    if (!arr) return 1;
    for (size_t i = 0; i < texts.size(); ++i)
        if (cls_array_set_string(arr, static_cast<int64_t>(i), texts[i].c_str())) return 1;
    return 0;
}

int style_catalogue_build(const char *object, const char *kind, style_catalogue *c)
{
    const char *ado = static_cast<const char *>(nobj_find_payload("S_ADO", 2));
    if (!ado) return 1;
    const std::string pattern = std::string(kind) + style_ext;
    char sub[PATH_BUF_SIZE];
    adopath_subdir(pattern.c_str(), sub);
    char folder[PATH_BUF_SIZE];
    const char *cursor = nullptr;
    // Each path element is scanned twice, the folder itself and then its subfolder for this kind,
    // so the folder's own files win over the subfolder's.
    while ((cursor = style_value_lookup(folder, ado, cursor))) {
        style_dir_scan(folder, kind, c);
        char joined[PATH_BUF_SIZE];
        if (folder[0]) path_join(joined, folder, sub);
        else std::snprintf(joined, sizeof joined, "%s", sub);
        style_dir_scan(joined, kind, c);
    }
    std::vector<style_entry> &e = c->entries;
    // Names are unique, so sequence and then byte order of the name fix the result whatever order
    // readdir gave. The cap of 500 entries keeps this below 125,000 comparisons.
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j)
            if (e[j].sequence < e[i].sequence ||
                (e[j].sequence == e[i].sequence && std::strcmp(e[j].name.c_str(), e[i].name.c_str()) < 0))
                std::swap(e[i], e[j]);
    // Index i means the same style in both arrays, so both are filled from the sorted entries.
    std::vector<std::string> names, labels;
    for (const style_entry &x : e) {
        names.push_back(x.name);
        labels.push_back(x.label);
    }
    if (style_list_object_set(object, kind, names)) return 1;
    if (style_list_object_set(style_label_object(object), kind, labels)) {
        // Names without matching labels must not remain: both objects go whole, with arrays of
        // other kinds, and a later style_files_load builds what it needs again.
        style_object_drop(object);
        style_object_drop(style_label_object(object).c_str());
        return 1;
    }
    return 0;
}

}  // namespace

std::string style_label_object(const char *object)
{
    // The cut at 122 characters leaves room for the six of "_LABEL" within 128.
    return std::string(object, strnlen(object, 122)) + "_LABEL";
}

// Returns true when the file cannot be opened. The label buffer must hold SLOT bytes and is left
// as it was unless a label is found, so callers preset it.
bool style_file_header(const char *folder, const char *file, int *sequence, char *label)
{
    *sequence = INT_MAX;
    char path[PATH_BUF_SIZE];
    path_join(path, folder, file);
    // Only a regular file is a style: a FIFO would hold the read. The file
    // is opened once, so what is checked is what is read.
    const int fd = file_open_whole(path, nullptr, true);
    std::FILE *f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        // When fdopen fails the descriptor still belongs to this function; after success, closing
        // the stream closes it.
        if (fd >= 0) ::close(fd);
        return true;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(f, std::fclose);
    bool had_seq = false, had_label = false;
    std::string line;
    int ch;
    bool more = true;
    while (more && !(had_seq && had_label)) {
        line.clear();
        more = false;
        while ((ch = std::getc(f)) != EOF) {
            more = true;
            if (ch == '\r' || ch == '\n') {
                // CR, LF and either pair of the two count as one line end; any other byte read
                // ahead is put back.
                const int other = ch == '\r' ? '\n' : '\r';
                const int next = std::getc(f);
                if (next != other && next != EOF) std::ungetc(next, f);
                break;
            }
            // Characters past the 79th are read but dropped.
            if (line.size() < 79) line += static_cast<char>(ch);
        }
        if (!more && line.empty()) break;
        std::vector<char> text(line.begin(), line.end());
        text.push_back('\0');
        parse_ctx pc{};
        parse_ctx_point(&pc, text.data());
        const std::string first = tok_next(&pc, TOK_SEP_COMMAND);
        if (first == "sequence") {
            const std::string v = tok_next(&pc, TOK_SEP_COMMAND);
            // Text that is no integer leaves INT_MAX, yet the line still counts as the sequence
            // line.
            if (int_text_check(v.c_str()) == 0) *sequence = std::atoi(v.c_str());
            had_seq = true;
        } else if (first == "label") {
            std::string v = tok_next(&pc, TOK_SEP_COMMAND);
            if (!v.empty() && v[0] == '"') v.erase(0, 1);
            if (v == "resource") {
                std::string key = tok_next(&pc, " ");
                if (!key.empty() && key[0] == '"') key.erase(0, 1);
                if (!key.empty()) {
                    if (!ui_loaded) {
                        ui_loaded = true;
                        ui_resources_load();
                    }
                    l10n_text("style", key.c_str(), label, SLOT);
                }
            } else {
                if (v.size() > 128) v.resize(128);
                if (!v.empty()) std::snprintf(label, SLOT, "%s", v.c_str());
            }
            had_label = true;
        }
    }
    return false;
}

// Copies the next path element to out and returns where to go on, or null at the end. The caller
// passes that position back as cursor; null starts the list.
const char *style_value_lookup(char *out, const char *list, const char *cursor)
{
    out[0] = '\0';
    const char *p = cursor ? cursor : list;
    while (*p == ' ' || (cursor && *p == ';')) ++p;
    if (!*p) return nullptr;
    std::string element;
    if (*p == '"') {
        if (p[1] == '\0') return nullptr;
        // Without a closing quote the element runs to the end of the list.
        const char *q = std::strchr(p + 1, '"');
        element.assign(p + 1, q ? q : p + std::strlen(p));
        p = q ? q + 1 : p + std::strlen(p);
    } else if (p[0] == '`' && p[1] == '"') {
        // Compound quotes nest, so the element ends only where depth returns to 0; inner pairs
        // stay in its text. An unclosed one ends the walk.
        int depth = 0;
        const char *q = p;
        for (;; ++q) {
            if (!*q) return nullptr;
            if (q[0] == '`' && q[1] == '"') {
                ++depth;
                ++q;
            } else if (q[0] == '"' && q[1] == '\'') {
                if (--depth == 0) break;
                ++q;
            }
        }
        element.assign(p + 2, q);
        p = q + 2;
        if (*p) ++p;
    } else {
        const char *q = p;
        while (*q && *q != ' ' && *q != ';') ++q;
        element.assign(p, q);
        p = q;
    }
    // An overlong element ends the whole walk, so the elements after it are not visited.
    if (element.size() > PATH_ELEMENT_MAX) return nullptr;
    std::snprintf(out, PATH_BUF_SIZE, "%s", element.c_str());
    // Only a system-folder word is replaced; other folders stay as typed.
    sysdir_expand(out);
    // If the expansion did no more than append a slash, the element is put back as typed.
    if (out == element + "/") std::snprintf(out, PATH_BUF_SIZE, "%s", element.c_str());
    path_expand_home(out, 0);
    return p;
}

int style_files_load(const char *object, const char *kind)
{
    if (cls_item *item = cls_find_simple(object)) {
        cls_item *inst = cls_follow_quiet(item);
        // A kind already stored is not scanned again, so files added later show up only after the
        // object is dropped.
        if (cls_kind_of(inst) != CLS_CLASS || cls_member(inst, kind)) return 0;
    }
    style_catalogue c;
    return style_catalogue_build(object, kind, &c);
}

int style_ext_scheme()
{
    // The suffix stays ".scheme" after the return; style_files_load_styles sets its own and
    // restores the earlier one.
    style_ext = ".scheme";
    return style_files_load("__STYLES", "scheme");
}

int style_files_load_styles(const char *kind)
{
    const std::string saved = style_ext;
    style_ext = ".style";
    const int rc = style_files_load("__STYLES", kind);
    style_ext = saved;
    return rc;
}

void style_object_drop(const char *object)
{
    cls_item *item = cls_find_simple(object);
    if (!item || cls_kind_of(cls_follow_quiet(item)) != CLS_CLASS) return;
    const char *t = object;
    // cls_strip_global may move t, so t and not object names what is dropped.
    cls_strip_global(&t);
    cls_drop_global(t, false);
}

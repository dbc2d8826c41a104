// The settings file: a small keyed text store with atomic rewrites.
#include "platform/settings_store.h"

#include "platform/fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/paths.h"

namespace {

struct entry {
    std::string key, name, value;
};

// The store compares key paths and names with ASCII letters folded to
// lower case; other bytes stand for themselves.
char fold(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; }

// A key path or a name in its folded form.
std::string folded(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = fold(c);
    return out;
}

bool same_nocase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// True when key is path itself or lies below it.
bool key_within(const std::string &key, const std::string &path)
{
    if (same_nocase(key, path))
        return true;
    return key.size() > path.size() && key[path.size()] == '\\' &&
           same_nocase(key.substr(0, path.size()), path);
}

std::string escape(const std::string &s, bool is_name)
{
    std::string out;
    // A name that begins as a comment or a key line would be read as one.
    if (is_name && !s.empty() && (s[0] == '#' || s[0] == '['))
        out += '\\';
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=': out += is_name ? "\\=" : "="; break;
        case ']': out += is_name ? "\\]" : "]"; break;
        default: out += c;
        }
    }
    return out;
}

// Reads an escaped text up to stop (0: the end); returns the position after it.
size_t unescape(const std::string &line, size_t pos, char stop, std::string &out)
{
    out.clear();
    while (pos < line.size() && (stop == 0 || line[pos] != stop)) {
        char c = line[pos++];
        if (c == '\\' && pos < line.size()) {
            char d = line[pos++];
            out += d == 'n' ? '\n' : d == 'r' ? '\r' : d;
        } else {
            out += c;
        }
    }
    return pos;
}

// The entries of a file's text, its lines ending at LF, CR LF or CR. False
// (errno EOVERFLOW) when it holds more than SETTINGS_MAX_ENTRIES entries:
// what a file may ask the store to hold is bounded by count as well as by
// bytes.
bool parse(const std::string &text, std::vector<entry> *entries)
{
    entries->clear();
    std::string key, line;
    for (size_t i = 0; i <= text.size();) {
        const size_t end = text.find_first_of("\r\n", i);
        const size_t stop = end == std::string::npos ? text.size() : end;
        line.assign(text, i, stop - i);
        i = stop + 1;
        if (end != std::string::npos && text[end] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            unescape(line, 1, ']', key);
            continue;
        }
        entry e;
        e.key = key;
        size_t pos = unescape(line, 0, '=', e.name);
        if (pos >= line.size())
            continue;  // no "=": not an entry
        if (entries->size() >= SETTINGS_MAX_ENTRIES) {
            entries->clear();
            errno = EOVERFLOW;
            return false;
        }
        unescape(line, pos + 1, 0, e.value);
        entries->push_back(std::move(e));
    }
    return true;
}

std::string render(const std::vector<entry> &entries)
{
    // Keys in order of first appearance, each with its values in order: the
    // entries are grouped by key in one pass.
    std::unordered_map<std::string, size_t> group_of;
    std::vector<std::vector<const entry *>> groups;
    for (const entry &e : entries) {
        const auto at = group_of.emplace(folded(e.key), groups.size());
        if (at.second)
            groups.emplace_back();
        groups[at.first->second].push_back(&e);
    }
    std::string out = "# Korva settings; rewritten whole by the program\n";
    for (const std::vector<const entry *> &g : groups) {
        out += "[" + escape(g.front()->key, true) + "]\n";
        for (const entry *e : g)
            out += escape(e->name, true) + "=" + escape(e->value, false) + "\n";
    }
    return out;
}

// Where the entries of one key path and name are: the folded key path and
// name joined by a NUL, which neither holds.
std::string slot_key(const std::string &key, const std::string &name) { return folded(key) + '\0' + folded(name); }

// The entries of a file with the first entry of each key path and name, so
// that a value is found and set without a walk over the file.
struct entry_table {
    std::vector<entry> entries;
    std::unordered_map<std::string, size_t> first;

    void reindex()
    {
        first.clear();
        for (size_t i = 0; i < entries.size(); ++i)
            first.emplace(slot_key(entries[i].key, entries[i].name), i);
    }
    const entry *find(const std::string &key, const std::string &name) const
    {
        const auto it = first.find(slot_key(key, name));
        return it == first.end() ? nullptr : &entries[it->second];
    }
};

// The parsed file of the last read, with the identity of the file it came
// from: a read whose file is unchanged (same device, inode, size and
// modification time) uses it instead of parsing the file again.
struct parsed_cache {
    bool valid = false;
    bool refused = false;   // the file holds too many values: none is read
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime{};
    entry_table table;
};
parsed_cache cache;

// Changes held back while a batch is open; written in one rewrite when the
// outermost batch closes.
struct pending_op {
    enum kind_t { SET, DELETE, COPY } kind;
    std::string key, name, value;   // COPY: from key to name
};
int batch_depth = 0;
std::vector<pending_op> pending;

// The entries of the file at path, or null when it cannot be read.
const entry_table *read_entries(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        cache.valid = false;
        return nullptr;
    }
    if (cache.valid && cache.path == path && cache.dev == st.st_dev && cache.ino == st.st_ino &&
        cache.size == st.st_size && cache.mtime.tv_sec == st.st_mtim.tv_sec &&
        cache.mtime.tv_nsec == st.st_mtim.tv_nsec) {
        if (!cache.refused)
            return &cache.table;
        errno = EOVERFLOW;
        return nullptr;
    }
    std::string text;
    if (!plat_read_file(path, text, false, SETTINGS_MAX_BYTES)) {
        cache.valid = false;
        return nullptr;
    }
    cache.valid = false;
    // A file refused for its count of values is remembered as refused, so
    // that the reads after it do not parse it again.
    cache.refused = !parse(text, &cache.table.entries);
    if (cache.refused)
        cache.table = entry_table();
    else
        cache.table.reindex();
    cache.path = path;
    cache.dev = st.st_dev;
    cache.ino = st.st_ino;
    cache.size = st.st_size;
    cache.mtime = st.st_mtim;
    cache.valid = true;
    if (!cache.refused)
        return &cache.table;
    errno = EOVERFLOW;
    return nullptr;
}

void apply_set(entry_table &t, const std::string &k, const std::string &n, const std::string &v)
{
    const auto at = t.first.emplace(slot_key(k, n), t.entries.size());
    if (!at.second) {
        t.entries[at.first->second].value = v;
        return;
    }
    t.entries.push_back({k, n, v});
}

void apply_delete(std::vector<entry> &entries, const std::string &k, const std::string &n)
{
    std::vector<entry> kept;
    for (entry &e : entries) {
        bool drop = n.empty() ? key_within(e.key, k) : (same_nocase(e.key, k) && same_nocase(e.name, n));
        if (!drop)
            kept.push_back(std::move(e));
    }
    entries.swap(kept);
}

// The tree of from copied over the tree of to (taken before the old to is
// removed, so a source inside the target survives as the copy).
void apply_copy(std::vector<entry> &entries, const std::string &from, const std::string &to)
{
    std::vector<entry> copies;
    for (const entry &e : entries)
        if (key_within(e.key, from))
            copies.push_back({to + e.key.substr(from.size()), e.name, e.value});
    apply_delete(entries, to, std::string());
    for (entry &e : copies)
        entries.push_back(std::move(e));
}

void apply_op(entry_table &t, const pending_op &op)
{
    switch (op.kind) {
    case pending_op::SET: apply_set(t, op.key, op.name, op.value); break;
    case pending_op::DELETE:
        apply_delete(t.entries, op.key, op.name);
        t.reindex();
        break;
    case pending_op::COPY:
        apply_copy(t.entries, op.key, op.name);
        t.reindex();
        break;
    }
}

// 1 with errno kept as err.
int failed(int err)
{
    errno = err ? err : EIO;
    return 1;
}

// Runs body, a public routine's work: a failure to get memory (or any
// other exception of the library) ends it as a failure with errno ENOMEM,
// the parsed file of the last read forgotten, so that no exception leaves
// the store.
template <class F> int guarded(F body)
{
    try {
        return body();
    } catch (const std::exception &) {
        cache.valid = false;
        cache.table = entry_table();
        return failed(ENOMEM);
    }
}

// Runs change on the entries under the lock and writes the result back.
// 0, or 1 with errno telling why.
template <class F> int modify(F change)
{
    std::string path;
    if (settings_path(path) != 0)
        return failed(ENOENT);
    size_t cut = path.rfind('/');
    std::string dir = cut == std::string::npos ? std::string(".") : path.substr(0, cut);
    if (cut != std::string::npos && plat_make_dirs(dir, 0700) != 0)
        return failed(errno);
    std::string lock_path = path + ".lock";
    int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        return failed(errno);
    while (::flock(lock, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int err = errno;
            ::close(lock);
            return failed(err);
        }
    }
    int rc = 1;
    int err = 0;
    // The lock is let go however the change ends.
    try {
        std::string text;
        entry_table t;
        if (plat_read_file(path, text, false, SETTINGS_MAX_BYTES) && parse(text, &t.entries)) {
            t.reindex();
            change(t);
            rc = plat_write_file_atomic(dir, path, render(t.entries));
        }
        if (rc)
            err = errno;
    } catch (const std::exception &) {
        rc = 1;
        err = ENOMEM;
    }
    cache.valid = false;
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return rc ? failed(err) : 0;
}

}  // namespace

int settings_path(std::string &out)
{
    const char *env = std::getenv("KORVA_PREFS");
    if (env && *env) {
        out = env;
        return 0;
    }
    std::string base;
    if (plat_xdg_dir("XDG_CONFIG_HOME", ".config", base) != 0)
        return 1;
    out = base + "/korva/settings";
    return 0;
}

int settings_get(const char *key_path, const char *name, std::string &value)
{
    return guarded([&]() -> int {
        std::string path;
        if (!key_path || !name || settings_path(path) != 0)
            return 1;
        // A change held back in an open batch is what a reader sees.
        bool copied = false;
        for (const pending_op &op : pending)
            copied = copied || op.kind == pending_op::COPY;
        if (copied) {
            // A held-back copy: read from the entries as the batch will leave them.
            const entry_table *file = read_entries(path);
            entry_table t = file ? *file : entry_table();
            for (const pending_op &op : pending)
                apply_op(t, op);
            if (const entry *e = t.find(key_path, name)) {
                value = e->value;
                return 0;
            }
            return 1;
        }
        for (size_t i = pending.size(); i-- > 0;) {
            const pending_op &op = pending[i];
            if (op.kind == pending_op::DELETE) {
                if (op.name.empty() ? key_within(key_path, op.key)
                                    : (same_nocase(op.key, key_path) && same_nocase(op.name, name)))
                    return 1;
            } else if (same_nocase(op.key, key_path) && same_nocase(op.name, name)) {
                value = op.value;
                return 0;
            }
        }
        const entry_table *t = read_entries(path);
        const entry *e = t ? t->find(key_path, name) : nullptr;
        if (!e)
            return 1;
        value = e->value;
        return 0;
    });
}

void settings_system_path(std::string &out)
{
    const char *dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string first = dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : std::string();
    if (first.empty() || first[0] != '/')
        first = "/etc/xdg";
    if (first.size() > 1 && first.back() == '/')
        first.pop_back();
    out = first + "/korva/settings";
}

int settings_get_system(const char *key_path, const char *name, std::string &value)
{
    return guarded([&]() -> int {
        if (!key_path || !name)
            return 1;
        std::string path, text;
        settings_system_path(path);
        if (!plat_read_file(path, text, false, SETTINGS_MAX_BYTES))
            return 1;
        std::vector<entry> entries;
        if (!parse(text, &entries))
            return 1;
        for (const entry &e : entries)
            if (same_nocase(e.key, key_path) && same_nocase(e.name, name)) {
                value = e.value;
                return 0;
            }
        return 1;
    });
}

int settings_set(const char *key_path, const char *name, const char *value)
{
    return guarded([&]() -> int {
        if (!key_path || !name)
            return 1;
        std::string k = key_path, n = name, v = value ? value : "";
        if (batch_depth > 0) {
            pending.push_back({pending_op::SET, k, n, v});
            return 0;
        }
        return modify([&](entry_table &t) { apply_set(t, k, n, v); });
    });
}

int settings_delete(const char *key_path, const char *name)
{
    return guarded([&]() -> int {
        if (!key_path)
            return 1;
        std::string k = key_path, n = name ? name : "";
        if (batch_depth > 0) {
            pending.push_back({pending_op::DELETE, k, n, std::string()});
            return 0;
        }
        return modify([&](entry_table &t) { apply_delete(t.entries, k, n); });
    });
}

void settings_batch_begin() { ++batch_depth; }

int settings_batch_end()
{
    return guarded([&]() -> int {
        if (batch_depth == 0 || --batch_depth > 0 || pending.empty())
            return 0;
        std::vector<pending_op> ops;
        ops.swap(pending);
        return modify([&](entry_table &t) {
            for (const pending_op &op : ops)
                apply_op(t, op);
        });
    });
}

int settings_list(const char *key_path, std::vector<std::string> *subkeys,
                  std::vector<std::pair<std::string, std::string>> *values)
{
    return guarded([&]() -> int {
        if (subkeys)
            subkeys->clear();
        if (values)
            values->clear();
        std::string path;
        if (!key_path || settings_path(path) != 0)
            return 1;
        const entry_table *file = read_entries(path);
        entry_table held;
        if (!pending.empty()) {
            held = file ? *file : entry_table();
            for (const pending_op &op : pending)
                apply_op(held, op);
        }
        if (!file && pending.empty())
            return 1;
        const std::vector<entry> &entries = pending.empty() ? file->entries : held.entries;
        const std::string k = key_path;
        std::unordered_set<std::string> seen;
        for (const entry &e : entries) {
            if (values && same_nocase(e.key, k))
                values->emplace_back(e.name, e.value);
            if (!subkeys)
                continue;
            std::string below;
            if (k.empty())
                below = e.key;
            else if (e.key.size() > k.size() && key_within(e.key, k))
                below = e.key.substr(k.size() + 1);
            else
                continue;
            const std::string first = below.substr(0, below.find('\\'));
            if (!first.empty() && seen.insert(folded(first)).second)
                subkeys->push_back(first);
        }
        return 0;
    });
}

int settings_copy_tree(const char *from, const char *to)
{
    return guarded([&]() -> int {
        if (!from || !to || !*to)
            return 1;
        std::string f = from, t = to;
        if (batch_depth > 0) {
            pending.push_back({pending_op::COPY, f, t, std::string()});
            return 0;
        }
        return modify([&](entry_table &table) { apply_copy(table.entries, f, t); });
    });
}

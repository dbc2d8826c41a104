// The settings file: the input is a settings file, read through the store's
// listing and lookups. Every value reached by walking the keys must be
// found again by its key and name; a value then written (its text holding
// the bytes the file escapes) must read back as written; and the rewrite
// that wrote it must keep every other value as it was read, so that no
// entry of a file is lost or changed by the next change of a setting. A
// deletion removes only what it names.
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/settings_store.h"
#include "tests/fuzz/fuzz_common.h"

namespace {

using values_t = std::map<std::pair<std::string, std::string>, std::string>;

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c + 32);
    return s;
}

// Every value below key (the top with an empty key), by lower-case key and
// name, the first of a name as a lookup finds it; at most limit keys. A
// key or name holding a zero byte, which the store keeps but no caller
// can name, is passed over.
void walk(const std::string &key, values_t &out, int &limit)
{
    if (--limit < 0 || key.find('\0') != std::string::npos)
        return;
    std::vector<std::string> subkeys;
    std::vector<std::pair<std::string, std::string>> values;
    if (settings_list(key.c_str(), &subkeys, &values) != 0)
        return;
    for (const auto &v : values) {
        if (v.first.find('\0') != std::string::npos)
            continue;
        out.emplace(std::make_pair(lower(key), lower(v.first)), v.second);
        std::string got;
        if (settings_get(key.c_str(), v.first.c_str(), got) != 0)
            __builtin_trap();
    }
    for (const std::string &k : subkeys)
        if (!k.empty())
            walk(key.empty() ? k : key + "\\" + k, out, limit);
}

values_t snapshot()
{
    values_t all;
    int limit = 2000;
    walk("", all, limit);
    return all;
}

// The values lookups give for the keys and names of a snapshot.
values_t looked_up(const values_t &of)
{
    values_t out;
    for (const auto &e : of) {
        std::string v;
        if (settings_get(e.first.first.c_str(), e.first.second.c_str(), v) == 0)
            out.emplace(e.first, v);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init_once();
    // Two files in turn: the store keeps the last file it parsed and knows
    // it again by its identity, which a file written anew within the
    // clock's step could share.
    static int turn = 0;
    const std::string path = std::string("fz_settings_") + (turn++ % 2 ? "a" : "b");
    setenv("KORVA_PREFS", path.c_str(), 1);
    unlink(path.c_str());
    fuzz::write_file(path, std::string(reinterpret_cast<const char *>(data), size));

    const values_t before = snapshot();
    if (looked_up(before) != before)
        __builtin_trap();

    // A new value whose text holds every byte the file escapes.
    const std::string text = std::string("a\\b=c]d\r\ne\n") + "[x]\n#y";
    if (settings_set("Fz\\New", "fz=name", text.c_str()) != 0)
        return 0;
    std::string back;
    if (settings_get("fz\\new", "FZ=NAME", back) != 0 || back != text)
        __builtin_trap();
    values_t after = looked_up(before);
    if (!before.count({"fz\\new", "fz=name"}) && after != before)
        __builtin_trap();

    // Deleting the new key leaves the rest (a file that cannot be written,
    // on a full disk, is no finding).
    if (settings_delete("Fz\\New", nullptr) != 0)
        return 0;
    if (settings_get("Fz\\New", "fz=name", back) == 0)
        __builtin_trap();
    values_t rest = before;
    for (auto it = rest.begin(); it != rest.end();)
        it = it->first.first == "fz\\new" || it->first.first.rfind("fz\\new\\", 0) == 0 ? rest.erase(it)
                                                                                         : std::next(it);
    if (looked_up(rest) != rest)
        __builtin_trap();
    unlink(path.c_str());
    unlink((path + ".lock").c_str());
    return 0;
}

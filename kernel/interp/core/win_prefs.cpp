// Window settings over the settings file.
#include "kernel/interp/core/win_prefs.h"

#include <cerrno>
#include <cstring>

#include "kernel/interp/core/err_msg.h"
#include "kernel/interp/core/files/file_open.h"
#include "platform/settings_store.h"

winpref_state winpref;

namespace {

// The key of a section: below the set's branch while a set is active.
bool section_key(const char *section, std::string &key)
{
    if (!section)
        return false;
    key.clear();
    if (!winpref.active_set.empty())
        key = "MultipleWinPrefs\\" + winpref.active_set + "\\";
    key += section;
    return true;
}

}  // namespace

char *winpref_get(const char *section, const char *name, const char *dflt, char *out, int size)
{
    std::string key, value;
    bool found = out && size > 0 && name && section_key(section, key) &&
                 settings_get(key.c_str(), name, value) == 0;
    if (!found) {
        if (!dflt || !out || size <= 0)
            return nullptr;
        value = dflt;
    }
    size_t n = value.size() < (size_t)size - 1 ? value.size() : (size_t)size - 1;
    // A value cut to the buffer ends at a whole character.
    if (n < value.size())
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return out;
}

bool winpref_set(const char *section, const char *name, const char *text)
{
    std::string key;
    if (!name || !section_key(section, key))
        return true;
    return settings_set(key.c_str(), name, text ? text : "") != 0;
}

int winpref_record(const char *section, const char *name, const char *text)
{
    if (!winpref_set(section, name, text))
        return 0;
    const int err = errno;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        return file_error_rc(699, nullptr);
    if (err == ENOMEM)
        return err_report(909);
    std::string path;
    settings_path(path);
    // A settings file beyond the store's bound is not read, and is not
    // rewritten either: the value is not recorded and the file stays.
    if (err == EOVERFLOW) {
        file_error_msg(path.c_str(), "is larger than a settings file can be; it is left as it is");
        return 603;
    }
    return file_error_rc(693, path.c_str());
}

bool winpref_delete(const char *section, const char *name)
{
    std::string key;
    if (!section_key(section, key))
        return true;
    if (name && *name)
        settings_delete(key.c_str(), name);
    else
        winpref_delete_tree(winpref.active_set.empty() ? "" : ("MultipleWinPrefs\\" + winpref.active_set).c_str(),
                            section);
    return false;
}

int winpref_delete_tree(const char *parent, const char *name)
{
    if (!name || !*name)
        return 1010;
    std::string key = parent && *parent ? std::string(parent) + "\\" + name : std::string(name);
    return settings_delete(key.c_str(), nullptr) == 0 ? 0 : 1;
}

void winpref_batch_begin() { settings_batch_begin(); }
void winpref_batch_end() { settings_batch_end(); }

// The desktop's entries to the dataset in memory.
#include "include/korva/host/dataset.h"

#include <algorithm>
#include <cstring>

#include "kernel/data/store/char_store.h"
#include "kernel/data/store/dsa_changes.h"
#include "kernel/data/store/dsa_store.h"
#include "kernel/data/vars/varlist_compact.h"
#include "kernel/interp/core/kernel_settings.h"
#include "kernel/interp/core/macro_store.h"
#include "kernel/interp/core/mem_block.h"

int host_data_changed() { return data_changed_count() != 0; }

std::string host_data_sort_names()
{
    std::string names;
    const dsa_store *s = dsa_sys.cur;
    if (!s || !s->srt)
        return names;
    for (int k = 0; s->srt[k]; ++k) {
        names += dsa_slot(s->nam, (uint32_t)s->srt[k] - 1);
        names += ' ';
    }
    return names;
}

int host_data_varlist_compact(std::string &list)
{
    // varlist_compact works in place in a buffer with one name slot of 129
    // bytes for every variable the dataset may hold, and the terminator.
    const size_t size = (size_t)ksettings.maxvar * 129 + 1;
    if (list.size() >= size)
        return 1;
    char *buffer = static_cast<char *>(mem_alloc(size));
    if (!buffer)
        return 1;
    std::memcpy(buffer, list.c_str(), list.size() + 1);
    list = varlist_compact(buffer);
    mem_free(buffer);
    return 0;
}

std::string host_data_char(const char *owner, const char *name)
{
    int length = 0;
    const char *text = char_get(owner, name, &length);
    if (!text || length <= 0)
        return std::string();
    // At most size - 1 bytes, as a copy into a macro-sized buffer keeps.
    const int64_t size = (int64_t)std::min<uint64_t>(mac_capacity(), (uint64_t)char_text_limit());
    return std::string(text, (size_t)std::min<int64_t>(length, size - 1));
}

int32_t host_data_var_count() { return (int32_t)dsa_sys.mirror.K; }

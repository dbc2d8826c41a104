// The registry of dialog windows by never-reused ids.
#include "ui/dialogs/dialog_registry.h"

#include <unordered_map>
#include <vector>

namespace {

// Keeps the table from window ids to widgets and stamps each id on its widget as a Qt property, so
// lookups work in both directions. The table decides: a property counts only while its id has an
// entry with a living widget, which is why dialog_id_of checks it through dialog_entry_of. Dead
// entries go when they are looked up or at the next dialog_forget.
constexpr const char ID_PROPERTY[] = "korva_dialog_id";

std::unordered_map<uint64_t, dialog_entry> &entries()
{
    static std::unordered_map<uint64_t, dialog_entry> map;
    return map;
}

// Starts at 1 because dialog_entry_of takes 0 as no window.
uint64_t next_id = 1;

}  // namespace

uint64_t dialog_register(QWidget *w, cls_item *object, uint64_t parent, int32_t id, int kind)
{
    const uint64_t key = next_id++;
    dialog_entry e;
    e.widget = w;
    e.object = object;
    e.parent = parent;
    e.id = id;
    e.kind = kind;
    entries()[key] = e;
    w->setProperty(ID_PROPERTY, QVariant::fromValue<qulonglong>(key));
    return key;
}

dialog_entry *dialog_entry_of(dlg_window w)
{
    const uint64_t key = (uint64_t)(uintptr_t)w;
    if (!key)
        return nullptr;
    auto it = entries().find(key);
    if (it == entries().end())
        return nullptr;
    if (!it->second.widget) {
        entries().erase(it);
        return nullptr;
    }
    // The pointer holds until this entry is erased; later registrations do not move it.
    return &it->second;
}

QWidget *dialog_widget(dlg_window w)
{
    dialog_entry *e = dialog_entry_of(w);
    return e ? e->widget.data() : nullptr;
}

dlg_window dialog_id_of(const QWidget *w, bool up)
{
    for (; w; w = up ? w->parentWidget() : nullptr) {
        const QVariant v = w->property(ID_PROPERTY);
        if (v.isValid()) {
            const uint64_t key = v.toULongLong();
            if (dialog_entry_of((dlg_window)(uintptr_t)key))
                return (dlg_window)(uintptr_t)key;
        }
        if (!up)
            break;
    }
    return nullptr;
}

void dialog_forget(dlg_window w)
{
    QWidget *top = dialog_widget(w);
    // Ids are collected first, since erasing inside the loop would invalidate its iterator.
    std::vector<uint64_t> gone;
    for (auto &[key, e] : entries())
        if (!e.widget || key == (uint64_t)(uintptr_t)w || (top && top->isAncestorOf(e.widget)))
            gone.push_back(key);
    for (uint64_t key : gone)
        entries().erase(key);
}

size_t dialog_registered_count()
{
    size_t n = 0;
    for (auto &[key, e] : entries())
        n += e.widget ? 1 : 0;
    return n;
}

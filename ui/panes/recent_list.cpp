// Recent-file lists and their menus.
#include "ui/panes/recent_list.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <vector>

#include "ui/shell/gui_ui_helpers.h"

namespace {

bool is_address(const QString &s)
{
    return s.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

// A path of at most max characters: the start of its folder, "...", and
// its file name; a file name that is itself too long keeps its start.
QString compact_path(const QString &path, int max)
{
    if (path.size() <= max)
        return path;
    const int slash = path.lastIndexOf('/');
    const QString name = slash >= 0 ? path.mid(slash) : path;   // with its "/"
    const QString ellipsis = QStringLiteral("...");
    if (name.size() + ellipsis.size() > max)
        return (slash >= 0 ? name.mid(1) : name).left(max - ellipsis.size()) + ellipsis;
    return path.left(max - ellipsis.size() - name.size()) + ellipsis + name;
}

std::vector<CKrRecentFileList *> &registered()
{
    static std::vector<CKrRecentFileList *> lists;
    return lists;
}

}  // namespace

void gui_recent_list_register(CKrRecentFileList *list)
{
    if (list && !gui_recent_list_of(list->first_command_id()))
        registered().push_back(list);
}

void gui_recent_list_unregister(CKrRecentFileList *list) { std::erase(registered(), list); }

CKrRecentFileList *gui_recent_list_of(int first_command_id)
{
    for (CKrRecentFileList *l : registered())
        if (l->first_command_id() == first_command_id)
            return l;
    return nullptr;
}

bool gui_is_tmp_file(const QString &path)
{
    const int dot = path.lastIndexOf('.');
    if (dot < 0)
        return false;
    return path.mid(dot).trimmed().compare(QLatin1String(".tmp"), Qt::CaseInsensitive) == 0;
}

CKrRecentFileList::CKrRecentFileList(int first_command_id, int size) : first_id_(first_command_id), size_(size) {}

void CKrRecentFileList::SetEntries(const QStringList &entries) { entries_ = entries.mid(0, size_); }

void CKrRecentFileList::Remove(int index)
{
    if (index >= 0 && index < entries_.size())
        entries_.removeAt(index);
}

void CKrRecentFileList::Add(const QString &path)
{
    if (path.isEmpty() || size_ <= 0 || gui_is_tmp_file(path))
        return;
    if (is_address(path)) {
        // Only the entries before the last are searched: a match at the
        // last place is the one that drops off anyway.
        int found = -1;
        for (int i = 0; i + 1 < size_ && i < entries_.size(); ++i)
            if (entries_[i] == path) {
                found = i;
                break;
            }
        if (found >= 0)
            entries_.removeAt(found);
        else if (entries_.size() >= size_)
            entries_.removeLast();
        entries_.prepend(path);
        return;
    }
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    entries_.removeAll(full);
    entries_.prepend(full);
    while (entries_.size() > size_)
        entries_.removeLast();
}

QString gui_recent_caption_prefix(int i)
{
    if (i >= 1 && i <= 9)
        return QStringLiteral("&%1 ").arg(i);
    if (i == 10)
        return QStringLiteral("1&0 ");
    return QStringLiteral("%1 ").arg(i);
}

QString gui_recent_display_name(const QString &entry)
{
    if (is_address(entry))
        return entry;
    QString name = compact_path(QDir::toNativeSeparators(entry), 63);
    if (name.isEmpty())
        name = QFileInfo(entry).fileName();
    name.replace(QLatin1String("&"), QLatin1String("&&"));
    return name;
}

void gui_update_recent_files_menu(const CKrRecentFileList &list, QMenu *menu)
{
    if (!menu)
        return;
    menu->clear();
    const QStringList &e = list.entries();
    if (e.isEmpty() || e[0].isEmpty()) {
        QAction *none = menu->addAction(gui_text_menu("ITEM_NONE"));
        none->setData(0);
        none->setEnabled(false);
        return;
    }
    for (int i = 1; i <= e.size(); ++i) {
        const QString name = gui_recent_display_name(e[i - 1]);
        if (name.isEmpty())
            break;
        QAction *a = menu->addAction(gui_recent_caption_prefix(i) + name);
        a->setData(list.first_command_id() + i - 1);
        a->setEnabled(true);
    }
}

// The desktop's one file chooser over QFileDialog.
#include "ui/shell/gui_file_chooser.h"

#include <QAbstractItemView>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

// Icons and types by name: a folder is a folder; any other entry takes the
// type its name's extension gives (the file is never opened), else a plain
// file's. Qt's own provider reads a file's first bytes when its name says
// nothing, which waits for ever on a kernel file such as /proc/kmsg.
class NameIconProvider : public QFileIconProvider {
public:
    NameIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    QIcon icon(IconType kind) const override { return QFileIconProvider::icon(kind); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        const QMimeType t = by_name(info);
        if (t.isValid() && !t.isDefault()) {
            QIcon themed = QIcon::fromTheme(t.iconName());
            if (themed.isNull())
                themed = QIcon::fromTheme(t.genericIconName());
            if (!themed.isNull())
                return themed;
        }
        return QFileIconProvider::icon(File);
    }

    QString type(const QFileInfo &info) const override
    {
        // Only a regular file would be read to tell its type; a folder, a
        // device or a link to nothing is told by its kind alone.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        const QMimeType t = by_name(info);
        if (!t.isValid() || t.isDefault())
            return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
        return t.comment().isEmpty() ? t.name() : t.comment();
    }

private:
    QMimeType by_name(const QFileInfo &info) const
    {
        return names_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }
    QMimeDatabase names_;
};

// One provider for every chooser, kept for the program's life: a chooser's
// file model hands it to the thread that reads the folder, which may still
// be at work while the chooser goes.
QAbstractFileIconProvider *name_icons()
{
    static QAbstractFileIconProvider *provider = new NameIconProvider;
    return provider;
}

// The text the chooser puts into its File name box for the rows selected
// in its list: the one name, or each name between double quotes.
QString selection_text(const QModelIndexList &rows)
{
    QStringList names;
    for (const QModelIndex &i : rows)
        if (!QFileInfo(i.data(QFileSystemModel::FilePathRole).toString()).isDir())
            names << i.data().toString();
    if (names.size() > 1)
        for (QString &n : names)
            n = QLatin1Char('"') + n + QLatin1Char('"');
    return names.join(QLatin1Char(' '));
}

}  // namespace

GuiFileChooser::GuiFileChooser(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
    : QFileDialog(parent, caption, folder, filter)
{
    setOption(DontUseNativeDialog, true);
    setOption(DontUseCustomDirectoryIcons, true);
    setIconProvider(name_icons());
}

void GuiFileChooser::accept()
{
    // Several names typed between quotes select, in the list, those it
    // shows: a name that the filter hides stays unselected, and the dialog
    // would answer the selected rows alone, dropping that name without a
    // word. When the field holds names that are not the text the selected
    // rows give it, they were typed: the selection is let go, and the dialog
    // takes the field's names (and tells of any that is not there).
    const auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const auto *list = findChild<QListView *>(QStringLiteral("listView"));
    QItemSelectionModel *sel = list ? list->selectionModel() : nullptr;
    if (field && sel && fileMode() == ExistingFiles && sel->hasSelection() && field->text().contains(QLatin1Char('"')) &&
        field->text() != selection_text(sel->selectedRows()))
        sel->clearSelection();
    QFileDialog::accept();
}

QStringList gui_choose_open_files(QWidget *owner, const QString &title, const QString &folder, const QString &filter)
{
    GuiFileChooser dlg(owner, title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    if (dlg.exec() != QDialog::Accepted)
        return QStringList();
    return dlg.selectedFiles();
}

QString gui_choose_open_file(QWidget *owner, const QString &title, const QString &folder, const QString &filter)
{
    GuiFileChooser dlg(owner, title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

QString gui_choose_folder(QWidget *owner, const QString &title, const QString &folder)
{
    GuiFileChooser dlg(owner, title, folder);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

// File, path, shell and process helpers.
#include "ui/shell/gui_file_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <cstring>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "include/korva/host/format.h"
#include "include/korva/host/memory.h"
#include "platform/process.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_file_chooser.h"
#include "ui/shell/gui_regular_files.h"
#include "ui/shell/gui_text_conv.h"

namespace {

// The absolute form of a path with ".", ".." and symbolic links resolved for
// the part of it that exists; empty when it cannot be formed.
QString resolved_path(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QString rest;
    // Walk up to the longest part that exists and resolve that.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int cut = existing.lastIndexOf(QLatin1Char('/'));
        if (cut < 0)
            return absolute;
        rest = existing.mid(cut) + rest;
        existing = cut == 0 ? QStringLiteral("/") : existing.left(cut);
        if (cut == 0 && !QFileInfo::exists(existing))
            return absolute;
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return absolute;
    return QDir::cleanPath(canonical + rest);
}

bool has_wildcards(const std::string &s)
{
    return s.find_first_of("*?[") != std::string::npos;
}

// Asks whether the existing file may be replaced (No is the default).
bool confirm_replace(QWidget *parent, const QString &path)
{
    const QByteArray text =
        (QFileInfo(path).fileName() + QStringLiteral(" already exists.\nDo you want to replace it?")).toUtf8();
    return gui_msgbox_ex(GUI_MB_QUESTION, parent, text.constData(), nullptr, 0, 1,
                         static_cast<const char *>(nullptr)) == 0;
}

}  // namespace

int gui_create_file(const char *path, int flags, int mode)
{
    if (!path || !*path)
        return -1;
    return ::open(path, flags | O_CLOEXEC, (mode_t)mode);
}

bool gui_find_first_file(const char *pattern, std::string *found)
{
    if (!pattern || !*pattern)
        return false;
    glob_t g {};
    const int rc = ::glob(pattern, GLOB_NOSORT, nullptr, &g);
    bool ok = false;
    if (rc == 0 && g.gl_pathc > 0) {
        if (found)
            *found = g.gl_pathv[0];
        ok = true;
    }
    ::globfree(&g);
    return ok;
}

char16_t *gui_utf8_to_wide_alloc(const char *text)
{
    if (!text)
        return nullptr;
    const size_t len = std::strlen(text);
    if (len >= 2147483646u)
        return nullptr;
    int64_t invalid = 0;
    host_utf8_count_chars(text, (int64_t)len, &invalid);
    if (invalid != 0)
        return nullptr;
    const QString wide = QString::fromUtf8(text, (qsizetype)len);
    const size_t units = (size_t)wide.size();
    auto *block = static_cast<char16_t *>(host_mem_alloc((units + 1) * sizeof(char16_t)));
    if (!block)
        return nullptr;
    std::memcpy(block, wide.utf16(), units * sizeof(char16_t));
    block[units] = u'\0';
    return block;
}

bool gui_same_file(const char *a, const char *b)
{
    if (!a || !b || !*a || !*b)
        return false;
    return plat_same_file(a, b);
}

bool gui_same_path(const QString &a, const QString &b)
{
    const QString ra = resolved_path(a);
    const QString rb = resolved_path(b);
    if (ra.isEmpty() || rb.isEmpty())
        return false;
    // Linux file names differ by case.
    return ra == rb;
}

bool gui_file_exists(const QString &pattern)
{
    if (pattern.isEmpty())
        return false;
    const std::string p = pattern.toUtf8().toStdString();
    if (!has_wildcards(p))
        return QFileInfo::exists(pattern);
    return gui_find_first_file(p.c_str(), nullptr);
}

QString gui_path_extension(const QString &path)
{
    // Only the last component: a "." in a folder name is no extension.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = slash < 0 ? path : path.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    return name.mid(dot + 1);
}

QString gui_default_extension(int kind, int filter_index)
{
    if (kind == 1) {
        switch (filter_index) {
        case 1: return QStringLiteral(".do");
        case 2: return QStringLiteral(".ado");
        case 3: return QStringLiteral(".kavu");
        case 4: return QStringLiteral(".krbcal");
        default: return QString();
        }
    }
    if (kind == 2 && filter_index == 1)
        return QStringLiteral(".krpr");
    // A do-file and nothing else (the Review's contents): whichever type
    // the list shows.
    if (kind == 3 && filter_index >= 1)
        return QStringLiteral(".do");
    return QString();
}

bool gui_save_file_dialog(QString *out, const QString &title, const QString &filter, QWidget *parent,
                          int unused, int kind)
{
    (void)unused;
    // Nobody could answer the dialog (no display, batch mode): cancelled.
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show())
        return false;
    GuiFileChooser dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The question comes below, once the default extension is on the name.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setObjectName(QStringLiteral("gui_save_file_dialog"));
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        QString path = dialog.selectedFiles().constFirst();
        if (gui_path_extension(path).isEmpty()) {
            const int index = (int)filters.indexOf(dialog.selectedNameFilter()) + 1;
            path += gui_default_extension(kind, index);
        }
        if (gui_refuse_irregular(&dialog, path))
            return false;
        if (QFileInfo::exists(path) && !confirm_replace(&dialog, path)) {
            dialog.selectFile(QFileInfo(path).fileName());
            continue;
        }
        if (out)
            *out = path;
        return true;
    }
}

bool gui_explorer_show_file(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QString folder = QFileInfo(absolute).absolutePath();
    const QByteArray utf8 = folder.toUtf8();
    return gui_shell_open(utf8.constData()) == 1;
}

int gui_count_running_copies(const char *path)
{
    std::string program = path && *path ? std::string(path) : std::string();
    if (program.empty() && plat_self_exe(program) != 0)
        return -1;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return -1;
    ::closedir(proc);
    return plat_count_running(program);
}

int gui_file_kinds(const char *path)
{
    // Only the name's first bytes count: a longer name is judged by them.
    std::string name(path ? path : "");
    if (name.size() > FILE_KIND_NAME_MAX)
        name.resize(FILE_KIND_NAME_MAX);
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    struct kind_of_ext {
        const char *ext;
        int kind;
    };
    static const kind_of_ext table[] = {
        {".ado", 1},   {".class", 1}, {".dct", 1},  {".dlg", 1},   {".do", 1},   {".idlg", 1},
        {".kavu", 1},  {".krbcal", 1}, {".style", 1}, {".dta", 2},  {".gph", 3},  {".kmcl", 4},
        {".log", 4},   {".krhlp", 4}, {".hlp", 4},  {".ihlp", 4},  {".krsem", 5}, {".krpr", 6},
    };
    for (const kind_of_ext &k : table)
        if (name.ends_with(k.ext))
            return k.kind;
    return 0;
}

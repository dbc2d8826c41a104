// Text conversion and the thin system wrappers of the interface.
#include "ui/shell/gui_text_conv.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QTextStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVariant>
#include <QWidget>

#include "include/korva/host/files.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/memory.h"
#include "platform/process.h"
#include "ui/msgbox/gui_msgbox.h"
#include "ui/shell/gui_file_chooser.h"

namespace {

// Carries text between UTF-8 char buffers and QString, and wraps system calls so that callers get
// plain strings and int results. Text coming in mostly passes through gui_cstring_from_utf8, and
// text going into a fixed buffer through gui_cstring_to_utf8_buf, whose n leaves out the NUL: a
// buffer must hold n + 1 bytes. The one thing remembered between calls is browse_preset, which
// gui_browse_folder reads and rewrites. Result conventions differ, so check each before using it:
// gui_shell_open gives 1 for success, gui_desktop_shell_execute gives 0.
constexpr int SMALL_BUFFER = 460;
constexpr int PATH_TEXT_MAX = 5286;

QString from_wide(const std::u16string &w)
{
    // The length is passed along, so a NUL inside the text does not end it.
    return QString::fromUtf16(w.data(), (qsizetype)w.size());
}

bool valid_utf8(const char *text, int64_t len)
{
    int64_t invalid = 0;
    host_utf8_count_chars(text, len, &invalid);
    return invalid == 0;
}

// The text with every invalid sequence replaced by repl.
QString repaired(const char *text, const char *repl)
{
    const int64_t len = (int64_t)std::strlen(text);
    int64_t out_len = 0;
    // The kernel may hand back the input pointer itself instead of a new block. The result is
    // therefore copied into a QString first and freed only when it differs from text; freeing it
    // unconditionally would release the caller's string.
    char *fixed = host_utf8_fix_invalid(text, len, repl, &out_len, -1);
    if (!fixed)
        return QString();
    QString out = QString::fromUtf8(fixed, (qsizetype)out_len);
    if (fixed != text)
        host_utf8_free(fixed);
    return out;
}

// Start folder of the next gui_browse_folder. It lives as long as the process and is shared by all
// callers, so one caller's choice is where another's dialog opens.
QString browse_preset;

}  // namespace

QString gui_utf8_to_cstring_raw(const char *text)
{
    if (!text || !*text)
        return QString();
    const int64_t len = (int64_t)std::strlen(text);
    // QString::fromUtf8 would quietly put replacement characters in place of bad bytes, so
    // validity is tested first and the caller can tell that a repair is needed.
    if (!valid_utf8(text, len))
        return QString();
    return QString::fromUtf8(text, (qsizetype)len);
}

QString gui_cstring_from_utf8(const char *text)
{
    // The kernel's own conversion, which repairs with U+FFFD.
    std::u16string wide;
    host_utf8_to_utf16(&wide, text);
    return from_wide(wide);
}

QString gui_utf8_to_cstring_fallback(const char *text)
{
    // An empty result here means either no text or invalid text; the test after it separates the
    // two, and only invalid text goes on to the repair. The bytes 'a', 0xFF, 'b' come out as
    // "a?b".
    QString out = gui_utf8_to_cstring_raw(text);
    if (!out.isEmpty() || !text || !*text)
        return out;
    return repaired(text, "?");
}

char *gui_cstring_to_utf8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The extra byte is for the NUL. The block passes to the caller, who has to release it with
    // the kernel's matching call, not with free or delete.
    char *block = static_cast<char *>(host_mem_alloc((size_t)utf8.size() + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, utf8.constData(), (size_t)utf8.size());
    block[utf8.size()] = '\0';
    return block;
}

int gui_cstring_to_utf8_buf(const QString &text, char *buffer, int n)
{
    if (n <= 0 || !buffer)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    // When the text is longer than n, utf8[copy] is the first byte left out; if that is a
    // continuation byte, the cut lies inside a character. For "abcé" (5 bytes) and n = 4, byte 4
    // is the second half of é, so copy drops to 3, where the lead byte stands, and "abc" is
    // stored.
    int copy = utf8.size() < n ? (int)utf8.size() : n;
    // Never a part of a character: back up over continuation bytes.
    if (copy < utf8.size())
        while (copy > 0 && ((unsigned char)utf8[copy] & 0xC0) == 0x80)
            --copy;
    std::memcpy(buffer, utf8.constData(), (size_t)copy);
    buffer[copy] = '\0';
    return copy;
}

int gui_compare_utf8_cstring(const char *text, const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    // A null text compares as an empty one.
    return std::strcmp(text ? text : "", utf8.constData());
}

bool gui_check_display_format(const QString &text, int length)
{
    QByteArray utf8 = text.toUtf8();
    // A negative length means the whole text. The length counts UTF-8 bytes, not QString units.
    if (length >= 0 && utf8.size() > length)
        utf8.truncate(length);
    return host_fmt_parse(utf8.constData(), 0, nullptr) != 0;
}

int gui_sprintf_small(char *buffer, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buffer, SMALL_BUFFER, format, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have had, without the NUL. 459 therefore
    // still fits and 460 does not; on -1 for length the buffer holds the cut text, still ended by
    // a NUL.
    return n < 0 || n >= SMALL_BUFFER ? -1 : n;
}

int gui_set_window_text(QWidget *w, const char *text)
{
    // The kind of widget decides which text is set, with the window title as the last resort. A
    // kind added here needs the same branch in gui_get_window_text, or a text set would not be the
    // one read back.
    if (!w)
        return 0;
    const QString t = gui_cstring_from_utf8(text);
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(t);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(t);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(t);
    else
        w->setWindowTitle(t);
    return 1;
}

int gui_get_window_text(QWidget *w, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Ended before the widget is looked at, so a null widget leaves an empty string. It also
    // serves size 1, where gui_cstring_to_utf8_buf gets n = 0 and writes nothing.
    buffer[0] = '\0';
    if (!w)
        return 0;
    QString t;
    if (auto *label = qobject_cast<QLabel *>(w))
        t = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        t = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        t = edit->text();
    else
        t = w->windowTitle();
    // One less than size, since the conversion may put its NUL at position n.
    return gui_cstring_to_utf8_buf(t, buffer, size - 1);
}

void *gui_get_prop(QObject *o, const char *name)
{
    if (!o || !name)
        return nullptr;
    // The pointer must have been stored as void *, as gui_set_prop does. A null that was stored
    // and a name never set both read as null.
    const QVariant v = o->property(name);
    return v.isValid() ? v.value<void *>() : nullptr;
}

int gui_set_prop(QObject *o, const char *name, void *value)
{
    if (!o || !name)
        return 0;
    // Just the pointer is stored: the object does not own what it points to, so the caller keeps
    // that alive while the property may be read.
    o->setProperty(name, QVariant::fromValue(value));
    return 1;
}

int gui_message_box(QWidget *owner, const char *text, const char *unused, int type)
{
    (void)unused;
    return gui_dialog_message_box(owner, text, "Korva", type);
}

bool gui_is_privileged_user()
{
    // The effective user id counts, not the id of the user who started the process.
    return geteuid() == 0;
}

int gui_shell_open(const char *file)
{
    if (!file || !*file)
        return 0;
    // The name is one argument of its own: no shell reads it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {gui_cstring_from_utf8(file)}) ? 1 : 0;
}

namespace {

// Without the NUL: the result buffer of gui_find_executable must hold 260 bytes.
constexpr int EXECUTABLE_MAX = 259;

// The Exec= line of a desktop entry's [Desktop Entry] group; empty when none.
QString desktop_exec_line(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    bool in_entry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Each group header switches the flag on or off, so an Exec= line under a later group such
        // as [Desktop Action new] is passed over.
        if (line.startsWith(QLatin1Char('[')))
            in_entry = line == QLatin1String("[Desktop Entry]");
        else if (in_entry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

}  // namespace

int gui_find_executable(const char *file, const char *folder, char *result)
{
    if (!result)
        return 0;
    // Emptied first, so each failure below returns 0 with an empty result. The steps run from file
    // to MIME type, to the id of a desktop entry, to the entry's Exec= line, to the first word of
    // that line.
    result[0] = '\0';
    if (!file || !*file)
        return 0;
    QString path = gui_cstring_from_utf8(file);
    if (!path.startsWith(QLatin1Char('/')) && folder && *folder)
        path = gui_cstring_from_utf8(folder) + QLatin1Char('/') + path;
    if (!QFileInfo::exists(path))
        return 0;
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    // The desktop's choice of application for the type.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // Blocks the calling thread for up to five seconds. It also returns false when xdg-mime could
    // not be started.
    if (!query.waitForFinished(5000) || query.exitCode() != 0) {
        query.kill();
        return 0;
    }
    const QString id = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    // The id has to be a bare file name, because it is looked up beneath the applications folders;
    // one with a slash could lead elsewhere.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return 0;
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // An entry that was not found gives an empty path, which cannot be opened, so the one test for
    // no words covers a missing entry, a missing Exec= line and an empty one. From "viewer %f"
    // only "viewer" is used; the placeholder is dropped with the other words.
    const QStringList words = QProcess::splitCommand(desktop_exec_line(entry));
    if (words.isEmpty())
        return 0;
    std::string program = words.constFirst().toUtf8().toStdString();
    // A word with a slash is taken as a path already; a bare name is searched for, with the same
    // string as input and output.
    if (program.find('/') == std::string::npos && !plat_find_program(program, program))
        return 0;
    if (program.size() > (size_t)EXECUTABLE_MAX)
        return 0;
    std::memcpy(result, program.c_str(), program.size() + 1);
    return 1;
}

int gui_desktop_shell_execute(const QString &program, const QString &arguments, const QString &folder)
{
    if (program.isEmpty())
        return 1;
    return QProcess::startDetached(program, QProcess::splitCommand(arguments), folder) ? 0 : 1;
}

QString gui_clipboard_get_text()
{
    QClipboard *clip = QGuiApplication::clipboard();
    return clip ? clip->text() : QString();
}

int gui_clipboard_set_text(const QString &text)
{
    QClipboard *clip = QGuiApplication::clipboard();
    if (!clip)
        return 0;
    clip->setText(text);
    return 1;
}

QString gui_browse_folder(const QString &title, QWidget *owner, const QString &initial)
{
    // An empty initial folder leaves the earlier preset in force.
    if (!initial.isEmpty())
        browse_preset = initial;
    // Nobody could answer the dialog (no display, batch mode): nothing
    // chosen, the preset kept.
    if (!gui_msgbox_hooks.run && !gui_msgbox_can_show())
        return QString();
    const QString start = browse_preset.isEmpty() ? QDir::currentPath() : browse_preset;
    GuiFileChooser dialog(owner, title, start);
    dialog.setObjectName(QStringLiteral("gui_browse_folder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QString chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
    // Cancelling stores an empty string too, so the next dialog starts in the current folder
    // unless its caller names one.
    browse_preset = chosen;
    return chosen;
}

QString gui_browse_folder_preset()
{
    return browse_preset;
}

QString gui_path_directory(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // A path longer than PATH_TEXT_MAX bytes is cut at a character boundary before it is split.
    char utf8[PATH_TEXT_MAX + 1];
    gui_cstring_to_utf8_buf(path, utf8, PATH_TEXT_MAX);
    char dir[PATH_TEXT_MAX + 16];
    dir[0] = '\0';
    host_file_split_path(utf8, dir, nullptr);
    return QString::fromUtf8(dir);
}

bool gui_lexer_is_kavu_builtin(const char *word)
{
    return host_lang_kavu_builtin(word) != 0;
}

bool gui_lexer_is_function(const char *word)
{
    return host_lang_function(word) != 0;
}

bool gui_lexer_is_variadic_function(const char *word)
{
    return host_lang_variadic_function(word) != 0;
}

bool gui_lexer_is_matrix_function(const char *word)
{
    return host_lang_matscalar_function(word) != 0;
}

int gui_chars_before(const QString &text, int units)
{
    // A surrogate pair counts once, at its high half; a lone surrogate counts as a character. In
    // "a", a pair, "b", the unit position 3 gives 2 characters, and so does 2, which lies inside
    // the pair.
    const int end = std::clamp(units, 0, (int)text.size());
    int chars = 0;
    for (int i = 0; i < end; ++i)
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++chars;
    return chars;
}

int gui_units_of_chars(const QString &text, int chars)
{
    // The inverse of gui_chars_before: with the same text, 2 characters give 1 + 2 = 3 units. A
    // negative count gives 0, and one past the end gives the text's length.
    int i = 0;
    for (int k = 0; k < chars && i < (int)text.size(); ++k)
        i += text.at(i).isHighSurrogate() && i + 1 < (int)text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    return i;
}

std::string gui_utf8_cut(const std::string &s, size_t n)
{
    if (s.size() <= n)
        return s;
    // s[k] is the first byte that would be left out. For "né" (3 bytes) and n = 2 it is the second
    // byte of é, so k backs up to 1 and "n" remains.
    size_t k = n;
    while (k > 0 && ((unsigned char)s[k] & 0xC0) == 0x80)
        --k;
    return s.substr(0, k);
}

bool gui_int_from_text(const char *text, int *out)
{
    if (!text || !*text)
        return false;
    // strtoll sets errno on overflow but does not clear it, so a value left by an earlier call
    // would look like a range error.
    errno = 0;
    char *end = nullptr;
    const long long n = std::strtoll(text, &end, 10);
    // Refuses text without digits, anything after the number ("12 " with its blank included), and
    // values beyond an int: 2147483648 fits a long long but not an int. *out is left untouched on
    // failure.
    if (end == text || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return false;
    *out = static_cast<int>(n);
    return true;
}

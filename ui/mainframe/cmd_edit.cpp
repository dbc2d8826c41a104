// The Command window.
#include "ui/mainframe/cmd_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QScreen>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "include/korva/host/cmdwin.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/win_settings.h"
#include "ui/panes/pane_links.h"
#include "ui/services/command_ids.h"
#include "ui/services/gui_services.h"
#include "ui/services/gui_windows.h"
#include "ui/shell/gui_break_key.h"
#include "ui/shell/gui_text_conv.h"
#include "ui/shell/gui_ui_helpers.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_window.h"

namespace {

QPointer<CCmdEdit> command_window;
void insert_into_command(const char *utf8, QWidget *);

// The section of the window settings that keeps the Command window's font
// record, value by value ("Exists" marks a saved font).
constexpr const char *FONT_SECTION = "Command";

// The component's default style.
constexpr int STYLE_DEFAULT = 32;

int screen_dpi(const QWidget *w)
{
    const QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const int dpi = s ? (int)s->logicalDotsPerInchY() : 96;
    return dpi > 0 ? dpi : 96;
}

// Cuts the trailing run of c when the text also holds another character.
void cut_trailing(std::string &t, char c)
{
    if (t.find_first_not_of(c) == std::string::npos)
        return;
    while (!t.empty() && t.back() == c)
        t.pop_back();
}

// The kept font record (the window layer's, value by value in section
// "Command"); false when none is saved.
bool read_font(cmdwin_font *f)
{
    win_logfont lf;
    if (host_win_read_font(FONT_SECTION, &lf))
        return false;
    f->face = QString::fromStdString(lf.face).toStdU16String();
    f->height = lf.height;
    f->weight = lf.weight;
    f->italic = lf.italic ? 1 : 0;
    return true;
}

void write_font(const cmdwin_font &f)
{
    win_logfont lf;
    host_win_read_font(FONT_SECTION, &lf);
    lf.face = QString::fromStdU16String(f.face).toUtf8().toStdString();
    lf.height = f.height;
    lf.weight = f.weight;
    lf.italic = f.italic;
    host_win_save_font(FONT_SECTION, &lf);
}

// The default record: the fixed face at 10 points.
void default_font(cmdwin_font *f, int dpi)
{
    f->height = -host_mul_div(10, dpi, 72);
    f->weight = 400;
    f->italic = 0;
    f->face = gui_fixed_font_face().toStdU16String();
}

std::string editor_get_text()
{
    CCmdEdit *e = command_window.data();
    return e ? e->text().toUtf8().toStdString() : std::string();
}

void editor_set_text(const char *text, int keep_undo) { gui_command_window_set_text(text, keep_undo); }

void editor_insert(const char *text)
{
    if (CCmdEdit *e = command_window.data()) {
        e->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, (unsigned long)0, text ? text : "");
        e->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    }
}

int editor_caret()
{
    CCmdEdit *e = command_window.data();
    return e ? (int)e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS) : 0;
}

void editor_show_completions(int partial_bytes, const char *list)
{
    if (CCmdEdit *e = command_window.data())
        e->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, (unsigned long)(partial_bytes > 0 ? partial_bytes : 0),
                         list ? list : "");
}

// Shift with Page Up, Page Down, Up or Down: the Results window scrolls as
// its own scroll keys scroll it.
void editor_scroll_results(int pages, int lines)
{
    TextWindow *w = results_text_window();
    if (!w)
        return;
    for (; pages < 0; ++pages)
        w->handleScrollKey(Qt::Key_PageUp, Qt::NoModifier);
    for (; pages > 0; --pages)
        w->handleScrollKey(Qt::Key_PageDown, Qt::NoModifier);
    for (; lines < 0; ++lines)
        w->handleScrollKey(Qt::Key_Up, Qt::NoModifier);
    for (; lines > 0; --lines)
        w->handleScrollKey(Qt::Key_Down, Qt::NoModifier);
}

int editor_first_line_length()
{
    CCmdEdit *e = command_window.data();
    if (!e)
        return 0;
    const long end = e->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 0);
    return end > 0 ? (int)end : 0;
}

QString menu_text(const char *key)
{
    char buf[256];
    host_text("menu", key, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

bool clipboard_has_text()
{
    const QMimeData *m = QApplication::clipboard()->mimeData();
    return m && m->hasText();
}

// The virtual-key code the kernel's handler knows for a Qt key, 0 for none.
int virtual_key(const QKeyEvent *e)
{
    if (gui_is_break_key(e))
        return CMDWIN_VK_CANCEL;
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F9)
        return CMDWIN_VK_F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return '0' + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return CMDWIN_VK_TAB;
    case Qt::Key_Escape: return CMDWIN_VK_ESCAPE;
    case Qt::Key_PageUp: return CMDWIN_VK_PRIOR;
    case Qt::Key_PageDown: return CMDWIN_VK_NEXT;
    case Qt::Key_Up: return CMDWIN_VK_UP;
    case Qt::Key_Down: return CMDWIN_VK_DOWN;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: return 0;
    }
}

int modifiers_of(const QKeyEvent *e)
{
    int m = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        m |= CMDWIN_MOD_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        m |= CMDWIN_MOD_CTRL;
    return m;
}

}  // namespace

std::string cmdwin_trim_line(const std::string &text)
{
    std::string t = text;
    cut_trailing(t, ' ');
    cut_trailing(t, '\t');
    cut_trailing(t, '\n');
    cut_trailing(t, '\r');
    const size_t first = t.find_first_not_of('\r');
    if (first != std::string::npos && first > 0)
        t.erase(0, first);
    return t;
}

void cmdwin_font_save() { write_font(host_cmdwin_font()); }

bool cmdwin_paste_fits(size_t text_bytes, const std::string &clip, size_t selected_bytes)
{
    const size_t kept = text_bytes >= selected_bytes ? text_bytes - selected_bytes : 0;
    return kept + clip.size() < CMDWIN_PASTE_LIMIT;
}

CCmdEdit::CCmdEdit(QWidget *parent) : QsciScintilla(parent)
{
    setObjectName(QStringLiteral("commandWindow"));
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETMARGINWIDTHN, 1, 0L);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    SendScintilla(SCI_SETWRAPMODE, 2);
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1);
    SendScintilla(SCI_AUTOCSETMAXHEIGHT, 10);
    SendScintilla(SCI_AUTOCSETSEPARATOR, (unsigned long)'|');
    SendScintilla(SCI_AUTOCSETORDER, 1);
    SendScintilla(SCI_SETHSCROLLBAR, 0L);
    // Keys the kernel or the frame means for itself are taken away from the
    // component.
    auto null_key = [this](int key, int mods) {
        SendScintilla(SCI_ASSIGNCMDKEY, (unsigned long)(key + (mods << 16)), (long)SCI_NULL);
    };
    for (int k = 0; k <= 7; ++k)
        null_key(k, SCMOD_CTRL);
    for (char c : std::string("ABCEHNPQW"))
        null_key(c, SCMOD_CTRL);
    for (char c : std::string("ABCDEFGHKPQVWXYZ6"))
        null_key(c, SCMOD_CTRL | SCMOD_SHIFT);
    ReloadFont(true);
    ApplyColors();
}

void CCmdEdit::ReloadFont(bool saved)
{
    cmdwin_font kept;
    if (saved && read_font(&kept))
        host_cmdwin_font() = kept;
    else
        default_font(&host_cmdwin_font(), screen_dpi(this));
    ApplyFont();
}

CCmdEdit::~CCmdEdit()
{
    if (command_window.data() == this)
        gui_command_window_attach(nullptr);
}

void CCmdEdit::ApplyFont()
{
    host_cmdwin_apply_font(screen_dpi(this));
    const cmdwin_style &s = host_cmdwin_style();
    if (s.size >= 1)
        SendScintilla(SCI_STYLESETSIZE, STYLE_DEFAULT, (long)s.size);
    SendScintilla(SCI_STYLESETFONT, (unsigned long)STYLE_DEFAULT, s.face.c_str());
    SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, (long)s.bold);
    SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, (long)s.italic);
    SendScintilla(SCI_STYLECLEARALL);
    ApplyColors();
}

void CCmdEdit::SetFontSize(int points)
{
    host_cmdwin_font().height = -host_mul_div(points, screen_dpi(this), 72);
    host_cmdwin_font().face = gui_fixed_font_face().toStdU16String();
    ApplyFont();
}

void CCmdEdit::ApplyColors()
{
    const QPalette pal = palette();
    auto rgb = [](const QColor &c) { return (long)(c.red() | (c.green() << 8) | (c.blue() << 16)); };
    SendScintilla(SCI_STYLESETFORE, 0, rgb(pal.color(QPalette::Text)));
    SendScintilla(SCI_STYLESETBACK, 0, rgb(pal.color(QPalette::Base)));
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, rgb(pal.color(QPalette::Text)));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, rgb(pal.color(QPalette::Base)));
    SendScintilla(SCI_SETCARETFORE, rgb(pal.color(QPalette::ButtonText)));
    SendScintilla(SCI_SETSELBACK, 1, rgb(gui_report_highlight_color()));
}

bool CCmdEdit::SubmitLine()
{
    const long length = SendScintilla(SCI_GETTEXTLENGTH);
    if (length < 0 || length >= INT_MAX)
        return false;
    try {
        line_.assign((size_t)length + 1, '\0');
    } catch (const std::bad_alloc &) {
        line_.clear();
        return false;
    }
    SendScintilla(SCI_GETTEXT, (unsigned long)(length + 1), line_.data());
    line_.resize(std::strlen(line_.c_str()));
    const std::string trimmed = cmdwin_trim_line(line_);
    // A line longer than the kernel's line reader takes is refused whole
    // (never cut and run): the kernel reports it in its turn, and the text
    // stays in the window to be shortened. Without room in the keyboard
    // queue for the whole line nothing goes in.
    const uint64_t longest = host_session_line_max();
    if (longest > 0 && trimmed.size() > longest) {
        if (host_session_queue_room() < 1) {
            host_session_beep();
            return false;
        }
        host_session_push_refused_line();
        return false;
    }
    if ((int64_t)trimmed.size() + 1 > host_session_queue_room()) {
        host_session_beep();
        return false;
    }
    host_session_push_text(trimmed.c_str());
    host_session_push_key(13);
    SendScintilla(SCI_SETTEXT, (unsigned long)0, "");
    return true;
}

bool CCmdEdit::PasteText(const QString &text)
{
    if (text.isEmpty() || isReadOnly())
        return false;
    const std::string clip = text.toUtf8().toStdString();
    const long length = SendScintilla(SCI_GETTEXTLENGTH);
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    const size_t selected = end > start ? (size_t)(end - start) : 0;
    if (!cmdwin_paste_fits(length > 0 ? (size_t)length : 0, clip, selected))
        return false;
    SendScintilla(SCI_REPLACESEL, (unsigned long)0, clip.c_str());
    return true;
}

bool CCmdEdit::PasteClipboard()
{
    if (!clipboard_has_text())
        return false;
    return PasteText(gui_clipboard_get_text());
}

bool CCmdEdit::CommandEnabled(int id) const
{
    auto *self = const_cast<CCmdEdit *>(this);
    const long start = self->SendScintilla(SCI_GETSELECTIONSTART);
    const long end = self->SendScintilla(SCI_GETSELECTIONEND);
    const long length = self->SendScintilla(SCI_GETTEXTLENGTH);
    const bool selection = end > start;
    const bool writable = !isReadOnly();
    switch (id) {
    case CMD_CMDWIN_UNDO: return self->SendScintilla(SCI_CANUNDO) != 0 && writable;
    case CMD_CMDWIN_CUT: return writable && selection;
    case CMD_CMDWIN_COPY: return selection;
    case CMD_CMDWIN_PASTE: return clipboard_has_text() && writable;
    case CMD_CMDWIN_CLEAR: return selection && writable;
    case CMD_CMDWIN_SELECT_ALL: return length > 0 && !(start == 0 && end == length);
    case CMD_CHOOSE_FONT: return true;
    default: return false;
    }
}

long CCmdEdit::OnCommand(int id)
{
    switch (id & 0xFFFF) {
    case CMD_EDIT_COPY:
        copy();
        return 0;
    case CMD_CMDWIN_SELECT_ALL:
        selectAll(true);
        return 1;
    case CMD_CMDWIN_UNDO:
        SendScintilla(SCI_UNDO);
        return 1;
    case CMD_CMDWIN_CUT:
        cut();
        return 1;
    case CMD_CMDWIN_COPY:
        copy();
        return 1;
    case CMD_CMDWIN_CLEAR:
        removeSelectedText();
        return 1;
    case CMD_CMDWIN_PASTE:
        return PasteClipboard() ? 1 : 0;
    case CMD_EDIT_SELECT_ALL:
        SendScintilla(SCI_SELECTALL);
        return 0;
    case CMD_CHOOSE_FONT:
        ChooseFont();
        return 1;
    default:
        return -1;
    }
}

void CCmdEdit::ChooseFont()
{
    const cmdwin_font &f = host_cmdwin_font();
    QFont start(QString::fromStdU16String(f.face));
    const int dpi = screen_dpi(this);
    const int points = f.height < 0 ? -host_mul_div(f.height, 72, dpi) : f.height;
    if (points > 0)
        start.setPointSize(points);
    start.setBold(f.weight == 700);
    start.setItalic(f.italic != 0);
    QWidget *frame = gui_main_frame();
    const bool bracket = frame && window() == frame;
    if (bracket)
        gui_modal_windows(this, 1, 1);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, gui_font_as_shown(start), this);
    if (bracket)
        gui_modal_windows(this, 0, 1);
    if (!ok)
        return;
    host_cmdwin_font().face = chosen.family().toStdU16String();
    host_cmdwin_font().height = -host_mul_div(chosen.pointSize() > 0 ? chosen.pointSize() : 10, dpi, 72);
    host_cmdwin_font().weight = chosen.bold() ? 700 : 400;
    host_cmdwin_font().italic = chosen.italic() ? 1 : 0;
    write_font(host_cmdwin_font());
    ApplyFont();
}

void CCmdEdit::keyPressEvent(QKeyEvent *e)
{
    TakeInsertTarget();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    const int key = e->key();
    if (!isEnabled())
        return;
    if (ctrl && key == Qt::Key_V) {
        OnCommand(CMD_CMDWIN_PASTE);
        return;
    }
    // Ctrl+A selects all, as Edit > Select All does (the component's own
    // Ctrl+A is taken away from it).
    if (ctrl && !alt && !(e->modifiers() & Qt::ShiftModifier) && key == Qt::Key_A &&
        !host_session_single_key_wait()) {
        OnCommand(CMD_EDIT_SELECT_ALL);
        return;
    }
    swallow_ = false;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool waiting = host_session_single_key_wait();
    if (isListActive()) {
        if (waiting)
            return;
        if (enter)
            swallow_ = true;
        QsciScintilla::keyPressEvent(e);
        // The Enter that took the entry submits nothing.
        if (swallow_)
            swallow_ = false;
        return;
    }
    if (alt) {
        // Menu keys: the component first, then the main window.
        QsciScintilla::keyPressEvent(e);
        host_cmdwin_send_uncaptured((unsigned)e->type(), (uintptr_t)key, (intptr_t)e->modifiers());
        return;
    }
    if (waiting) {
        // A single-key wait (the more pause) takes its own keys; any other
        // character goes into the line, kept for the prompt, and the
        // output goes on.
        const QByteArray t = e->text().toUtf8();
        if (t.isEmpty()) {
            if (enter)
                host_session_push_key(13);
            return;
        }
        if (t.size() == 1 && gui_pause_key((unsigned char)t[0], length() > 0))
            return;
        // Enter after a line begun hands it over to run once the output
        // has ended; other control keys do nothing at the pause.
        if (t.size() == 1 && (unsigned char)t[0] < 32 && !enter)
            return;
    }
    const int vk = virtual_key(e);
    if (enter) {
        SubmitLine();
        return;
    }
    const bool dropped_char = key == Qt::Key_Tab || key == Qt::Key_Backtab || (ctrl && key == Qt::Key_R);
    // Tab completes only where nothing is selected: with a selection it
    // does nothing, and the selected text stays as it is.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !SendScintilla(SCI_GETSELECTIONEMPTY))
        return;
    const bool kernel_only = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    if (!dropped_char && !kernel_only) {
        // Shift with Up or Down scrolls the Results; the component keeps
        // the caret where it is then.
        const bool shift_scroll = (e->modifiers() & Qt::ShiftModifier) && (key == Qt::Key_Up || key == Qt::Key_Down);
        if (!shift_scroll && key != Qt::Key_Escape)
            QsciScintilla::keyPressEvent(e);
    }
    if (ctrl && key == Qt::Key_C)
        OnCommand(CMD_EDIT_COPY);
    if (vk != 0) {
        host_cmdwin_keydown(vk, modifiers_of(e));
    }
}

void CCmdEdit::focusInEvent(QFocusEvent *e)
{
    QsciScintilla::focusInEvent(e);
    gui_command_window_attach(this);
    // The main window coming to the front (a click on its Variables pane,
    // say) gives the Command window the focus but leaves the names going
    // into the dialog field that the user clicked into last, while its
    // dialog is open; a click or a key here takes them back.
    if (e->reason() == Qt::ActiveWindowFocusReason && insert_target_in_open_dialog())
        return;
    TakeInsertTarget();
}

void CCmdEdit::TakeInsertTarget()
{
    // Names sent from other windows are inserted here from now on.
    std::snprintf(gui_insert_target.name, sizeof gui_insert_target.name, "%s", "Command Window");
    gui_insert_target.insert = insert_into_command;
    gui_insert_target.window = this;
}

void CCmdEdit::mousePressEvent(QMouseEvent *e)
{
    TakeInsertTarget();
    QsciScintilla::mousePressEvent(e);
}

bool CCmdEdit::event(QEvent *e)
{
    // Tab is the kernel's (completion), never focus movement.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QsciScintilla::event(e);
}

void CCmdEdit::contextMenuEvent(QContextMenuEvent *e)
{
    setFocus(Qt::PopupFocusReason);
    QMenu menu(this);
    struct item {
        int id;
        const char *key;
    };
    static const item items[] = {{CMD_CMDWIN_UNDO, "EDIT_UNDO"},
                                 {0, nullptr},
                                 {CMD_CMDWIN_CUT, "EDIT_CUT"},
                                 {CMD_CMDWIN_COPY, "EDIT_COPY"},
                                 {CMD_CMDWIN_PASTE, "EDIT_PASTE"},
                                 {CMD_CMDWIN_CLEAR, "EDIT_DELETE"},
                                 {0, nullptr},
                                 {CMD_CMDWIN_SELECT_ALL, "EDIT_SELECT_ALL"},
                                 {0, nullptr},
                                 {CMD_CHOOSE_FONT, "POPUP_FONT"}};
    for (const item &it : items) {
        if (!it.key) {
            menu.addSeparator();
            continue;
        }
        QAction *a = menu.addAction(menu_text(it.key));
        a->setData(it.id);
        a->setEnabled(CommandEnabled(it.id));
    }
    if (QAction *chosen = menu.exec(e->globalPos()))
        OnCommand(chosen->data().toInt());
}

int gui_command_window_get_text(char *buffer, int size)
{
    CCmdEdit *e = command_window.data();
    if (!e)
        return -1;
    if (!buffer || size <= 0)
        return 0;
    const std::string text = gui_utf8_prefix(e->text().toUtf8().toStdString(), (size_t)size - 1);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return (int)text.size();
}

void gui_command_window_set_text(const char *text, int keep_undo)
{
    CCmdEdit *e = command_window.data();
    if (!e)
        return;
    const char *t = text ? text : "";
    e->SendScintilla(QsciScintillaBase::SCI_SETTEXT, (unsigned long)0, t);
    e->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, (unsigned long)std::strlen(t));
    if (keep_undo) {
        e->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    } else {
        e->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
        e->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
}

CCmdEdit *gui_command_window() { return command_window.data(); }

namespace {

CCmdEdit *link_edit() { return command_window.data(); }

void link_set_text(const std::string &text, bool keep_undo) { gui_command_window_set_text(text.c_str(), keep_undo); }
void link_send_char(int ch)
{
    if (CCmdEdit *e = link_edit()) {
        e->setFocus(Qt::OtherFocusReason);
        // The character takes the road of one typed into the window: at
        // the more pause it is the pause's key, otherwise it goes into the
        // line as typing does.
        int key = Qt::Key_unknown;
        if (ch == '\r')
            key = Qt::Key_Return;
        else if (ch >= 32 && ch < 127)
            key = QChar(ch).toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
        QApplication::sendEvent(e, &press);
    }
}
void link_replace_selection(const std::string &text) { editor_insert(text.c_str()); }
void link_selection(int *start, int *end)
{
    CCmdEdit *e = link_edit();
    *start = e ? (int)e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART) : 0;
    *end = e ? (int)e->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) : 0;
}
int link_char_at(int pos)
{
    CCmdEdit *e = link_edit();
    if (!e || pos < 0 || pos >= (int)e->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH))
        return 0;
    return (int)(unsigned char)e->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, (unsigned long)pos);
}
void link_empty_clear_undo() { gui_command_window_set_text("", 0); }

// The insertion target's routine for the Command window: the selection is
// replaced and undo collection goes on.
void insert_into_command(const char *utf8, QWidget *) { editor_insert(utf8); }

}  // namespace

void gui_command_window_attach(CCmdEdit *edit)
{
    command_window = edit;
    if (edit) {
        gui_cmdwin_link.window = edit;
        gui_cmdwin_link.set_text = link_set_text;
        gui_cmdwin_link.get_text = editor_get_text;
        gui_cmdwin_link.send_char = link_send_char;
        gui_cmdwin_link.replace_selection = link_replace_selection;
        gui_cmdwin_link.selection = link_selection;
        gui_cmdwin_link.char_at = link_char_at;
        gui_cmdwin_link.empty_clear_undo = link_empty_clear_undo;
    } else {
        gui_cmdwin_link = gui_cmdwin_link_t{};
        if (gui_insert_target.insert == insert_into_command)
            gui_insert_target = insert_target{};
    }
    if (edit) {
        host_cmdwin_editor().get_text = editor_get_text;
        host_cmdwin_editor().set_text = editor_set_text;
        host_cmdwin_editor().insert = editor_insert;
        host_cmdwin_editor().first_line_length = editor_first_line_length;
        host_cmdwin_editor().show_completions = editor_show_completions;
        host_cmdwin_editor().caret = editor_caret;
        host_cmdwin_editor().scroll_results = editor_scroll_results;
    } else {
        host_cmdwin_editor() = command_window_editor_t{};
    }
}

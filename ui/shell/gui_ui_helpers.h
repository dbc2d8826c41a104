// Small helpers the interface's windows and dialogs share: localised texts
// as QStrings, measuring a text and fitting a control to it, the number
// texts of the Properties pane, a silent syntax check of if and in
// qualifiers, tooltips, colours and window lookups.
#pragma once
#include <QFont>
#include <cstdint>

#include <QColor>
#include <QPointer>
#include <QString>

class QAction;
class QKeySequence;
class QMainWindow;
class QWidget;

// --- localised texts (a key without a text gives the key itself) ---

QString gui_text_menu(const char *key);
// A name or title as a line of text shows it: control characters (a line
// end, a tab) as blanks.
QString gui_text_shown(QString text);
// The same as a menu item's caption: an "&" also doubled, since a single
// one would mark the next letter and vanish.
QString gui_menu_item_text(const QString &text);
QString gui_text_ui_core(const char *key);
QString gui_text_ui_ex(const char *key);
// The text of the key formatted with the arguments; conversions says how
// each argument is rendered ("%s %d"), as the kernel's formatter takes it.
QString gui_format_menu(const char *key, const char *conversions, ...);
QString gui_format_ui_core(const char *key, const char *conversions, ...);
QString gui_format_ui_ex(const char *key, const char *conversions, ...);
// A caption as a tooltip or a list shows it: without its "&" mnemonic
// marks ("&&" stands for one "&").
QString gui_without_mnemonics(const QString &caption);
// Shows the key beside a menu item, where menus show an item's shortcut
// (the caption, a tab, the key in the desktop's spelling), for an item
// whose key the window or the control with the focus answers itself: the
// item takes no key of its own, which would take it from them. A key shown
// before is replaced.
void gui_menu_show_key(QAction *item, const QKeySequence &key);

// --- measuring and fitting ---

// The width in pixels of the text in the widget's own font.
int gui_text_width(const QWidget *w, const QString &text);
// Sets the control's text and shrinks it to the minimum width (scaled from
// 96 DPI) plus the text's width when that is less than its width; never
// widens it. The control's new width; 0 and nothing done without a control.
int gui_set_text_fit_width(QWidget *control, const QString &text, int minimum);
int gui_set_text_fit_width_utf8(QWidget *control, const char *text, int minimum);

// --- the Properties pane's numbers ---

// The count with thousands groups ("," or "." under set dp comma).
QString gui_format_count(int64_t n);
// The value printed with the format, with thousands groups; the decimal
// point is "," and the groups "." under set dp comma. Empty when the
// printed text holds the decimal character left of its decimal point.
QString gui_format_value(double x, const char *format);
// The names of the dataset's sort variables, each followed by a blank;
// empty when the data are not sorted.
QString gui_blank_list();
// A list of variables rewritten in its shortest form (runs of three or more
// consecutive variables as first-last, kernel/data/vars/varlist_compact.h);
// unchanged when it names something else or the work buffer cannot be had.
void gui_varlist_compact(QString &list);

// --- other helpers ---

// True when the text parses as [if exp] [in range] with only the allowed
// qualifiers (quietly; while a check runs, a second one answers true).
bool gui_syntax_check(const QString &text, bool allow_if, bool allow_in);

// A control's tooltip slot: the first text given stays.
struct gui_tooltip_slot {
    QPointer<QWidget> control;
};
void gui_add_tooltip(QWidget *dialog, QWidget *control, gui_tooltip_slot *slot, const QString &text);

// Each of red, green and blue c becomes the whole part of c (1 - x) + 255 x.
QColor gui_blend_to_white(const QColor &colour, double x);
// The selection colour of the report lists.
QColor gui_report_highlight_color();
// The widget of the first docked (not floating, not closed) pane of the
// window that holds the keyboard focus; null when none does.
QWidget *gui_focused_docked_pane_window(QMainWindow *window);
// The fixed-pitch face of the interface.
QString gui_fixed_font_face();
// The font as the screen shows it: the family the window system put in
// place of one it lacks (a font dialog started from the font a window
// shows, so that OK without a change keeps that look).
QFont gui_font_as_shown(const QFont &font);

// Interface text, formatting and control helpers.
#include "ui/shell/gui_ui_helpers.h"

#include <QFontInfo>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMainWindow>
#include <QWidget>

#include "include/korva/host/dataset.h"
#include "include/korva/host/format.h"
#include "include/korva/host/language.h"
#include "include/korva/host/texts.h"
#include "ui/shell/gui_app_state.h"
#include "ui/shell/gui_text_conv.h"

namespace {

// Fetches interface texts from the kernel's tables by kind and key, and prepares texts, numbers,
// colours and fonts for display. The plain getters go through lookup and the variadic ones through
// format; both give an empty QString when the kernel reports failure. Menu and ui_core texts use
// the small buffer, ui_ex texts the large one. The syntax check keeps a flag between calls so that
// it cannot run inside itself.
constexpr size_t SMALL_TEXT = 256;
constexpr size_t LARGE_TEXT = 1024;

QString lookup(const char *kind, const char *key, size_t size)
{
    std::vector<char> out(size, '\0');
    if (!host_text(kind, key, out.data(), size))
        return QString();
    return gui_cstring_from_utf8(out.data());
}

// The va_list belongs to the public wrappers, which start and end it. It is used up by the one
// kernel call, so a second pass over the arguments would need a va_copy.
QString format(const char *kind, size_t size, const char *key, const char *conversions, va_list args)
{
    std::vector<char> out(size, '\0');
    if (!host_text_format(out.data(), size, kind, key, conversions, args))
        return QString();
    return gui_cstring_from_utf8(out.data());
}

// True while gui_syntax_check is inside the kernel's check.
bool syntax_check_running = false;

}  // namespace

QString gui_text_menu(const char *key) { return lookup("menu", key, SMALL_TEXT); }
QString gui_text_ui_core(const char *key) { return lookup("ui_core", key, SMALL_TEXT); }
QString gui_text_ui_ex(const char *key) { return lookup("ui_ex", key, LARGE_TEXT); }

QString gui_text_shown(QString text)
{
    // Each control character becomes one blank, so the length and the positions in the text stay
    // the same.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text;
}

// A tab would start the shortcut column of a menu item and a single & would mark a mnemonic. Tabs
// become blanks first, then & is doubled so that the menu draws it: "R&D" is passed on as "R&&D".
QString gui_menu_item_text(const QString &text) { return gui_text_shown(text).replace(QLatin1Char('&'), QLatin1String("&&")); }

QString gui_format_menu(const char *key, const char *conversions, ...)
{
    va_list ap;
    va_start(ap, conversions);
    QString s = format("menu", SMALL_TEXT, key, conversions, ap);
    va_end(ap);
    return s;
}

QString gui_format_ui_core(const char *key, const char *conversions, ...)
{
    va_list ap;
    va_start(ap, conversions);
    QString s = format("ui_core", SMALL_TEXT, key, conversions, ap);
    va_end(ap);
    return s;
}

QString gui_format_ui_ex(const char *key, const char *conversions, ...)
{
    va_list ap;
    va_start(ap, conversions);
    QString s = format("ui_ex", LARGE_TEXT, key, conversions, ap);
    va_end(ap);
    return s;
}

QString gui_without_mnemonics(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A doubled & yields one, and a single one is dropped, also at the end of the text: "Save
        // && E&xit" becomes "Save & Exit".
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

void gui_menu_show_key(QAction *item, const QKeySequence &key)
{
    if (!item)
        return;
    // Anything after a tab is an earlier key and is cut off first, so repeated calls do not pile
    // keys up; an empty key just removes it. This changes the text alone and does not set the
    // action's shortcut.
    QString text = item->text();
    if (const int tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        text.truncate(tab);
    if (!key.isEmpty())
        text += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
    item->setText(text);
}

int gui_text_width(const QWidget *w, const QString &text)
{
    if (!w)
        return 0;
    // An & in the text is measured like any other character.
    return QFontMetrics(w->font()).horizontalAdvance(text);
}

int gui_set_text_fit_width(QWidget *control, const QString &text, int minimum)
{
    if (!control)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    gui_set_window_text(control, utf8.constData());
    const QRect r = control->geometry();
    const int w = r.width();
    const int dpi = control->logicalDpiX();
    // The minimum is a margin in pixels at 96 dpi, added to the text's width and scaled up on
    // denser screens, not down. At 120 dpi a minimum of 8 becomes 10.
    const int m = dpi > 96 ? minimum * dpi / 96 : minimum;
    const int t = gui_text_width(control, text);
    // The control may shrink but does not grow: with a margin of 10 and a text of 50, a control
    // 200 wide becomes 60. After that a longer text is held to 60 unless the caller widens the
    // control first.
    const int width = m + t < w ? m + t : w;
    control->setGeometry(r.x(), r.y(), width, r.height());
    control->update();
    return width;
}

int gui_set_text_fit_width_utf8(QWidget *control, const char *text, int minimum)
{
    return gui_set_text_fit_width(control, gui_cstring_from_utf8(text), minimum);
}

QString gui_format_count(int64_t n)
{
    char buffer[32];
    // A negative count is shown as 0; cast to unsigned it would turn into a huge number.
    host_fmt_count(buffer, (uint64_t)(n < 0 ? 0 : n));
    return QString::fromLatin1(buffer);
}

QString gui_format_value(double x, const char *fmt)
{
    char printed[512];
    // fmt must be a printf format that takes one double. Output past 511 characters is cut.
    std::snprintf(printed, sizeof printed, fmt, x);
    const std::string s = printed;
    const bool comma = host_fmt_decimal_comma() != 0;
    const char decimal = comma ? ',' : '.';
    const char group = comma ? '.' : ',';
    // The last point in the printed text is taken as the decimal point; the marks for display are
    // put in afterwards.
    const size_t point = s.rfind('.');
    const std::string left = point == std::string::npos ? s : s.substr(0, point);
    const std::string right = point == std::string::npos ? std::string() : s.substr(point + 1);
    // If the decimal mark already stands left of that point, the text cannot be regrouped without
    // ambiguity, and an empty string is returned.
    if (left.find(decimal) != std::string::npos)
        return QString();
    // Right to left: a group mark after every third digit when another
    // digit follows; leading blanks stay in front.
    std::string out;
    int digits = 0;
    for (size_t i = left.size(); i-- > 0;) {
        const char c = left[i];
        out.push_back(c);
        if (std::isdigit((unsigned char)c)) {
            ++digits;
            // For "1234567.89" the reversed text grows to "765,432,1", which turns round to
            // "1,234,567"; with the decimal comma the result is "1.234.567,89". Looking at the
            // next character keeps a mark from following a sign or blank, so "-123456" gives
            // "-123,456".
            if (digits % 3 == 0 && i > 0 && std::isdigit((unsigned char)left[i - 1]))
                out.push_back(group);
        } else {
            digits = 0;
        }
    }
    std::string result(out.rbegin(), out.rend());
    // The digits after the point are appended as printed, without grouping.
    if (point != std::string::npos)
        result += decimal + right;
    return QString::fromLatin1(result.c_str());
}

void gui_varlist_compact(QString &list)
{
    std::string text = list.toStdString();
    // The list is replaced only when the kernel returns 0; otherwise the caller's text stays as it
    // was.
    if (host_data_varlist_compact(text) == 0)
        list = gui_cstring_from_utf8(text.c_str());
}

QString gui_blank_list()
{
    // The names come from host_data_sort_names, as one text.
    const std::string names = host_data_sort_names();
    return names.empty() ? QString() : gui_cstring_from_utf8(names.c_str());
}

bool gui_syntax_check(const QString &text, bool allow_if, bool allow_in)
{
    // A call that arrives while a check is running is answered true without looking at its text,
    // so that answer says nothing about the syntax.
    if (syntax_check_running)
        return true;
    syntax_check_running = true;
    // One byte more than the limit, for the NUL that gui_cstring_to_utf8_buf may put at that
    // position.
    char line[HOST_SYNTAX_TEXT_MAX + 1];
    gui_cstring_to_utf8_buf(text, line, HOST_SYNTAX_TEXT_MAX);
    const int rc = host_lang_syntax_check(line, allow_if, allow_in);
    syntax_check_running = false;
    return rc == 0;
}

void gui_add_tooltip(QWidget *dialog, QWidget *control, gui_tooltip_slot *slot, const QString &text)
{
    (void)dialog;
    // A slot serves once: when it already names a control, the call does nothing and the first tip
    // text stays.
    if (!control || !slot || slot->control)
        return;
    slot->control = control;
    control->setToolTip(text);
}

QColor gui_blend_to_white(const QColor &colour, double x)
{
    // x is the share of white, from 0 (unchanged) to 1 (white); outside that range a channel can
    // leave 0 to 255. For 100 and 0.5 it is 50 + 127.5, cut to 177. The alpha of the colour is not
    // carried over.
    auto blend = [x](int c) { return (int)(c * (1 - x) + 255 * x); };
    return QColor(blend(colour.red()), blend(colour.green()), blend(colour.blue()));
}

QColor gui_report_highlight_color()
{
    // The styled look's report selection, else the plain look's.
    if (gui_app.app_themed)
        return QColor(220, 220, 220);
    return QColor(179, 200, 232);
}

QWidget *gui_focused_docked_pane_window(QMainWindow *window)
{
    if (!window)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    for (QDockWidget *pane : window->findChildren<QDockWidget *>()) {
        QWidget *content = pane->widget();
        // A floating pane is a window of its own and does not count as docked, even when it holds
        // the focus.
        if (!content || pane->isFloating() || !pane->isVisible())
            continue;
        // isAncestorOf is false for the widget itself, so focus on the content widget needs its
        // own test.
        if (focus == content || content->isAncestorOf(focus))
            return content;
    }
    return nullptr;
}

QString gui_fixed_font_face()
{
    return QStringLiteral("Courier New");
}

QFont gui_font_as_shown(const QFont &font)
{
    QFont shown(font);
    // QFontInfo tells which family was really matched. If the one asked for is not installed, the
    // copy names its substitute and keeps the size, weight and other settings.
    const QString family = QFontInfo(font).family();
    if (!family.isEmpty())
        shown.setFamily(family);
    return shown;
}

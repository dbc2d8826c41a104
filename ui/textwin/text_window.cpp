// The text window widget: device events, placement, scrolling, the mouse,
// keys, copying and the context menu. Painting is in text_paint.cpp, the
// Find bar in text_findbar.cpp.
// The localised texts come first: their slot table has a member that
// Qt's keyword macros would rename.
#include "ui/textwin/text_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMainWindow>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cstring>
#include <ctime>

#include "include/korva/host/cmdwin.h"
#include "include/korva/host/prefs.h"
#include "include/korva/host/session.h"
#include "include/korva/host/texts.h"
#include "include/korva/host/textwin.h"
#include "ui/services/gui_windows.h"
#include "ui/services/gui_services.h"
#include "ui/textwin/results_device.h"
#include "ui/textwin/text_findbar.h"
#include "ui/textwin/textwin_copy.h"
#include "ui/textwin/textwin_find.h"
#include "ui/textwin/textwin_font.h"
#include "ui/textwin/textwin_print.h"
#include "ui/textwin/textwin_schemes.h"
#include "ui/shell/gui_ui_helpers.h"

void (*TextWindow::beep_hook)() = [] { QApplication::beep(); };

namespace {

// The font of the Viewer text window that took a font last, which the next
// Viewer starts from.
QFont viewer_font;
bool viewer_font_taken = false;

// Copies a NUL-terminated text into a slot, cut on a character boundary so
// that no partial UTF-8 character is left at the end.
void copy_cut(char *slot, int size, const char *text)
{
    int n = (int)std::strlen(text);
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) --n;
    }
    std::memcpy(slot, text, (size_t)n);
    slot[n] = 0;
}

void menu_add(textwin_menu &m, const char *label, const char *target)
{
    if (m.count >= TEXTWIN_MENU_MAX) return;
    copy_cut(m.label[m.count], TEXTWIN_LABEL_SLOT, label);
    copy_cut(m.target[m.count], TEXTWIN_TARGET_SLOT, target);
    ++m.count;
}

QString menu_text(const char *key)
{
    char buf[256];
    return QString::fromUtf8(host_text("menu", key, buf, sizeof buf));
}

}  // namespace

TextWindow::TextWindow(int32_t kind, QWidget *parent) : QWidget(parent)
{
    textwin_defaults(&rec_);
    textwin_setup_kind(&rec_, kind);
    if (kind == TEXTWIN_RESULTS)
        textwin_new_ring(&rec_);
    else
        rec_.file = host_textwin_file_new();
    textwin_read_scheme(&rec_);
    textwin_make_brushes(&rec_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    bar_ = new QScrollBar(Qt::Vertical, this);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
        const int32_t top = v + textwin_first_index(&rec_);
        if (top != rec_.top) {
            rec_.top = top;
            update();
        }
    });
    findbar_ = new TextFindBar(this);
    findbar_->setObjectName(QStringLiteral("findBar"));
    findbar_->hide();
    bar_->installEventFilter(this);
    findbar_->installEventFilter(this);
    fast_timer_ = new QTimer(this);
    fast_timer_->setSingleShot(true);
    connect(fast_timer_, &QTimer::timeout, this, &TextWindow::fastScrollTick);
    auto_timer_ = new QTimer(this);
    auto_timer_->setInterval(10);
    connect(auto_timer_, &QTimer::timeout, this, &TextWindow::autoScrollTick);
    connect(this, &TextWindow::printWanted, this, [this] { textwin_print_contents(this); });
    // A Viewer starts from the font the Viewers last took; the first, like
    // the Results window, from the font saved for its kind, else the
    // default of size choice 0.
    if (kind == TEXTWIN_VIEWER && viewer_font_taken) {
        setTextFont(viewer_font);
    } else {
        makeDefaultFont(0);
        textwin_read_font(this);
    }
}

TextWindow::~TextWindow()
{
    if (results_text_window() == this) results_device_detach();
    host_textwin_device_release(this);
    textwin_free_store(&rec_);
}

// ---------------------------------------------------------------------------
// Fonts and placement

void TextWindow::makeDefaultFont(int size_choice)
{
    setTextFont(textwin_default_font(size_choice));
}

void TextWindow::setTextFont(const QFont &font)
{
    font_ = font;
    if (rec_.kind == TEXTWIN_VIEWER) {
        viewer_font = font;
        viewer_font_taken = true;
    }
    // Cells are whole pixels wide; a face whose advance is fractional gets
    // the difference as letter spacing, so that runs drawn as one string
    // keep to the grid as runs drawn cell by cell do.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('x'));
    const int cell = qMax(1, qRound(advance));
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, cell - advance);
    for (int k = 0; k < 8; ++k) {
        QFont v = spaced;
        v.setBold(k & 1);
        v.setItalic(k & 2);
        v.setUnderline(k & 4);
        fonts_[k] = v;
        faces_[k] = glyph_face{};   // looked up anew in the new face
    }
    const QFontMetrics fm(font_);
    ascent_ = fm.ascent();
    rec_.font_height = fm.height();
    rec_.cell_height = rec_.font_height + fm.leading() + 1 + textwin_bounded_line_gap(rec_.line_gap);
    rec_.cell_width = cell;
    place();
    update();
}

void TextWindow::setLineGap(int gap)
{
    rec_.line_gap = textwin_bounded_line_gap(gap);
    setTextFont(font_);
}

void TextWindow::applyScheme()
{
    textwin_make_brushes(&rec_);
    update();
}

QRect TextWindow::textArea() const
{
    const int bw = bar_ ? bar_->sizeHint().width() : 0;
    const int fh = findbar_ && findbar_->isVisible() ? findbar_->height() : 0;
    return QRect(0, 0, qMax(0, width() - bw), qMax(0, height() - fh));
}

void TextWindow::resizeEvent(QResizeEvent *)
{
    place();
}

void TextWindow::showEvent(QShowEvent *)
{
    place();
}

void TextWindow::place()
{
    const int bw = bar_->sizeHint().width();
    const int fh = findbar_->isVisible() ? findbar_->sizeHint().height() : 0;
    findbar_->setGeometry(0, height() - fh, width(), fh);
    bar_->setGeometry(width() - bw, 0, bw, height() - fh);
    const QRect area = textArea();
    if (area.height() < 20 || rec_.cell_height <= 0) return;
    // A window under a whole row still shows (and pages by) one row.
    rec_.rows = qMax(1, (area.height() - rec_.top_margin) / rec_.cell_height);
    rec_.columns = qMax(1, (area.width() - rec_.left_margin) / rec_.cell_width);
    updateScrollBar();
    // The line size follows the Results window on screen; a window never
    // shown (a hidden automation server's) leaves the kernel's own, so that
    // the output is laid out as on the terminal, not at a guessed width.
    if (rec_.kind == TEXTWIN_RESULTS && isVisible()) {
        const int linesize = qMin(rec_.columns, 252);
        host_textwin_results_size(this, qMax(40, linesize), qMax(1, rec_.rows - 2));
    }
    if (buffer_.size() != area.size() && !area.isEmpty()) makeBuffer(area.size(), true);
}

void TextWindow::updateScrollBar()
{
    const int32_t f = textwin_first_index(&rec_);
    const int32_t max = qMax(0, rec_.total - f - rec_.rows);
    const QSignalBlocker block(bar_);
    bar_->setRange(0, max);
    bar_->setPageStep(rec_.rows);
    bar_->setSingleStep(1);
    bar_->setValue(qMax(0, rec_.top - f));
    bar_->setEnabled(max > 0);
}

void TextWindow::scrollToPosition(int position)
{
    const int32_t f = textwin_first_index(&rec_);
    if (position == rec_.top - f) return;
    rec_.top = position + f;
    updateScrollBar();
    update();
}

void TextWindow::repaintRowOf(int32_t index)
{
    const int row = index - rec_.top;
    if (row < 0 || row >= rec_.rows + 1) return;
    update(QRect(0, rec_.top_margin + row * rec_.cell_height, textArea().width(), rec_.cell_height));
}

// ---------------------------------------------------------------------------
// The device

// The coalesced path, kept beside the device call and forced inline into
// it, with the ring's append inside: one function per line of output.
inline bool TextWindow::coalescing() const
{
    return fast_running_ && rec_.last_whole && rec_.follow_end && rec_.ring && rec_.store_kind == TEXTWIN_STORE_RING &&
           rec_.total >= rec_.rows && rec_.top == rec_.total - rec_.rows;
}

inline __attribute__((always_inline)) void TextWindow::countCoalesced(int32_t n, int32_t first)
{
    ++rec_.pending_scroll;
    // The number of the new line is the new count; a record the ring
    // cannot take (0) leaves the count as it was.
    rec_.total = n > 0 ? n : host_textwin_ring_next(rec_.ring) - 1;
    rec_.top = qMax(rec_.total - rec_.rows, first - 1);
}

inline __attribute__((always_inline)) void TextWindow::appendCoalesced(const uint8_t *line)
{
    const int32_t n = host_textwin_ring_append(rec_.ring, line, host_textwin_line_size(line));
    countCoalesced(n, host_textwin_ring_first(rec_.ring));
    if ((++lines_fed_ & 63) == 0) pumpEvents();
}

// A clock in milliseconds for the pump's once-a-frame rule. The coarse
// clock, where there is one, is read without a time-stamp counter and its
// few milliseconds of resolution are finer than the frame.
static qint64 pump_clock_ms()
{
    timespec t{};
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
#else
    clock_gettime(CLOCK_MONOTONIC, &t);
#endif
    return (qint64)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void TextWindow::pumpEvents()
{
    const qint64 now = pump_clock_ms();
    if (now - last_pump_ >= 16) {
        last_pump_ = now;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

int32_t TextWindow::device(void *data, const void *bytes, int32_t event)
{
    if (!data) return 0;
    auto *w = static_cast<TextWindow *>(data);
    // Most lines of long output take the coalesced path: kept here, where
    // the stream's call lands, so that each costs one check and the append.
    // A short line that fits before the end of the ring is stored here
    // without a call (the pump's, once in 64 lines, aside); a long line, or
    // one that sends the ring back to its start, takes the same coalesced
    // path in feed.
    if (event == HOST_KMCL_EV_LINE && bytes && w->coalescing()) {
        int32_t first = 0;
        const int32_t n = host_textwin_ring_append_short(w->rec_.ring, static_cast<const uint8_t *>(bytes), &first);
        if (n > 0) {
            w->countCoalesced(n, first);
            if ((++w->lines_fed_ & 63) == 0) w->pumpEvents();
            return 0;
        }
    }
    return w->feed(bytes, event);
}

int32_t TextWindow::feed(const void *bytes, int32_t event)
{
    if (event == HOST_KMCL_EV_FOLLOW) {
        rec_.follow_end = 1;
        return 0;
    }
    if (event >= 13 && event <= 15) {
        if (rec_.kind != TEXTWIN_VIEWER || !bytes) return 0;
        const char *label = static_cast<const char *>(bytes);
        const char *target = label + std::strlen(label) + 1;
        if (event == 13) {
            menu_add(rec_.dialogs, label, target);
        } else if (event == 15) {
            menu_add(rec_.alsosee, label, target);
        } else {
            if (rec_.jumpto.count == 0) {
                std::string top(target);
                const size_t at = top.find("##");
                if (at != std::string::npos) top.erase(at);
                menu_add(rec_.jumpto, "Top", top.c_str());
                menu_add(rec_.jumpto, "", "--");
            }
            menu_add(rec_.jumpto, label, target);
        }
        return 0;
    }
    if (event != 1 && event != 2 && event != 5) return 0;
    if (!bytes) return event == 5 ? ' ' : 0;
    const uint8_t *line = static_cast<const uint8_t *>(bytes);
    // Output following the end while the fast-scroll timer runs: the line
    // is stored and counted into the pending scroll, nothing is painted
    // until the timer's tick.
    if (event == 1 && coalescing()) {
        appendCoalesced(line);
        return 0;
    }
    const int32_t f = textwin_first_index(&rec_);
    if (rec_.follow_end && rec_.top < rec_.total - rec_.rows) {
        rec_.top = qMax(rec_.total - rec_.rows, f);
        updateScrollBar();
        update();
    }
    bool scrolled = false;
    if (rec_.last_whole) {
        if (rec_.follow_end && rec_.rows < rec_.total - rec_.top + 1) {
            if (host_pref_fast_scroll() && rec_.store_kind == TEXTWIN_STORE_RING) {
                if (fast_running_) {
                    ++rec_.pending_scroll;
                } else {
                    scrolled = true;
                    const int rate = host_pref_refresh_rate() > 0 ? host_pref_refresh_rate() : 60;
                    fast_running_ = true;
                    fast_timer_->start(1000 / rate);
                }
            } else {
                scrolled = true;
            }
        }
    } else {
        textwin_store_remove_last(&rec_);
    }
    textwin_store_append(&rec_, line, host_textwin_line_size(line));
    // The count is the store's own: a record that the ring cannot take
    // leaves the lines shown as they were.
    rec_.total = textwin_store_total(&rec_);
    rec_.last_whole = event == 1;
    const int32_t f2 = textwin_first_index(&rec_);
    if (rec_.follow_end) rec_.top = rec_.total - rec_.rows;
    rec_.top = qMax(rec_.top, f2);
    if (rec_.pending_scroll == 0) {
        updateScrollBar();
        // Scrolling repaints the text; the scroll bar repaints itself when
        // its range or position moves.
        if (scrolled || f2 != f)
            updateScrolled();
        else if (rec_.kind == TEXTWIN_RESULTS && host_pref_float_results() && gui_main_frame_made() &&
                 window() != static_cast<QWidget *>(gui_main_frame_made()))
            gui_repaint_results();   // the Results float in a frame of their own
        else
            repaintRowOf(rec_.total - 1);
    }
    // Let the window repaint during long output, at most once a frame; the
    // clock is read every 64 lines only.
    if ((++lines_fed_ & 63) == 0 || event != 1) pumpEvents();
    if (event != 5) return 0;
    if (moreAnswersAtOnce()) return ' ';
    host_textwin_title_update(1);
    pausing_ = true;
    const int key = host_textwin_read_key();
    pausing_ = false;
    return key == 0 ? ' ' : key;
}

bool TextWindow::moreAnswersAtOnce() const
{
    if (rec_.kind == TEXTWIN_VIEWER || pausing_ || host_session_starting_up() || host_session_batch() || !isVisible())
        return true;
    QWidget *main = gui_main_frame();
    if (window()->isMinimized() || (main && main->isMinimized())) return true;
    if (host_session_keys_queued() > 0) return true;
    // Something typed in the Command window's first line is to run next.
    const command_window_editor_t &editor = host_cmdwin_editor();
    if (editor.first_line_length && editor.first_line_length() > 0) return true;
    // The user works in the Data Editor (its window is the active one), or
    // edits a graph. A Data Editor merely open leaves the pause to output
    // run from the main window or the do-file editor.
    if (QWidget *editor = gui_find_data_editor(); editor && QApplication::activeWindow() == editor->window()) return true;
    return gui_graph_editor_editing();
}

void TextWindow::fastScrollTick()
{
    fast_running_ = false;
    rec_.pending_scroll = 0;
    updateScrollBar();
    updateScrolled();
}

namespace {

QEvent::Type scroll_paint_event()
{
    static const int type = QEvent::registerEventType();
    return static_cast<QEvent::Type>(type);
}

}  // namespace

// Posted at the priority of the window system's update request, so that it
// is handled in the same pass of the event loop as that request would be.
void TextWindow::updateScrolled()
{
    if (scroll_paint_posted_) return;
    scroll_paint_posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(scroll_paint_event()), Qt::LowEventPriority);
}

bool TextWindow::event(QEvent *e)
{
    if (e->type() == scroll_paint_event()) {
        scroll_paint_posted_ = false;
        paintScrolled();
        return true;
    }
    return QWidget::event(e);
}

void TextWindow::clearResults()
{
    if (textwin_new_ring(&rec_)) return;
    rec_.sel_shown = 0;
    rec_.anchor_line = -1;
    host_textwin_flush_current();
    update();
}

void TextWindow::clearPage()
{
    if (rec_.file) host_textwin_file_reset(rec_.file);
    rec_.total = 0;
    rec_.top = 0;
    rec_.sel_shown = 0;
    rec_.anchor_line = -1;
    rec_.last_whole = 1;
    rec_.follow_end = 0;
    rec_.dialogs = textwin_menu{};
    rec_.jumpto = textwin_menu{};
    rec_.alsosee = textwin_menu{};
    updateScrollBar();
    update();
}

// ---------------------------------------------------------------------------
// Mouse

int TextWindow::linkAt(const uint8_t *rec, int col, int *kind, QByteArray *target) const
{
    if (!rec) return -1;
    const host_kmcl_line parts = host_textwin_line_parts(rec);
    const uint8_t *links = parts.links;
    const char *text = parts.text;
    const int len = parts.text_length;
    const uint8_t *p = links + 1;
    for (int k = 0; k < links[0]; ++k) {
        const int start = textwin_byte_to_col(text, len, p[0]);
        const int end = textwin_byte_to_col(text, len, p[1]);
        if (start <= col && col < end) {
            if (kind) *kind = p[2];
            if (target) *target = QByteArray(reinterpret_cast<const char *>(p + 4));
            return k;
        }
        p += 4 + p[3];
    }
    return -1;
}

void TextWindow::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton && e->button() != Qt::MiddleButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus();
    rec_.button_down = 1;
    rec_.link_line = rec_.link_index = -1;
    if (rec_.sel_shown) {
        rec_.sel_shown = 0;
        update();
    }
    const QPoint pos = e->position().toPoint();
    const int row = (pos.y() - rec_.top_margin) / qMax(1, rec_.cell_height);
    const int col = qMax(0, (pos.x() - rec_.left_margin) / qMax(1, rec_.cell_width));
    const int32_t line = rec_.top + row;
    rec_.anchor_line = rec_.current_line = line;
    if (pos.y() < rec_.top_margin || line < textwin_first_index(&rec_)) return;
    const uint8_t *rec = textwin_line(&rec_, line + 1);
    const int k = linkAt(rec, col, nullptr, nullptr);
    if (k >= 0) {
        rec_.link_line = line;
        rec_.link_index = k;
    }
    rec_.anchor_col = rec_.current_col = rec_.previous_col = col;
    rec_.current_row = row;
}

void TextWindow::mouseAt(const QPoint &pos, bool button)
{
    last_mouse_ = pos;
    // The link under the pointer: the status text and the cursor.
    const int row = (pos.y() - rec_.top_margin) / qMax(1, rec_.cell_height);
    const int col = (pos.x() - rec_.left_margin) / qMax(1, rec_.cell_width);
    int kind = 0;
    QByteArray target;
    const uint8_t *rec = pos.y() >= rec_.top_margin ? textwin_line(&rec_, rec_.top + row + 1) : nullptr;
    if (rec && col >= 0 && linkAt(rec, col, &kind, &target) >= 0) {
        setCursor(Qt::PointingHandCursor);
        link_status_ = true;
        emit statusText(QString::fromUtf8(target), kind);
    } else {
        unsetCursor();
        link_status_ = false;
        emit statusText(QString(), -1);
    }
    if (!button || rec_.anchor_line < textwin_first_index(&rec_) || rec_.anchor_col < 0) {
        auto_timer_->stop();
        return;
    }
    rec_.sel_shown = 1;
    int r = row, c = col;
    const int last_row = rec_.rows - 1;
    if (pos.y() >= rec_.top_margin + rec_.rows * rec_.cell_height) {
        r = last_row;
        c = 256;
    } else if (pos.y() < rec_.top_margin) {
        r = 0;
        c = 0;
    }
    if (c < 0) c = 0;
    rec_.current_line = rec_.top + r;
    rec_.previous_col = rec_.current_col;
    rec_.current_col = c;
    rec_.current_row = r;
    update();
    const int32_t f = textwin_first_index(&rec_);
    if (r >= last_row && rec_.top < rec_.total - rec_.rows) {
        scrollToPosition(rec_.top - f + 1);
        auto_timer_->start();
    } else if (pos.y() < rec_.top_margin && rec_.top > f) {
        scrollToPosition(rec_.top - f - 1);
        auto_timer_->start();
    } else {
        auto_timer_->stop();
    }
}

void TextWindow::pointerOffText()
{
    if (!link_status_) return;
    link_status_ = false;
    unsetCursor();
    emit statusText(QString(), -1);
}

void TextWindow::leaveEvent(QEvent *e)
{
    pointerOffText();
    QWidget::leaveEvent(e);
}

bool TextWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Enter && (watched == bar_ || watched == findbar_)) pointerOffText();
    return QWidget::eventFilter(watched, e);
}

void TextWindow::mouseMoveEvent(QMouseEvent *e)
{
    mouseAt(e->position().toPoint(), rec_.button_down && (e->buttons() & (Qt::LeftButton | Qt::MiddleButton)));
}

void TextWindow::autoScrollTick()
{
    if (!rec_.button_down) {
        auto_timer_->stop();
        return;
    }
    mouseAt(last_mouse_, true);
}

void TextWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton && e->button() != Qt::MiddleButton) return;
    rec_.button_down = 0;
    if (rec_.anchor_line == rec_.current_line && rec_.anchor_col == rec_.current_col) {
        rec_.sel_shown = 0;
        update();
    }
    auto_timer_->stop();
    const QPoint pos = e->position().toPoint();
    const int row = (pos.y() - rec_.top_margin) / qMax(1, rec_.cell_height);
    const int col = (pos.x() - rec_.left_margin) / qMax(1, rec_.cell_width);
    const int32_t line = rec_.top + row;
    if (rec_.link_index < 0 || line != rec_.link_line || pos.y() < rec_.top_margin) return;
    int kind = 0;
    QByteArray target;
    const int k = linkAt(textwin_line(&rec_, line + 1), col, &kind, &target);
    if (k != rec_.link_index) return;
    link_status_ = false;
    emit statusText(QString(), -1);
    int open = OpenHere;
    if (e->modifiers() & Qt::ShiftModifier)
        open = OpenNewWindow;
    else if ((e->modifiers() & Qt::ControlModifier) || e->button() == Qt::MiddleButton)
        open = OpenNewTab;
    emit linkActivated(kind, target, open);
}

void TextWindow::wheelEvent(QWheelEvent *e)
{
    const int steps = -e->angleDelta().y() / 40;
    if (steps == 0) return;
    const int32_t f = textwin_first_index(&rec_);
    const int max = qMax(0, rec_.total - f - rec_.rows);
    scrollToPosition(qBound(0, rec_.top - f + steps, max));
}

// ---------------------------------------------------------------------------
// Keys

bool TextWindow::handleScrollKey(int key, Qt::KeyboardModifiers mods)
{
    const int32_t f = textwin_first_index(&rec_);
    const int pos = rec_.top - f;
    const int max = qMax(0, rec_.total - f - rec_.rows);
    switch (key) {
    case Qt::Key_PageUp: scrollToPosition(qMax(0, pos - rec_.rows)); return true;
    case Qt::Key_PageDown: scrollToPosition(qMin(max, pos + rec_.rows)); return true;
    case Qt::Key_Up: if (pos > 0) scrollToPosition(pos - 1); return true;
    case Qt::Key_Down: if (pos < max) scrollToPosition(pos + 1); return true;
    case Qt::Key_Home: scrollToPosition(0); return true;
    case Qt::Key_End: scrollToPosition(max); return true;
    case Qt::Key_A:
        if (mods & Qt::ControlModifier) {
            command(CmdSelectAll);
            return true;
        }
        return false;
    default: return false;
    }
}

void TextWindow::keyPressEvent(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    // During the "more" pause its own keys answer it; any other character
    // is kept for the prompt (a letter or digit goes to the Command window
    // below) and the output goes on.
    if (pausing_ && !e->text().isEmpty() && gui_pause_key((unsigned char)e->text().toLatin1().at(0)))
        return;
    if (ctrl && e->key() == Qt::Key_C) {
        const bool shift = mods & Qt::ShiftModifier;
        const bool alt = mods & Qt::AltModifier;
        copy(shift && alt ? TEXTWIN_COPY_HTML : shift ? TEXTWIN_COPY_TABLE : TEXTWIN_COPY_TEXT);
        return;
    }
    if (ctrl && e->key() == Qt::Key_F) {
        showFind(true);
        return;
    }
    if (rec_.kind == TEXTWIN_RESULTS) {
        if (ctrl && e->key() == Qt::Key_V) {
            emit pasteForCommand();
            return;
        }
        const QString t = e->text();
        if (!ctrl && t.size() == 1 && t.at(0).isLetterOrNumber()) {
            emit typedForCommand(t);
            return;
        }
    }
    if (handleScrollKey(e->key(), mods)) return;
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Selection, copying and the context menu

void TextWindow::selectAll()
{
    textwin_invalidate(&rec_);
    updateScrollBar();
    update();
}

QMimeData *TextWindow::copyData(int mode)
{
    if (!rec_.sel_shown) return nullptr;
    auto *data = new QMimeData;
    if (mode == TEXTWIN_COPY_PICTURE) {
        textwin_sel s;
        textwin_selection(&rec_, &s);
        const int32_t first = qMax(s.first_line, textwin_first_index(&rec_)) + 1;
        const int32_t last = qMin(s.last_line, rec_.total - 1) + 1;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        picture(first, last).save(&buf, "PNG");
        data->setData(QStringLiteral("image/png"), png);
        data->setData(QStringLiteral("image/svg+xml"), pictureSvg(first, last));
        return data;
    }
    const int table = mode == TEXTWIN_COPY_TEXT ? TEXTWIN_COPY_TEXT : TEXTWIN_COPY_TABLE;
    const std::string text = textwin_copy_text(&rec_, table, textwin_copying.bar_mode);
    if (mode == TEXTWIN_COPY_HTML) {
        const std::string html = textwin_copy_html(text);
        // The clipboard text of the HTML format, and the document from
        // "<HTML>" on for the programs that read text/html.
        data->setData(QStringLiteral("application/x-korva-html-format"), QByteArray(html.data(), (int)html.size()));
        const size_t at = html.find("<HTML>");
        data->setHtml(QString::fromUtf8(html.substr(at == std::string::npos ? 0 : at).c_str()));
    } else {
        data->setText(QString::fromUtf8(text.data(), (int)text.size()));
    }
    return data;
}

void TextWindow::copy(int mode)
{
    if (!rec_.sel_shown || textwin_copying.busy) return;
    textwin_copying.busy = 1;
    if (QMimeData *d = copyData(mode)) QGuiApplication::clipboard()->setMimeData(d);
    textwin_copying.busy = 0;
}

void TextWindow::command(int id)
{
    switch (id) {
    case CmdCopy: copy(TEXTWIN_COPY_TEXT); break;
    case CmdCopyTable: copy(TEXTWIN_COPY_TABLE); break;
    case CmdCopyHtml: copy(TEXTWIN_COPY_HTML); break;
    case CmdCopyPicture: copy(TEXTWIN_COPY_PICTURE); break;
    case CmdSelectAll: selectAll(); break;
    case CmdClear:
        // cls as a hidden command, so that it is neither echoed nor kept.
        host_session_push_key(255);
        host_session_push_text("cls\r");
        break;
    case CmdPrint: emit printWanted(); break;
    case CmdPreferences: emit preferencesWanted(); break;
    case CmdFont: {
        // The program's other windows wait while the font dialog is up.
        bool ok = false;
        gui_modal_windows(this, 1, 1);
        const QFont f = QFontDialog::getFont(&ok, gui_font_as_shown(font_), this, QString(), QFontDialog::MonospacedFonts);
        gui_modal_windows(this, 0, 1);
        if (ok) setTextFont(f);
        break;
    }
    default: break;
    }
}

void TextWindow::fillContextMenu(QMenu *menu)
{
    auto add = [&](const char *key, const char *keys, int id) {
        QString t = menu_text(key);
        if (keys) t += QLatin1Char('\t') + QLatin1String(keys);
        QAction *a = menu->addAction(t);
        a->setData(id);
    };
    if (rec_.sel_shown) {
        add("EDIT_COPY", "Ctrl+C", CmdCopy);
        add("EDIT_COPY_TABLE", "Ctrl+Shift+C", CmdCopyTable);
        add("EDIT_COPY_HTML", "Ctrl+Shift+Alt+C", CmdCopyHtml);
        add("EDIT_COPY_PICTURE", nullptr, CmdCopyPicture);
        menu->addSeparator();
    }
    add("EDIT_SELECT_ALL", "Ctrl+A", CmdSelectAll);
    menu->addSeparator();
    add("EDIT_CLEAR_RESULTS", nullptr, CmdClear);
    menu->addSeparator();
    add("EDIT_PREFERENCES", nullptr, CmdPreferences);
    add("POPUP_FONT", nullptr, CmdFont);
    menu->addSeparator();
    add("FILE_PRINT", nullptr, CmdPrint);
}

void TextWindow::contextMenuEvent(QContextMenuEvent *e)
{
    if (rec_.kind != TEXTWIN_RESULTS) {
        emit contextMenuWanted(e->globalPos());
        return;
    }
    QMenu menu(this);
    fillContextMenu(&menu);
    if (QAction *a = menu.exec(e->globalPos())) command(a->data().toInt());
}

// ---------------------------------------------------------------------------
// Find

void TextWindow::showFind(bool show)
{
    findbar_->setVisible(show);
    rec_.find_visible = show;
    place();
    if (show)
        findbar_->focusField();
    else
        setFocus();
    update();
}

bool TextWindow::findVisible() const { return findbar_->isVisible(); }

QLineEdit *TextWindow::findField() const { return findbar_->field(); }

void TextWindow::setFindState(const QString &text, bool show)
{
    findbar_->setText(text);
    showFind(show);
}

void TextWindow::find(const QString &text, int direction)
{
    findbar_->setText(text);
    runFind(direction);
}

void TextWindow::runFind(int direction)
{
    const int r = textwin_find_text(rec_.find_text, direction, rec_.match_case, &rec_);
    if (r == 1) {
        const int32_t p = textwin_scroll_to_selection(&rec_);
        if (p >= 0) scrollToPosition(p);
    } else if (r == 0) {
        beep_hook();
    }
    findbar_->showNotFound(rec_.not_found != 0);
    update();
}

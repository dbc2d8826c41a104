// The text window widget: shows the rendered KMCL lines of a textwin record
// (textwin_record.h) in character cells, painted with QPainter into a
// back-buffer QImage, with a vertical scroll bar, mouse selection, links,
// copying and a Find bar. It is the output device of a kmcl_stream: give the
// stream TextWindow::device as both callbacks and the widget as device
// data, and every rendered line lands in the window's store.
//
//   auto *w = new TextWindow(TEXTWIN_RESULTS, parent);   // ring store
//   stream->line_callback = stream->event_callback = TextWindow::device;
//   stream->device_data = w;
//   w->feed(record, KMCL_EV_LINE);   // or hand it records directly
//
// A Viewer window (TEXTWIN_VIEWER) keeps its lines in a textidx file and
// collects the link menus of its pages (events 13 to 15); clearPage()
// empties it for a new page. Links are not followed here: a click on one
// emits linkActivated with its kind, target and how it is to open, and
// the Viewer (or, for the Results window, the Viewer helper) acts on it.
#pragma once
#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "ui/textwin/textwin_record.h"

class QLineEdit;
class QMenu;
class QMimeData;
class QPainter;
class QScrollBar;
class QTimer;
class TextFindBar;

// Whether a byte of a line-drawing run is drawn as lines: the corners 1-8
// and "+", "-", "|".
bool textwin_is_drawing_byte(unsigned char b);
// Draws line-drawing byte b as lines in the cell from left to right and top
// to bottom, its strokes crossing at (xm, ym). Used by the window and the
// printed page alike.
void textwin_draw_box(QPainter &p, unsigned char b, int left, int right, int top, int bottom, int xm, int ym);

class TextWindow : public QWidget {
    Q_OBJECT
public:
    // How a followed link is to open.
    enum LinkOpen { OpenHere = 0, OpenNewWindow = 1, OpenNewTab = 2 };
    // Command identifiers of the Results window's context menu.
    enum Command {
        CmdCopy = 147, CmdCopyTable = 136, CmdCopyHtml = 172, CmdCopyPicture = 164,
        CmdSelectAll = 32881, CmdClear = 103, CmdPrint = 35999, CmdFont = 61952, CmdPreferences = 63488,
    };

    explicit TextWindow(int32_t kind, QWidget *parent = nullptr);
    ~TextWindow() override;

    textwin *record() { return &rec_; }
    const textwin *record() const { return &rec_; }

    // The device callback of a kmcl_stream (device data: the TextWindow).
    static int32_t device(void *data, const void *bytes, int32_t event);
    // One device event: 1 a line, 2 the unfinished line, 5 the "more"
    // prompt (answered with a key), 11 follow the end, 13 to 15 the
    // Viewer menus. Returns the key for event 5, else 0.
    int32_t feed(const void *bytes, int32_t event);

    // Whether the "more" prompt is answered with a space without waiting
    // for a key: always in a Viewer; for the Results window while a pause
    // already waits, during start-up, in batch mode, while the window or
    // the main window is minimised or hidden, while typed input waits (in
    // the keyboard ring or the Command window's first line), while the
    // Data Editor is open and the main window is not the active one, and
    // while a graph is being edited.
    bool moreAnswersAtOnce() const;

    // The Results window's cls: a new empty ring, no selection.
    void clearResults();
    // A Viewer page starts anew: empty store, menus and selection.
    void clearPage();

    // Selection and copying: mode 0 text, 1 table, 2 HTML, 3 picture.
    void selectAll();
    void copy(int mode);
    bool hasSelection() const { return rec_.sel_shown != 0; }
    // The clipboard data of a copy (null when nothing is selected).
    QMimeData *copyData(int mode);
    // The picture copy of lines first..last (1-based) in the printer scheme.
    QImage picture(int32_t first, int32_t last);
    QByteArray pictureSvg(int32_t first, int32_t last);

    // Find: shows or hides the bar; searches (direction 0 next, 1
    // previous, 2 again from the current match). The field holds the text.
    void showFind(bool show);
    bool findVisible() const;
    void find(const QString &text, int direction);
    void setFindState(const QString &text, bool show);
    // The find bar's field (the bar may be hidden).
    QLineEdit *findField() const;

    // Scroll to a scroll-bar position (top line counted from the first
    // kept line); the scroll keys (true when handled).
    void scrollToPosition(int position);
    bool handleScrollKey(int key, Qt::KeyboardModifiers mods);

    // Rebuilds fonts and cell metrics from the font; the default font of
    // a size choice; the line gap.
    void setTextFont(const QFont &font);
    const QFont &textFont() const { return font_; }
    void makeDefaultFont(int size_choice);
    void setLineGap(int gap);
    // Remakes the working pens from the chosen scheme and repaints.
    void applyScheme();
    // Runs a context-menu command; the Results window's context menu (each
    // action's data is its command identifier).
    void command(int id);
    void fillContextMenu(QMenu *menu);

    // Paints the rows touching rect into the back buffer (also used by
    // the painting benchmark).
    void paintRows(const QRect &rect);
    const QImage &backBuffer() const { return buffer_; }
    QRect textArea() const;

    // The beep of a failed search (the system beep unless replaced).
    static void (*beep_hook)();
    // Whether runs of printable ASCII are drawn on the window by glyph
    // index, each glyph placed in its cell without laying the text out (on
    // unless cleared; off, every run is drawn as text, which shows the same
    // cells more slowly).
    static bool glyph_painting;

signals:
    void linkActivated(int kind, const QByteArray &target, int open);
    // The link under the pointer (its target and kind), or an empty text
    // and kind -1 when the pointer leaves it or the link is followed.
    void statusText(const QString &text, int kind);
    // A Viewer's right click (the Viewer builds its own menu).
    void contextMenuWanted(const QPoint &global);
    // Results: typing goes to the Command window; Ctrl+V pastes there.
    void typedForCommand(const QString &text);
    void pasteForCommand();
    // Results: the print and preferences commands of the context menu.
    void printWanted();
    void preferencesWanted();

protected:
    bool event(QEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void contextMenuEvent(QContextMenuEvent *) override;
    // The pointer off the text (out of the window, or onto its scroll bar
    // or Find bar): the link it was over is no longer described.
    void leaveEvent(QEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class TextFindBar;
    void place();
    void updateScrollBar();
    void repaintRowOf(int32_t index);
    // Scrolled output: the text is repainted when the events queued now are
    // handled, as update() would, but only where the picture changes.
    void updateScrolled();
    void paintScrolled();
    void fastScrollTick();
    // While the fast-scroll timer runs and the window follows the end, a
    // whole line is only stored and counted into the pending scroll.
    bool coalescing() const;
    void appendCoalesced(const uint8_t *line);
    // Counts line n (0: one the ring could not take) into the pending scroll,
    // first the oldest line the ring holds.
    void countCoalesced(int32_t n, int32_t first);
    // Lets the window repaint during long output, at most once a frame.
    void pumpEvents();
    void autoScrollTick();
    void pointerOffText();
    void mouseAt(const QPoint &pos, bool button);
    int linkAt(const uint8_t *rec, int col, int *kind, QByteArray *target) const;
    void paintInto(QPainter &p, const QRect &rect);
    // A new back buffer of the given size, white when asked (else its
    // pixels are undefined until painted).
    void makeBuffer(const QSize &size, bool white);
    // The fill of the background before the rows are drawn; tracked: the
    // painter draws on the back buffer, within it, and ink_ tells where
    // the background already is.
    void fillBackground(QPainter &p, const QRect &rect, const QColor &bg, bool tracked);
    // A line's drawing reached x = right (cells and fills drawn in place).
    void noteInk(int right) { ink_right_ = qMax(ink_right_, right); }
    void drawLine(QPainter &p, const uint8_t *rec, int32_t index);
    void drawRuns(QPainter &p, const uint8_t *rec, int y, const textwin_work_pen *pens, bool picture);
    void drawCell(QPainter &p, int x, int y, const char *ch, int nbytes, bool drawing, int face);
    // The glyph path: face -1 draws as text.
    struct glyph_face;
    const glyph_face &glyphFace(int face);
    int glyphFaceFor(const QPainter &p, int face) const;
    bool drawGlyphRun(QPainter &p, int face, const char *s, int n, int x, int y, bool drawing, bool cells);
    void flushGlyphs(QPainter &p, int face, int y);
    void runFind(int direction);
    // The index of a face variant in fonts_ (and faces_).
    static int variantIndex(bool bold, bool italic, bool underline)
    {
        return (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
    }

    // The glyphs of printable ASCII in one face variant, looked up when the
    // face is first drawn after a font change: the glyph of each character
    // (0 when the face lacks it, and the character is drawn as text) and
    // whether its advance keeps it in the cell grid when the face lays a
    // run out (a run drawn whole must keep to the grid).
    struct glyph_face {
        bool made = false;
        QRawFont raw;
        quint32 glyph[128] = {};
        bool on_grid[128] = {};
    };
    glyph_face faces_[8];
    // The glyphs gathered for one drawing call and their positions.
    std::vector<quint32> glyph_ids_;
    std::vector<QPointF> glyph_pos_;
    QGlyphRun glyph_run_;

    textwin rec_;
    QImage buffer_;
    // What the back buffer holds right of its text: on scan line y every
    // pixel from x = ink_[y] to the right edge is ink_color_ (an entry of
    // the buffer's width tells nothing). A repaint then fills only the
    // pixels short of that edge: the rest already have the background's
    // colour, and the picture is the same as after filling the whole area.
    // The edge of a line is put past the cells it drew with a margin of two
    // cells and of a row above and below, for glyphs that reach out of
    // their cells; a line drawn as laid-out text may reach anywhere.
    std::vector<int> ink_;
    QRgb ink_color_ = 0;
    std::vector<int> drawn_;     // the edges of one repaint, per scan line
    // The same for what the window shows: on scan line y the pixels from
    // shown_[y] on have the colour shown_color_. A repaint of scrolled
    // output copies from the back buffer only the scan lines' pixels short
    // of the farther of the two edges; the others are the background in
    // both pictures.
    std::vector<int> shown_;
    QRgb shown_color_ = 0;
    bool buffer_fresh_ = false;        // the back buffer holds the area as it is now
    bool scroll_paint_posted_ = false;
    int ink_right_ = 0;          // right edge of the cells drawn on a line
    bool ink_text_ = false;      // the line drew laid-out text
    QScrollBar *bar_ = nullptr;
    TextFindBar *findbar_ = nullptr;
    QTimer *fast_timer_ = nullptr;
    QTimer *auto_timer_ = nullptr;
    QFont font_;
    QFont fonts_[8];
    int ascent_ = 0;
    QPoint last_mouse_;
    bool pausing_ = false;
    bool link_status_ = false;   // the status text describes the link under the pointer
    qint64 last_pump_ = 0;
    uint32_t lines_fed_ = 0;
    bool fast_running_ = false;   // the fast-scroll timer runs
};

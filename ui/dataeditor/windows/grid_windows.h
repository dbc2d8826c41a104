// The grid's three windows: the outer window, which holds the keyboard
// focus while no cell is edited and carries out the grid's commands; the
// cell window with both scroll bars, which paints and takes the mouse (with
// automatic scrolling while a selection is dragged outside it); and the
// in-cell editor. The key map and the mouse's selection work on the grid
// record through the engine's primitives.
#pragma once
#include <cstdint>
#include <vector>

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPoint>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

struct DataGrid;
class QMenu;
class QTimer;
class GridCellsWidget;
class GridCellEdit;

// What the windows ask of the Data Editor frame and its document; a grid
// without a frame gets the answers of none (nothing happens).
struct dataed_window_hooks {
    void (*find_again)(DataGrid *g, int forward) = nullptr;   // F3, Shift+F3
    void (*toolbar_update)(DataGrid *g) = nullptr;
    void (*show_properties)(DataGrid *g) = nullptr;           // the frame's command 60042
    QWidget *(*frame_window)() = nullptr;                     // owner of the dialogs opened
};
extern dataed_window_hooks dataed_windows;

// How a dialog is opened by name (dlg_open_by_name unless replaced).
extern int (*dataed_open_dialog)(const char *defname, const char *dlgname, QWidget *owner);
// How a popup menu is tracked: the chosen action or null (QMenu::exec
// unless replaced).
extern QAction *(*dataed_menu_exec)(QMenu *menu, const QPoint &global);
// How the font dialog asks for a fixed-pitch font (QFontDialog unless
// replaced): true with the font chosen.
extern bool (*dataed_font_dialog)(QFont *font, QWidget *owner);

// Mouse state shared by the windows (one set for the process).
struct dataed_mouse_state {
    bool drag = false;
    int32_t drag_col = 0;
    int64_t drag_row = 0;
    bool timer_running = false;
    bool in_tick = false;
    bool menu_up = false;
    int timer_period = 0;     // 100 or 10 while the timer runs
};
extern dataed_mouse_state dataed_mouse;

// ---- the key map over the grid record ----
// WM_KEYDOWN of the outer window with a Qt key code: 0, or 1 for a beep
// handled (Backspace and Delete in the Data Browser).
int dataed_frame_keydown(DataGrid *g, int key, bool shift, bool ctrl);
// A typed character at the outer window.
void dataed_frame_char(DataGrid *g, const QString &text, bool ctrl);
// Text typed into the frame's value box: the current cell is edited with
// it as if typed there (in edit mode, on a cell that takes changes), so
// that it is a typed change like any other until entered.
void dataed_value_typed(DataGrid *g, const QString &text);
// A change the grid cannot take (typing, F2, a double click, Backspace or
// Delete on a locked cell or in the Data Browser): a beep, and in the Data
// Browser the frame's word that its grid is read-only.
void dataed_refuse_change(DataGrid *g);
// The navigation keys; true when the key was handled.
bool dataed_nav_key(DataGrid *g, int key, bool shift, bool ctrl);
void dataed_extend_right(DataGrid *g, bool ctrl);
bool dataed_sel_is_cell(DataGrid *g);
// Extends the selection while dragging to cell (col, row).
void dataed_drag_extend(DataGrid *g, int32_t col, int64_t row);
// The update after a move: layout, scroll position, the changed cells, the
// scroll bars and the repaint of the windows.
void dataed_after_move(DataGrid *g, int32_t old_left, int64_t old_top);
// The scroll bars' ranges, pages and positions from the grid.
void dataed_scrollbars(DataGrid *g);
// A scroll request: horizontal or vertical, with a QAbstractSlider action
// code; for the thumb, pos is the track position.
void dataed_scroll(DataGrid *g, bool vertical, int action, int pos);

// A scroll bar of the cell window: a new position repaints it only when
// its thumb moves on the screen (over millions of rows a page is less
// than a pixel of the track).
class GridScrollBar : public QScrollBar {
    Q_OBJECT
public:
    GridScrollBar(Qt::Orientation o, QWidget *parent) : QScrollBar(o, parent) {}
    // The thumb's rectangle for the bar's present value.
    QRect thumbRect() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QRect painted_;
};

// The outer window.
class GridFrameWidget : public QWidget {
    Q_OBJECT
public:
    GridFrameWidget(DataGrid *g, QWidget *parent = nullptr);
    ~GridFrameWidget() override;
    DataGrid *grid() const { return grid_; }
    GridCellsWidget *cells() const { return cells_; }
    GridCellEdit *editor() const { return edit_; }
    // The grid's command identifiers (context menus, the frame's menus).
    void command(int id);
    // The grid font rebuilt from the preferences, measured and laid out.
    void applyFont();
    // The palette rebuilt (a theme change) and the grid redrawn.
    void themeChanged();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    DataGrid *grid_;
    GridCellsWidget *cells_;
    GridCellEdit *edit_;
};

// The cell window.
class GridCellsWidget : public QWidget {
    Q_OBJECT
public:
    GridCellsWidget(DataGrid *g, GridFrameWidget *frame);
    QScrollBar *vbar() const { return vbar_; }
    QScrollBar *hbar() const { return hbar_; }
    QTimer *autoTimer() const { return timer_; }
    // The off-screen buffer while the doublebuffer setting is on (null otherwise).
    const QImage *backBuffer() const { return back_.isNull() ? nullptr : &back_; }
    // Recreates or drops the buffer.
    void backBuffer(bool drop_only);
    // The cells are to be repainted from the grid as it is once the events
    // queued now have run. With the buffer the whole cell area is painted
    // off-screen first and only the pixel rows that differ from the ones on
    // the screen are then repainted and sent to the display; without it the
    // cell area is marked for an ordinary repaint.
    void repaintCells();
    // The pixel rows in which picture b of the cell area differs from an
    // earlier picture (all of them without one), as bands across the full
    // width. a_repeats, when given, marks the earlier picture's rows equal
    // to the row above; b's are written to b_repeats (when not null) for the
    // next comparison.
    static QRegion changedRows(const QImage *earlier, const QImage &b, const std::vector<uint8_t> *a_repeats,
                               std::vector<uint8_t> *b_repeats);
    // The size the cells are laid out in (the client without the bars).
    QSize cellArea() const;
    // One wheel turn of delta (120 a notch).
    void wheel(int delta, bool horizontal);
    // The auto-scroll check for a pointer at (x, y) in cell coordinates.
    void autoscroll(int x, int y);
    // One auto-scroll step (the timer's tick).
    void autoscrollStep();
    // The pointer position the timer reads (the cursor unless set by a test).
    QPoint pointer() const;
    void setPointerForTest(const QPoint &p) { test_pointer_ = p; has_test_pointer_ = true; }
    // The grid's layout inputs from the widget's size.
    void relayout();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void click(QMouseEvent *e, bool dbl);
    void drag(const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    DataGrid *grid_;
    GridFrameWidget *frame_;
    QScrollBar *vbar_, *hbar_;
    void paintAhead();
    QTimer *timer_;
    QImage back_;
    // The picture painted before the one in back_, reused for the next
    // off-screen paint.
    QImage spare_;
    std::vector<uint8_t> back_repeats_;   // back_'s rows equal to the row above
    // back_ holds exactly what the window's backing store shows of the cell
    // area (the pictures compared before a repaint).
    bool shown_ = false;
    bool ahead_posted_ = false;   // a paint ahead is queued
    bool ahead_ = false;          // inside the repaint of a picture painted ahead
    QPoint test_pointer_;
    bool has_test_pointer_ = false;
};

// The in-cell editor.
class GridCellEdit : public QLineEdit {
    Q_OBJECT
public:
    GridCellEdit(DataGrid *g, GridFrameWidget *frame, QWidget *parent);
    // The editor's text into shown_text and the frame's value box.
    void textToValueBox();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    DataGrid *grid_;
    GridFrameWidget *frame_;
};

// The editor's placement: shown over the current cell with the value box's
// text, or hidden (the engine's show-editor step).
void dataed_windows_show_editor(DataGrid *g, int on);
// The focus to the outer window.
void dataed_windows_focus(DataGrid *g);
// The same, only while the Data Editor frame is the active window.
void dataed_windows_focus_if_active(DataGrid *g);
// The windows repaint after the engine changed what they show.
void dataed_windows_repaint(DataGrid *g);

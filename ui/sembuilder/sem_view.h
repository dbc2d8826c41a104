// The builder's canvas window: it shows one path diagram of a builder
// device. The kernel renders the diagram into the device's back buffer
// (the window's client size, the page placed at the zoom and scroll
// offset); the view copies that, replays the selected objects over it in
// the selection colour and draws the frames, handles and drag feedback of
// the gesture in progress. Mouse, keys, wheel and timers go to the canvas
// procedures of the kernel. The view owns the device and frees it when it
// goes; the device's win_view points back at the view.
#pragma once
#include <QImage>
#include <QWidget>

#include <vector>

struct gr_device;
class QPainter;
class QScrollBar;

// The selection colour and the colour of a creation outline while the
// button is up.
constexpr QRgb SEM_SELECT_RGB = 0xFF4F80FF;    // RGB(79, 128, 255)
constexpr QRgb SEM_OUTLINE_RGB = 0xFFAFCBFF;   // RGB(175, 203, 255)

// Default number of minor grid lines per major one.
constexpr int SEM_GRID_DIVISIONS = 8;

// The minor grid spacing in pixels at the zoom (percent) on a screen of
// dpi dots per inch.
double sem_grid_spacing(int zoom, double dpi, int divisions);
// The lines of one grid of spacing s over the part (x0, y0, width,
// height) of the page that lies in the client area, for a page whose top
// left is (page_left, page_top): the x of the vertical and the y of the
// horizontal lines. A spacing below 4 pixels has no lines.
void sem_grid_lines(double s, int page_left, int page_top, const QRect &part, std::vector<int> *xs,
                    std::vector<int> *ys);
// Paints the workspace, the page, the grid (when shown) and the page
// border of the device into a painter over its client area.
void sem_paint_background(QPainter &p, gr_device *dev, const QRect &client, double dpi, bool grid);

class SemBuilderView : public QWidget {
    Q_OBJECT
public:
    explicit SemBuilderView(QWidget *parent = nullptr);
    ~SemBuilderView() override;

    // Binds the view and the device both ways.
    void AttachDevice(gr_device *dev);
    gr_device *GetDevice() const { return dev_; }
    // Lets go of the device without freeing it (the kernel frees it).
    void DetachDevice();
    // The whole diagram is rendered again at the next paint.
    void SetRerender() { rerender_ = true; }
    // Renders the diagram into the back buffer at the client size now.
    void RenderNow();
    // Times the diagram was rendered (a repaint during a drag renders none).
    int renderCount() const { return render_count_; }
    // The grid is shown; the screen's dots per inch the grid is laid on.
    bool showGrid() const;
    double gridDpi() const;
    void setGridDpi(double dpi) { dpi_ = dpi; }

    // A scroll request on one bar (the SB_ codes: 0 line up, 1 line down,
    // 2 page up, 3 page down, 4 track with pos, 6 top, 7 bottom); the
    // change of the position in pixels.
    int Scroll(bool horizontal, int request, int pos = 0);
    // Scroll positions and their ranges (0 to page size minus client size).
    int scrollPos(bool horizontal) const;
    int scrollMax(bool horizontal) const;
    // One scroll line: the minor grid spacing, truncated.
    int lineStep() const;
    // The scroll bars that describe the page (range 0 to the page size
    // less the client size, one page the client size, the position minus
    // the page's edge); their actions scroll the view. A bar is hidden
    // while the page fits.
    void SetScrollBars(QScrollBar *horizontal, QScrollBar *vertical);
    void UpdateScrollBars();
    QScrollBar *scrollBar(bool horizontal) const { return horizontal ? hbar_ : vbar_; }

    // Starts and stops a timer of the kernel's canvas: 100 ms the
    // auto-scroll of a drag, 1000 ms the busy watchdog. The id, 0 none.
    int StartTimer(int ms);
    void KillTimer(int id);
    // Ticks of the busy watchdog since the builder turned busy while no
    // command ran.
    int busyTicks() const { return busy_ticks_; }

    // A builder frame command for this view's diagram: its child window
    // is made the active one, then the frame runs the command. False
    // without a frame.
    bool OnCommand(int id);

    // The live views, and the view of a device.
    static const std::vector<SemBuilderView *> &liveViews();
    static SemBuilderView *ofDevice(const gr_device *dev);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    void paintSelection(QImage &img);
    void scrollBarAction(bool horizontal, int action);
    void paintOverlays(QPainter &p);
    void busyTick();
    gr_device *dev_ = nullptr;
    bool rerender_ = true;
    int render_count_ = 0;
    double dpi_ = 0;
    int scroll_timer_ = 0, busy_timer_ = 0, busy_ticks_ = 0;
    QScrollBar *hbar_ = nullptr, *vbar_ = nullptr;
    QImage compose_;
};

// The Results window inside the main window: the view that hosts the
// kernel's Results text window with its small three-text status bar, and
// the MDI child frame that holds it, places it from the saved records
// "TextWin" and "TextWin2" (or a default of 80 columns by 29 lines of the
// Results font) and cannot be closed.
#pragma once
#include <cstdint>

#include <QMdiSubWindow>
#include <QString>
#include <QWidget>

class QLabel;
class QStatusBar;
class QVBoxLayout;

// A saved text-window record: maximised flag (1), left, top, width, height.
struct results_record {
    int16_t maximised = 0;
    int16_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const results_record &o) const = default;
};

// Reads a record of five comma-separated numbers from the window settings
// (section "Korva") over rec; missing numbers keep rec's values.
void results_record_read(const char *name, results_record *rec);
void results_record_write(const char *name, const results_record &rec);
// Pulls a record back onto the screen area: a right (bottom) edge at or past
// the screen's moves the window so it ends there; a start before the
// screen's left (top) edge becomes 0.
void results_record_keep_on_screen(results_record *rec, const QRect &screen);

class CResultsView : public QWidget {
    Q_OBJECT
public:
    explicit CResultsView(QWidget *parent = nullptr);

    // Puts the text window in the view (the view owns it from then on).
    void SetTextWindow(QWidget *text_window);
    QWidget *TextWindow() const { return text_window_; }

    // Texts 0, 1 and 2 of the status line; other indexes are ignored. A
    // pane is only redrawn when its text changes.
    void SetStatusText(const QString &text, int index);
    QString StatusText(int index) const;
    QStatusBar *StatusBar() const { return status_; }
    // How many times a pane's text was actually replaced.
    int status_updates() const { return status_updates_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QVBoxLayout *layout_ = nullptr;
    QWidget *text_window_ = nullptr;
    QStatusBar *status_ = nullptr;
    QLabel *panes_[3] = {};
    int status_updates_ = 0;
};

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget *parent = nullptr);

    // Chooses the placement: the default, with read_stored the saved
    // records over it; with move_directly the frame is moved at once (the
    // maximise waits for ApplyPendingMaximize), else it is only restored
    // or maximised when its state differs from the record's.
    void PlaceResults(bool read_stored, bool move_directly);
    void ResetPlacement();
    void ApplyPendingMaximize();
    void MaximizeInClient();

    // The default record (80 columns, 29 lines of the Results font).
    results_record DefaultRecord() const;
    bool maximize_pending() const { return maximize_pending_ != 0; }
    // The record chosen by the last placement.
    const results_record &chosen() const { return chosen_; }

    CResultsView *view() const { return view_; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QRect ScreenArea() const;
    // True while the document area shows its windows as tabs.
    bool InTabs() const;
    void MoveTo(const results_record &r);
    int32_t maximize_pending_ = 1;
    int32_t close_allowed_ = 0;   // never set: the Results cannot be closed
    results_record text_win_, text_win2_, chosen_;
    CResultsView *view_ = nullptr;
};

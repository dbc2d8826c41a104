// A list box whose items may be wider than the list, and the tip window it
// pops up over such an item while the mouse rests on it: the tip shows the
// whole text over the item, hides after five seconds, as soon as the cursor
// leaves the list's items (watched every tenth of a second), and on a key
// or wheel event. The tip never takes the focus and lets the mouse through
// to the list underneath.
//
// The list also records the selection at the last left-button press and at
// the last release, so that its owner can tell a click that left the
// selection as it was from one that changed it.
#pragma once
#include <QListWidget>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QTimer;
class CDoEditorTipListBox;

class CDoEditorTipWnd : public QWidget {
    Q_OBJECT
public:
    enum { TIMER_HIDE = 1001, TIMER_WATCH = 1002 };
    // Hide after this long; watch the cursor this often (milliseconds).
    static constexpr int HIDE_AFTER_MS = 5000;
    static constexpr int WATCH_EVERY_MS = 100;

    CDoEditorTipWnd();
    ~CDoEditorTipWnd() override;

    // Makes the tip window for the list (once) and remembers the list.
    bool Create(CDoEditorTipListBox *list);
    // Whether the list draws its items itself.
    virtual bool IsOwnerDraw() const;
    // Shows the whole text of that item over it when it does not fit; an
    // index outside the list's items hides the tip.
    virtual void ShowTip(int item);
    virtual void HideTip();
    // Highlight text and highlight when the item is selected, else the
    // tool-tip text and background.
    virtual QColor TextColor() const;
    virtual QColor BackColor() const;
    // Nothing to register with Qt: the window flags below make the popup.
    virtual bool RegisterWindowClass() { return true; }
    virtual void DrawOwnerDraw(QPainter *p, const QRect &r);
    virtual void DrawText(QPainter *p, const QRect &r);
    // The tip's screen rectangle for the item: the item's visible rectangle
    // widened on the right to hold the whole text; false when the list has
    // no rectangle for it, draws its items itself, or the text is empty.
    virtual bool CalcTipRect(int item, QRect *rect) const;

    // The timers' work: TIMER_HIDE hides the tip, TIMER_WATCH hides it when
    // the cursor is no longer over an item of the list.
    void OnTimer(int id);
    void SetTimerIds(int hide, int watch)
    {
        hideId_ = hide;
        watchId_ = watch;
    }

    int ShownItem() const { return item_; }
    QRect ItemScreenRect() const { return itemRect_; }
    bool HideTimerActive() const;
    bool WatchTimerActive() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // The screen rectangle of the item's visible part, or an empty one.
    QRect VisibleItemRect(int item) const;
    void StopTimers();

    int item_ = -1;
    QRect itemRect_;
    QPoint cursor_;
    CDoEditorTipListBox *list_ = nullptr;
    int hideId_ = TIMER_HIDE, watchId_ = TIMER_WATCH;
    QTimer *hide_ = nullptr, *watch_ = nullptr;
};

class CDoEditorTipListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CDoEditorTipListBox(QWidget *parent = nullptr);
    ~CDoEditorTipListBox() override;

    CDoEditorTipWnd *Tip() const { return tip_; }
    // The selection at the last left-button press and at the last release
    // (-1 and -2 before the first click).
    int PressSelection() const { return pressSel_; }
    int ReleaseSelection() const { return releaseSel_; }
    // Whether the list draws its items itself (the tip then asks the list's
    // item delegate to draw the item and shows no tip of its own making).
    void SetOwnerDraw(bool on) { ownerDraw_ = on; }
    bool OwnerDraw() const { return ownerDraw_; }
    // The row under a point of the list's viewport, -1 outside every item.
    int ItemFromPoint(const QPoint &viewportPos) const;

signals:
    // The selection changed: from_click when a left-button click ended (the
    // pair of selections then tells whether it changed anything), else by
    // the keyboard or the program.
    void SelChange(bool from_click);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void MouseMoved(const QPoint &viewportPos);

    CDoEditorTipWnd *tip_ = nullptr;
    bool ownerDraw_ = false;
    bool pressing_ = false;
    int pressSel_ = -1, releaseSel_ = -2;
};

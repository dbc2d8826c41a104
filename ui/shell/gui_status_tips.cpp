// The status tips that give way once the pointer has left their control.
#include "ui/shell/gui_status_tips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QWidget>

namespace {

// The last tip shown by a control (not by a menu's item, whose tips the
// menu takes down itself, whichever way its items are walked).
struct shown_tip {
    QPointer<QWidget> control;
    QPointer<QStatusBar> bar;
    QString text;
};

class TipWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::StatusTip:
            // Seen first by the control it comes from; its window's bar
            // shows it.
            // A tip goes up from its control through the control's parents
            // to the window: the first to see it is the control.
            if (auto *w = qobject_cast<QWidget *>(watched)) {
                const QString text = static_cast<QStatusTipEvent *>(e)->tip();
                auto *main = qobject_cast<QMainWindow *>(w->window());
                const bool passing = tip_.control && tip_.text == text && w->isAncestorOf(tip_.control);
                if (text.isEmpty())
                    tip_ = {};
                else if (!passing && main && w != main && !qobject_cast<QMenu *>(w))
                    tip_ = {w, main->statusBar(), text};
            }
            break;
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::WindowUnblocked:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            check_soon();
            break;
        case QEvent::Hide:
            // A menu that closes, or a modal window, gives the pointer back.
            if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                check_soon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void check_soon()
    {
        if (!tip_.control || pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            check();
        });
    }

    void check()
    {
        QStatusBar *bar = tip_.bar;
        if (!bar || bar->currentMessage() != tip_.text) {
            tip_ = {};
            return;
        }
        // While a menu is open or a modal window is up the pointer belongs
        // to them; the tip is looked at again when they go.
        if (QApplication::activePopupWidget())
            return;
        QWidget *control = tip_.control;
        const QPoint at = QCursor::pos();
        QWidget *under = QApplication::widgetAt(at);
        const bool over = control && control->isVisible() && under &&
                          (under == control || control->isAncestorOf(under));
        if (over)
            return;
        bar->clearMessage();
        tip_ = {};
    }

    shown_tip tip_;
    bool pending_ = false;
};

}  // namespace

void gui_status_tips_install()
{
    static QPointer<TipWatch> watch;
    if (watch || !qApp)
        return;
    watch = new TipWatch(qApp);
    qApp->installEventFilter(watch);
}

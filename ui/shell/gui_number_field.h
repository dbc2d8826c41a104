// A whole-number field of a preferences sheet with a range: the user may
// type any number into it; while what is typed is empty, not a number or
// outside the range, a message under the field says which numbers it takes,
// and the field keeps the text as typed (it is not put back to the last
// good value behind the user's back). The sheet asks gui_number_fields_check
// before it applies anything: a field whose text is out of range shows its
// message in a box, takes the focus, and the sheet stays open.
#pragma once
#include <QPointer>
#include <QSpinBox>

class QLabel;

class GuiNumberField : public QSpinBox {
    Q_OBJECT
public:
    GuiNumberField(int minimum, int maximum, QWidget *parent);
    ~GuiNumberField() override;

    // Whether the text typed is a whole number within the range.
    bool InRange() const;
    // The message for this field's range ("Enter an integer between 1 and
    // 64."), and the label that shows it under the field while the text is
    // out of range (null before the first time).
    QString RangeMessage() const;
    QLabel *MessageLabel() const { return message_; }

    // Steps taken while the user holds an arrow key or an arrow button
    // down become `step` wide once the hold has lasted `seconds` (a step
    // of 0 turns this off, the default).
    void SetHoldAcceleration(int seconds, int step);
    // The clock a hold is timed by, in milliseconds; a test may put its own.
    static void SetHoldClock(qint64 (*clock)());

signals:
    // A key typed changed the text (whether or not it is in range).
    void textTyped();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void stepBy(int steps) override;
    void hideEvent(QHideEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void ShowMessage();

    QPointer<QLabel> message_;
    int hold_seconds_ = 0;
    int hold_step_ = 0;
    qint64 hold_since_ = -1;   // when the arrow key or button went down
};

// Every enabled number field inside the window that is out of range: the
// first one's message in a box, the field focused and its text selected;
// false then (the caller keeps its sheet open), true when all are in range.
bool gui_number_fields_check(QWidget *window);

// The Find bar of a text window: a strip across the bottom with a close
// button, the find field, Previous and Next, and the Highlight and Match
// case boxes, whose states are kept in section "set_w".
#pragma once
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TextWindow;

class TextFindBar : public QWidget {
    Q_OBJECT
public:
    explicit TextFindBar(TextWindow *owner);
    void focusField();
    void setText(const QString &text);
    QString text() const;
    // The field's text in red while nothing was found.
    void showNotFound(bool on);
    QLineEdit *field() const { return field_; }
    QPushButton *nextButton() const { return next_; }
    QPushButton *previousButton() const { return previous_; }
    QCheckBox *highlightBox() const { return highlight_; }
    QCheckBox *matchCaseBox() const { return matchcase_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void textEdited();
    TextWindow *owner_;
    QToolButton *close_ = nullptr;
    QLineEdit *field_ = nullptr;
    QPushButton *previous_ = nullptr, *next_ = nullptr;
    QCheckBox *highlight_ = nullptr, *matchcase_ = nullptr;
};

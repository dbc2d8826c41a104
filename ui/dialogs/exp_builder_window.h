// The expression builder on the desktop: a QDialog that disables only its
// owner, with an event loop of its own, the multi-line expression field, the
// category label, tree and item list, the read-only description, the
// keypad, the operator buttons, OK and Cancel, made and driven by the
// kernel's builder through its host hooks.
#pragma once
#include <QDialog>
#include <QPlainTextEdit>

struct exp_builder;

// The builder window. Enter and Escape reach the builder as the commands
// 1 and 2 (which no button has); the close box ends the loop.
class ExpBuilderDialog : public QDialog {
    Q_OBJECT
public:
    ExpBuilderDialog(QWidget *owner, exp_builder *state);
    exp_builder *state() const { return state_; }

public slots:
    void reject() override {}

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    exp_builder *state_;
};

// The expression field: registers itself as the main window's variables
// target when it gains the focus; Enter goes to the builder as command 1.
class ExpEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    ExpEdit(QWidget *parent, exp_builder *state);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    exp_builder *state_;
};

// Fills the builder's host hooks with these widgets (more calls change
// nothing).
void exp_builder_host_install();

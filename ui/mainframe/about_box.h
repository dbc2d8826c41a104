// The About box: the program, its edition, release and revision, the
// machine's physical memory and the maker's web address as a link.
#pragma once
#include <QDialog>

class QLabel;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);
    // The four lines that identify the program, then the memory lines.
    QLabel *line(int n) const;
    QLabel *link() const { return link_; }

private:
    QLabel *lines_[6] = {};
    QLabel *link_ = nullptr;
};

// Shows the box modally over owner (the main window when null) with the
// program's other windows disabled around it; then the main window comes
// to the top with the focus.
void about_box_show(QWidget *owner);

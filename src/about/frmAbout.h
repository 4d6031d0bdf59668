#pragma once
// The About window: the program's name and purpose, and the maker's web
// address ready to be copied. A tool window of the main window.

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAbout : public QWidget {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);

    // Shows the owner's About window, made at the first call and again after
    // its close box destroyed it.
    static frmAbout *showOver(QWidget *owner);

    // The window's controls, as the design names them.
    QFrame *Shape1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtURL = nullptr;
    QPushButton *cmdHide = nullptr;

    void Form_Activate();
    void cmdHide_Click();

protected:
    bool event(QEvent *event) override;

private:
    void createDesignControls();
    void centreOverOwner(const QWidget *owner);
    static QPoint keptOnScreen(const QWidget *owner, const QPoint &frameTopLeft, const QSize &frameSize);
};

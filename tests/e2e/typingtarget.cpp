// Another program's window for the keys a user gives it: a line edit, titled
// "Typing target", that prints the text of every key it gets on a line of its
// own, at once.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>

namespace {

class TypingTarget : public QLineEdit
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        std::printf("%s\n", event->text().toUtf8().constData());
        std::fflush(stdout);
        QLineEdit::keyPressEvent(event);
    }
};

}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    TypingTarget target;
    target.setWindowTitle(QStringLiteral("Typing target"));
    target.resize(240, 40);
    target.show();
    return application.exec();
}

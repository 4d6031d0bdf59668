// The floor of Korvan's start-up: a bare Qt Widgets window of Korvan's size
// with 64 two-character line edits in 4 rows of 16, and nothing else.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(427, 121);
    for (int i = 0; i < 64; ++i) {
        auto *cell = new QLineEdit(QStringLiteral("00"), &window);
        cell->setMaxLength(2);
        cell->setFrame(false);
        cell->setGeometry(52 + 22 * (i % 16), 20 + 18 * (i / 16), 22, 18);
    }
    window.show();
    return app.exec();
}

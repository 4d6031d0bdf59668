// The floor of a typed key: a bare Qt Widgets window of Korvan's size with 64
// two-character line edits in 4 rows of 16 on a file held open, doing the
// least a hex editor's key needs and nothing else. A cell that holds two
// characters writes its byte with one pwrite and gives the focus to the next
// cell; past the last cell the page moves on by a row, read again with one
// pread a cell, and the focus goes to the first cell of the last row.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kCells = 64;
constexpr int kRow = 16;

class Floor : public QWidget {
public:
    explicit Floor(int descriptor) : descriptor(descriptor)
    {
        setWindowTitle(QStringLiteral("typing floor"));
        setFixedSize(427, 121);
        for (int i = 0; i < kCells; ++i) {
            auto *cell = new QLineEdit(this);
            cell->setMaxLength(2);
            cell->setFrame(false);
            cell->setGeometry(52 + 22 * (i % kRow), 20 + 18 * (i / kRow), 22, 18);
            connect(cell, &QLineEdit::textEdited, this, [this, i](const QString &text) { edited(i, text); });
            cells.push_back(cell);
        }
        readPage();
        focusCell(0);
    }

private:
    // Selected, as Korvan selects the cell that gets the focus: the next digit replaces it.
    void focusCell(int index)
    {
        cells[index]->setFocus();
        cells[index]->selectAll();
    }

    void readPage()
    {
        for (int i = 0; i < kCells; ++i) {
            unsigned char byte = 0;
            if (::pread(descriptor, &byte, 1, pageStart + i) != 1)
                byte = 0;
            cells[i]->setText(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper());
        }
    }

    void edited(int index, const QString &text)
    {
        if (text.size() < 2)
            return;
        bool ok = false;
        const auto byte = static_cast<unsigned char>(text.toUInt(&ok, 16));
        if (!ok || ::pwrite(descriptor, &byte, 1, pageStart + index) != 1)
            std::fputs("korvan_bench_typingfloor: a byte was not written\n", stderr);
        if (index + 1 < kCells) {
            focusCell(index + 1);
            return;
        }
        pageStart += kRow;
        readPage();
        focusCell(kCells - kRow);
    }

    int descriptor;
    long pageStart = 0;
    std::vector<QLineEdit *> cells;
};

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: korvan_bench_typingfloor FILE\n", stderr);
        return 2;
    }
    const int descriptor = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        std::perror(argv[1]);
        return 1;
    }
    Floor window(descriptor);
    window.show();
    return app.exec();
}

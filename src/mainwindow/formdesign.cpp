#include "mainwindow/formdesign.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>

#include "mainwindow/scrollrule.h"
#include "mainwindow/statusline.h"
#include "support/controls.h"
#include "support/designfonts.h"
#include "support/readerview.h"

namespace korvan::form {

namespace {

constexpr QRect cmdFocus(143, 163, 124, 42);
constexpr QRect VScroll1(407, 21, 16, 65);
constexpr QRect cmdPrev(250, 35, 20, 20);
constexpr QRect cmdNext(250, 61, 20, 20);
constexpr QRect picInfo(3, 96, 416, 22);
constexpr QRect Image1(6, 2, 19, 16);
constexpr QRect lblInfo(4, 1, 396, 17);
constexpr QRect lblStatus1(9, 101, 416, 20);
constexpr int headerTop = 4;
constexpr int headerLefts[16] = {57, 79, 100, 122, 143, 165, 187, 208, 230, 251, 273, 295, 316, 338, 359, 381};

const QColor kLabelGrey(128, 128, 128);
const QColor kHintColor(0, 192, 192);
const QColor kWhite(255, 255, 255);
// Light enough that selected text shows its own colour.
const QColor kSelectionBackground(204, 228, 255);

// Names by which the widget tree shows the design's controls: "txtByte(3)".
QString elementName(const char *array, std::size_t index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

void paintWhite(QWidget &control)
{
    control.setAutoFillBackground(true);
    QPalette background = control.palette();
    background.setColor(QPalette::Window, kWhite);
    control.setPalette(background);
}

QPushButton *arrowButton(QWidget *parent, const char *name, const QString &icon, const QRect &place)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(icon));
    button->setFlat(true);
    button->setGeometry(place);
    button->hide();
    return button;
}

}

QColor colourOf(CellColour colour)
{
    switch (colour) {
    case CellColour::Black:
        return toQColor(textcolour::kBlack);
    case CellColour::Grey:
        return toQColor(textcolour::kGrey);
    case CellColour::Red:
        return toQColor(textcolour::kRed);
    case CellColour::Blue:
        return toQColor(textcolour::kBlue);
    case CellColour::Design:
        break;
    }
    return toQColor(textcolour::kLightGrey);
}

Rect toRect(const QRect &r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

void designWindow(QWidget &window)
{
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QStringLiteral("Korvan"));
    window.setWindowIcon(QIcon(QStringLiteral(":/korvan/icon16.xpm")));
    window.setFixedSize(client);
    paintWhite(window);
}

void designCell(QLineEdit &cell, std::size_t index)
{
    cell.setObjectName(elementName("txtByte", index));
    cell.setText(QStringLiteral("00"));
    cell.setFont(fixedsysFont());
    cell.setFrame(false);
    cell.setMaxLength(2);
    cell.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cell.setAcceptDrops(false); // a drop goes to the window, which opens the file
    QPalette colours = cell.palette();
    colours.setColor(QPalette::Base, kWhite);
    colours.setColor(QPalette::Highlight, kSelectionBackground);
    cell.setPalette(colours);
    setTextColor(&cell, toQColor(textcolour::kLightGrey));
    cell.setGeometry(txtByte0);
    cell.hide();
}

AutoSizeLabel *newRowLabel(QWidget *parent, std::size_t index)
{
    auto *label = new AutoSizeLabel(parent);
    label->setObjectName(elementName("lblOFFSET", index));
    setTextColor(label, kLabelGrey);
    label->setCaption(QStringLiteral("0000"));
    label->move(lblOFFSET0);
    keepFromReaders(label);
    label->hide();
    return label;
}

AutoSizeLabel *newColumnHeader(QWidget *parent, int column)
{
    auto *header = new AutoSizeLabel(parent);
    header->setObjectName(elementName("lblOFFSET_UP", static_cast<std::size_t>(column)));
    setTextColor(header, kLabelGrey);
    header->setCaption(QString::number(column, 16).toUpper());
    header->move(headerLefts[column], headerTop);
    keepFromReaders(header);
    return header;
}

StatusLine *newStatusLine(QWidget *parent)
{
    auto *status = new StatusLine(parent);
    status->setObjectName(QStringLiteral("lblStatus1"));
    status->setFont(fixedsysFont());
    setTextColor(status, kLabelGrey);
    status->setGeometry(lblStatus1);
    status->setText(QString::fromLatin1(kStatusTemplate));
    keepFromReaders(status);
    return status;
}

QPushButton *newPrevButton(QWidget *parent)
{
    return arrowButton(parent, "cmdPrev", QStringLiteral(":/korvan/up.xpm"), cmdPrev);
}

QPushButton *newNextButton(QWidget *parent)
{
    return arrowButton(parent, "cmdNext", QStringLiteral(":/korvan/down.xpm"), cmdNext);
}

InfoPanel newInfoPanel(QWidget *parent)
{
    InfoPanel panel;
    panel.picInfo = new QWidget(parent);
    panel.picInfo->setObjectName(QStringLiteral("picInfo"));
    panel.picInfo->setGeometry(picInfo);
    paintWhite(*panel.picInfo);
    panel.Image1 = new QLabel(panel.picInfo);
    panel.Image1->setObjectName(QStringLiteral("Image1"));
    panel.Image1->setPixmap(QPixmap(QStringLiteral(":/korvan/mascot.xpm")));
    panel.Image1->setGeometry(Image1);
    panel.lblInfo = new QLabel(QStringLiteral("Drag a file onto Korvan to open it..."), panel.picInfo);
    panel.lblInfo->setObjectName(QStringLiteral("lblInfo"));
    panel.lblInfo->setFont(verdanaFont(9.75, true));
    setTextColor(panel.lblInfo, kHintColor);
    panel.lblInfo->setAlignment(Qt::AlignCenter);
    panel.lblInfo->setGeometry(lblInfo);
    panel.picInfo->raise();
    return panel;
}

QScrollBar *newScrollBar(QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(QStringLiteral("VScroll1"));
    bar->setGeometry(VScroll1);
    bar->setRange(0, kScrollMax);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(kScrollTopRest);
    bar->setFocusPolicy(Qt::ClickFocus);
    // Qt's menu would offer moves that the rest position undoes at once.
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    return bar;
}

QPushButton *newFocusHolder(QWidget *parent)
{
    auto *holder = new QPushButton(QStringLiteral("Focus"), parent);
    holder->setObjectName(QStringLiteral("cmdFocus"));
    holder->setGeometry(cmdFocus);
    // Out of the Tab chain, so Tab from a cell goes to the next cell, not here.
    holder->setFocusPolicy(Qt::ClickFocus);
    keepFromReaders(holder);
    return holder;
}

}

/*
 * Ties two window shortcuts to the page's hex text and the clipboard: one copies the page out, the
 * other pastes into it and passes the resulting changes to showChanges. The handlers hold page and
 * file by reference, so both must outlive the shortcuts, which the window owns.
 */
#include "mainwindow/hexclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QShortcut>
#include <QWidget>

#include "bytefile/io2.h"
#include "mainwindow/page.h"

namespace korvan {

void wireHexClipboard(QWidget &window, Page &page, const io2 &file,
                      std::function<void(const PageChanges &changes)> showChanges)
{
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &window), &QShortcut::activated,
                     [&page] { QGuiApplication::clipboard()->setText(QString::fromStdString(page.pageAsHex())); });
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &window), &QShortcut::activated,
                     [&page, &file, showChanges = std::move(showChanges)] {
                         // The clipboard is read first: the page's write and what it shows are one step.
                         const std::string text = QGuiApplication::clipboard()->text().toStdString();
                         // The hold is asked for at each paste, not once at wiring.
                         showChanges(page.pasteHex(text, file.hold() == io2::Hold::ReadOnly));
                     });
}

}

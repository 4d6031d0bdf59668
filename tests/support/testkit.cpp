/*
 * Drives a real frmMain from outside and reads back what it shows and what is on disk. Controls
 * are found by object name in the widget tree, and readers such as cellTexts and rowLabels build
 * on those look-ups. Input goes in as events: drops to the window's handle, ticks to the re-read
 * timer, keys to the widget with the focus. A BoxAnswerer must exist before the key that opens a
 * modal box, because the box then blocks in its own event loop. A permission test run as root goes
 * through rerunAsNobody, which starts this binary again and judges its exit code and output.
 */
#include "support/testkit.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"

namespace testkit {

namespace {

// Set in the environment of the unprivileged re-run, which must not be root.
constexpr char kUnprivilegedChild[] = "KORVAN_TEST_UNPRIVILEGED_CHILD";

// Only ends a re-run that hangs; no result depends on how fast it runs.
constexpr int kHangGuardMs = 120000;

}

QByteArray countingBytes(int size, int first)
{
    QByteArray bytes;
    // The mask wraps the count: from 0x37, byte 200 is FF and byte 201 is 00 again.
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((first + i) & 0xFF));
    return bytes;
}

QByteArray fixtureBytes(int size)
{
    return countingBytes(size, 0x37);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
}

bool storeThroughSharedMap(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    // Mapping does not lengthen the file, so the range must already lie inside it: 4 bytes at
    // offset 62 of a 64-byte file end at 66 and are refused.
    if (!file.open(QIODevice::ReadWrite) || offset + bytes.size() > file.size())
        return false;
    uchar *mapped = file.map(offset, bytes.size());
    if (!mapped)
        return false;
    std::memcpy(mapped, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return file.unmap(mapped);
}

QString writeFixture(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    if (!writeBytes(path, bytes))
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

QByteArrayList namesInFolder(const QString &folder)
{
    QByteArrayList names;
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (listing == nullptr)
        return names;
    // The entry belongs to the listing and may be overwritten by the next readdir, so its name is
    // copied at once.
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(listing);
    // readdir promises no order; sorting lets a test compare the list with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

QByteArray bytesOnDisk(const QString &path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(cannot read)");
}

char byteOnDisk(const QString &path, qint64 offset)
{
    QFile in(path);
    char byte = 0;
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset) || in.read(&byte, 1) != 1)
        return '?';
    return byte;
}

QStringList heldPaths()
{
    QStringList paths;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // The entries are links. System also lists those whose target no longer exists under that
    // name, as with a file removed while it is open.
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::Files | QDir::System))
        paths.append(entry.symLinkTarget());
    return paths;
}

QStringList heldPathsIn(const QString &folder)
{
    // The links under /proc name resolved paths, so the folder is resolved too. The closing slash
    // keeps /tmp/a from matching a file in /tmp/ab.
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    QStringList inFolder;
    for (const QString &path : heldPaths())
        if (path.startsWith(prefix))
            inFolder.append(path);
    return inFolder;
}

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window)
           && QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

bool FocusInCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        ++count;
    // False lets the event go on to the widget, so counting does not change how the focus behaves.
    return false;
}

namespace {

// Matches both the type and the object name. A missing control ends the run, so callers use the
// result unchecked; it still belongs to the window and is valid no longer than that.
template <typename Control>
Control *control(const frmMain &window, const QString &name)
{
    auto *found = window.findChild<Control *>(name);
    if (found == nullptr)
        qFatal("the main window has no %s", qPrintable(name));
    return found;
}

// Builds the names from 0 up, such as txtByte(0) and txtByte(1), so that a place in the list
// equals the number in the control's name.
template <typename Control>
std::vector<Control *> elements(const frmMain &window, const char *array, std::size_t count)
{
    std::vector<Control *> found;
    for (std::size_t index = 0; index < count; ++index)
        found.push_back(control<Control>(window, QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index)));
    return found;
}

}

std::vector<CellBox *> txtByte(const frmMain &window)
{
    return elements<CellBox>(window, "txtByte", static_cast<std::size_t>(window.page().lastCellIndex()) + 1);
}

std::vector<QLabel *> lblOFFSET(const frmMain &window)
{
    return elements<QLabel>(window, "lblOFFSET", window.page().rowCount());
}

std::vector<QLabel *> lblOFFSET_UP(const frmMain &window)
{
    return elements<QLabel>(window, "lblOFFSET_UP", 16);
}

StatusLine *lblStatus1(const frmMain &window)
{
    return control<StatusLine>(window, QStringLiteral("lblStatus1"));
}

QWidget *picInfo(const frmMain &window)
{
    return control<QWidget>(window, QStringLiteral("picInfo"));
}

QLabel *Image1(const frmMain &window)
{
    return control<QLabel>(window, QStringLiteral("Image1"));
}

QLabel *lblInfo(const frmMain &window)
{
    return control<QLabel>(window, QStringLiteral("lblInfo"));
}

QScrollBar *VScroll1(const frmMain &window)
{
    return control<QScrollBar>(window, QStringLiteral("VScroll1"));
}

QPushButton *cmdPrev(const frmMain &window)
{
    return control<QPushButton>(window, QStringLiteral("cmdPrev"));
}

QPushButton *cmdNext(const frmMain &window)
{
    return control<QPushButton>(window, QStringLiteral("cmdNext"));
}

QPushButton *cmdFocus(const frmMain &window)
{
    return control<QPushButton>(window, QStringLiteral("cmdFocus"));
}

const QTimer *timerReReadFile(const frmMain &window)
{
    return control<QTimer>(window, QStringLiteral("timerReReadFile"));
}

const QTimer *timerEnableReReadTimer(const frmMain &window)
{
    return control<QTimer>(window, QStringLiteral("timerEnableReReadTimer"));
}

void tickReRead(const frmMain &window)
{
    // The look-up hands out a const timer so that tests do not operate it; sending an event needs
    // it non-const.
    auto *timer = const_cast<QTimer *>(timerReReadFile(window));
    if (!timer->isActive())
        qFatal("the re-read timer is not running");
    // QTimer ignores a timer event that does not carry its own id. sendEvent delivers it at once,
    // so directly connected slots have run by the time it returns.
    QTimerEvent tick(timer->timerId());
    QCoreApplication::sendEvent(timer, &tick);
}

korvan::StartOptions withoutReRead()
{
    korvan::StartOptions options;
    options.reReadIntervalMs = korvan::kLongestReReadIntervalMs;
    return options;
}

std::unique_ptr<frmMain> showOnCommandLineFile(const QString &path, std::int32_t startTop)
{
    korvan::StartOptions options = withoutReRead();
    options.lStartOffset = startTop;
    auto window = std::make_unique<frmMain>(path, options);
    // Being active is not enough: the hiding of picInfo is what tells that the file is shown. On a
    // failure the window is destroyed along with the pointer.
    if (!showActive(*window) || !QTest::qWaitFor([&] { return picInfo(*window)->isHidden(); }))
        return nullptr;
    return window;
}

void dropFile(frmMain &window, const QString &path)
{
    // Through the window system's window, as a drag from another program
    // comes: Qt delivers a drop only to the widget that took the drag's entry.
    QWindow *handle = window.windowHandle();
    if (handle == nullptr)
        qFatal("a file is dropped only onto a shown window");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint overFirstCell = txtByte(window)[0]->geometry().center();
    // The events hold a mere pointer to data, which therefore has to outlive all three. They are
    // sent synchronously, so it can live on the stack.
    QDragEnterEvent enter(overFirstCell, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(overFirstCell, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QDropEvent drop(QPointF(overFirstCell), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
}

QString openFixture(frmMain &window, const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = writeFixture(folder, name, bytes);
    dropFile(window, path);
    return path;
}

QStringList cellTexts(const frmMain &window)
{
    QStringList texts;
    for (const CellBox *cell : txtByte(window))
        texts.append(cell->text());
    return texts;
}

QList<QColor> cellColours(const frmMain &window)
{
    QList<QColor> colours;
    for (const CellBox *cell : txtByte(window))
        colours.append(korvan::textColorOf(cell));
    return colours;
}

QStringList rowLabels(const frmMain &window)
{
    QStringList texts;
    for (const QLabel *label : lblOFFSET(window))
        texts.append(label->text());
    return texts;
}

QStringList pageTexts(const QByteArray &bytes)
{
    // Starts as a full page of 00 and overwrites from the front: the bytes 0A FF give "0A", "FF"
    // and 62 times "00". Bytes after the 64th are left out.
    QStringList texts(64, QStringLiteral("00"));
    for (int index = 0; index < bytes.size() && index < 64; ++index)
        texts[index] = QString::fromLatin1(bytes.mid(index, 1).toHex().toUpper());
    return texts;
}

// blackCells runs from 0 to 64: with 3, cells 0 to 2 are black and 61 are grey; with 0 the page is
// all grey.
QList<QColor> blackThenGrey(int blackCells)
{
    QList<QColor> colours(64, kGrey);
    for (int index = 0; index < blackCells; ++index)
        colours[index] = kBlack;
    return colours;
}

// The poll timer fires in whatever event loop is running, the modal box's own included, which is
// how a box gets its answer while the code that opened it is blocked. Polling ends with this
// object's life.
BoxAnswerer::BoxAnswerer(QWidget *owner, const QString &typed, bool cancelled)
    : mainWindow(owner), answer(typed), cancel(cancelled)
{
    connect(&poll, &QTimer::timeout, this, &BoxAnswerer::answerBox);
    poll.start(std::chrono::milliseconds(10));
}

void BoxAnswerer::answerBox()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return;
    // Counts ticks that find a modal box. Each tick leaves the box closed or asks it to close, so
    // a second count normally means a second box.
    ++boxesSeen;
    auto *box = qobject_cast<QInputDialog *>(modal);
    QLineEdit *edit = box != nullptr ? box->findChild<QLineEdit *>() : nullptr;
    if (edit != nullptr) {
        // Read before anything is typed, as textValue follows the edit field.
        title = box->windowTitle();
        prompt = box->labelText();
        defaultAnswer = box->textValue();
        place = box->pos();
        edit->selectAll();
        // Typing an empty string would press no key and leave the selected default in place;
        // Backspace deletes it, so the box really gets an empty answer.
        if (answer.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, answer);
        QTest::keyClick(edit, cancel ? Qt::Key_Escape : Qt::Key_Return);
    }
    // Never leave a box open: the test would hang in its event loop.
    if (modal->isVisible()) {
        // Return and Escape close a box within the key click, so one still visible here did not
        // accept its answer or has no edit field to type into.
        closedByForce = true;
        modal->close();
    }
    mainWindow->activateWindow();
}

bool goTo(frmMain &window, const QString &answer)
{
    QWidget *focused = QApplication::focusWidget();
    if (focused == nullptr)
        return false;
    // The box runs its own event loop inside the key's release: it is
    // answered from there.
    const BoxAnswerer answerer(&window, answer, false);
    QTest::keyClick(focused, Qt::Key_G, Qt::ControlModifier);
    // A count of 0 means no box came up; 2 or more means another followed the answer, which fails
    // too.
    return answerer.boxesSeen == 1 && !answerer.closedByForce
           && QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; });
}

QStringList asNobody(const QString &program, const QStringList &arguments)
{
    // setpriv takes its own options first, then the program and its arguments. Clearing the groups
    // drops root's supplementary ones, which could still grant access.
    return QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups"), program}
           + arguments;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

void rerunAsNobody(const QObject &test)
{
    // Stops an endless chain: a child that is still root would otherwise start another child of
    // its own.
    QVERIFY2(!qEnvironmentVariableIsSet(kUnprivilegedChild), "the unprivileged re-run is still root");
    // Its own temporary folder, one that nobody can use.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // QTemporaryDir makes its folder for the owner alone, here root; without these bits nobody
    // could neither enter it nor create files in it.
    QVERIFY(QFile::setPermissions(shared.path(), everyone));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kUnprivilegedChild), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), shared.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's own

    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    // Empty when the test has no table. Otherwise the child is asked for function:row, so that it
    // repeats this one row and not the whole table.
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    child.setProcessEnvironment(environment);
    // Standard error is merged in, so a failure message shows everything the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), asNobody(QCoreApplication::applicationFilePath(),
                                                    {row.isEmpty() ? function : function + QLatin1Char(':') + row}));
    QVERIFY2(child.waitForStarted(kHangGuardMs), "setpriv did not start");
    QVERIFY2(child.waitForFinished(kHangGuardMs), "the unprivileged re-run did not finish");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    // The exit code alone does not prove a pass, since a skipped test also ends with 0. The line
    // looked for has the form "PASS   : Class::function(row)", with empty brackets when there is
    // no row.
    const QByteArray passed = "PASS   : " + QByteArray(test.metaObject()->className()) + "::" + function.toUtf8()
                              + '(' + row.toUtf8() + ')';
    QVERIFY2(output.contains(passed), output.constData());
}

}

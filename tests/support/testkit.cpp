#include "support/testkit.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <chrono>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"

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

QString writeFixture(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    if (!writeBytes(path, bytes))
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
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
    return false;
}

QString openFixture(frmMain &window, const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = writeFixture(folder, name, bytes);
    window.openFile(path, true);
    return path;
}

void holdOffReRead(frmMain &window)
{
    window.timerReReadFile.setInterval(std::chrono::hours(1));
    window.timerEnableReReadTimer.setInterval(std::chrono::hours(1));
}

void markEveryCell(frmMain &window, const QString &text, const QColor &colour)
{
    for (CellBox *cell : window.txtByte) {
        cell->setText(text);
        korvan::setTextColor(cell, colour);
    }
}

QStringList cellTexts(const frmMain &window)
{
    QStringList texts;
    for (const CellBox *cell : window.txtByte)
        texts.append(cell->text());
    return texts;
}

QList<QColor> cellColours(const frmMain &window)
{
    QList<QColor> colours;
    for (const CellBox *cell : window.txtByte)
        colours.append(korvan::textColorOf(cell));
    return colours;
}

QStringList rowLabels(const frmMain &window)
{
    QStringList texts;
    for (const QLabel *label : window.lblOFFSET)
        texts.append(label->text());
    return texts;
}

QStringList pageTexts(const QByteArray &bytes)
{
    QStringList texts(64, QStringLiteral("00"));
    for (int index = 0; index < bytes.size() && index < 64; ++index)
        texts[index] = QString::fromLatin1(bytes.mid(index, 1).toHex().toUpper());
    return texts;
}

QList<QColor> blackThenGrey(int blackCells)
{
    QList<QColor> colours(64, kGrey);
    for (int index = 0; index < blackCells; ++index)
        colours[index] = kBlack;
    return colours;
}

QStringList asNobody(const QString &program, const QStringList &arguments)
{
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
    QVERIFY2(!qEnvironmentVariableIsSet(kUnprivilegedChild), "the unprivileged re-run is still root");
    // Its own temporary folder, one that nobody can use.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                          | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(shared.path(), everyone));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kUnprivilegedChild), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), shared.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's own

    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), asNobody(QCoreApplication::applicationFilePath(),
                                                    {row.isEmpty() ? function : function + QLatin1Char(':') + row}));
    QVERIFY2(child.waitForStarted(kHangGuardMs), "setpriv did not start");
    QVERIFY2(child.waitForFinished(kHangGuardMs), "the unprivileged re-run did not finish");
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    const QByteArray passed = "PASS   : " + QByteArray(test.metaObject()->className()) + "::" + function.toUtf8()
                              + '(' + row.toUtf8() + ')';
    QVERIFY2(output.contains(passed), output.constData());
}

}

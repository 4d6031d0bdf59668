/*
 * Brings up the accessibility bus and collects, as JSON objects, the events that a Python listener
 * prints line by line. AccessibilityBus::start() polls the session bus until the launcher's name
 * has an owner; ReaderEvents starts the listener and polls its output until it prints "ready".
 * After that until(), mark() and all() take in new output through read() first, and a mark is an
 * index into a list that only grows. Both classes stop their process in the destructor.
 */
#include "readerprobe.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <algorithm>

#include "xsession.h"

namespace e2e {

const QString kReaderPython = QStringLiteral("/usr/bin/python3");

namespace {

const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

bool busHasAccessibilityBus()
{
    QProcess ask;
    ask.start(QStringLiteral("gdbus"),
              {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
               QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("org.a11y.Bus")});
    // gdbus prints the reply as a tuple, hence "(true,)". A gdbus that cannot start or does not
    // end in time counts as no, and the poll in start() asks again.
    return ask.waitForFinished(kWaitDeadlineMs) && ask.readAllStandardOutput().trimmed() == "(true,)";
}

}

QProcessEnvironment readerProbeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

AccessibilityBus::~AccessibilityBus()
{
    launcher.terminate();
    if (!launcher.waitForFinished(kWaitDeadlineMs)) {
        launcher.kill();
        launcher.waitForFinished();
    }
}

bool AccessibilityBus::start(QString *failure)
{
    if (!QFileInfo(kBusLauncher).isExecutable()) {
        *failure = QStringLiteral("at-spi-bus-launcher is missing: install at-spi2-core");
        return false;
    }
    if (!QFileInfo(kReaderPython).isExecutable()) {
        *failure = QStringLiteral("the system's python3 is missing: install python3-pyatspi");
        return false;
    }
    launcher.start(kBusLauncher, {QStringLiteral("--launch-immediately")});
    if (!launcher.waitForStarted(kStartDeadlineMs)) {
        *failure = launcher.errorString();
        return false;
    }
    // The launcher serves once it holds its name; asking for the address
    // before that would have the session bus start a launcher of its own.
    if (QTest::qWaitFor(busHasAccessibilityBus, kStartDeadlineMs))
        return true;
    *failure = QStringLiteral("at-spi-bus-launcher holds no org.a11y.Bus: %1")
                   .arg(QString::fromUtf8(launcher.readAllStandardError()));
    return false;
}

ReaderEvents::~ReaderEvents()
{
    listener.kill();
    listener.waitForFinished();
}

// Events that came between the mark and this call count too: with mark 3 and five events heard, a
// test that passes on the fifth returns the fourth and the fifth. The mark must not lie past the
// end of heard.
QList<QJsonObject> ReaderEvents::until(qsizetype mark, const std::function<bool(const QJsonObject &)> &test)
{
    const bool passed = QTest::qWaitFor(
        [&] {
            read();
            return std::any_of(heard.begin() + mark, heard.end(), test);
        },
        kWaitDeadlineMs);
    return passed ? heard.mid(mark) : QList<QJsonObject>{};
}

qsizetype ReaderEvents::mark()
{
    read();
    return heard.size();
}

const QList<QJsonObject> &ReaderEvents::all()
{
    read();
    return heard;
}

QString ReaderEvents::errors()
{
    // This empties the process's buffer, so a second call gives only what came since.
    return QString::fromUtf8(listener.readAllStandardError());
}

bool ReaderEvents::startProbe(const QStringList &mode)
{
    listener.setProcessEnvironment(readerProbeEnvironment());
    listener.start(kReaderPython, QStringList{QStringLiteral(KORVAN_ATSPI_PROBE)} + mode);
    // read() goes first because it sets ready; its result keeps a listener that has already ended
    // from counting as started.
    return QTest::qWaitFor([this] { return read() && ready; }, kWaitDeadlineMs);
}

bool ReaderEvents::read()
{
    pending += listener.readAllStandardOutput();
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        // Any line but "ready" adds an entry; one that is no JSON object adds an empty object.
        if (line == "ready")
            ready = true;
        else
            heard << QJsonDocument::fromJson(line).object();
    }
    return listener.state() == QProcess::Running;
}

}

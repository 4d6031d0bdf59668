#pragma once
// A screen reader's side of the tests: the desktop's accessibility bus on the
// private session bus (at-spi-bus-launcher), and atspi_probe.py (pyatspi,
// under the system's python3) hearing what a reader hears.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace e2e {

extern const QString kReaderPython;

// What the probe runs with: only the private session bus leads to the
// accessibility bus, not the root window of a display of the user's.
QProcessEnvironment readerProbeEnvironment();

// at-spi-bus-launcher on the session bus of this process, stopped with it.
class AccessibilityBus
{
public:
    ~AccessibilityBus();
    // Starts the launcher and returns once it serves; false, with *failure.
    bool start(QString *failure);

private:
    QProcess launcher;
};

// The events a reader hears, as the probe's listener reports them. Listening
// starts before Korvan does: Qt asks which events are listened for as it comes
// up, and later only when it hears of a new listener, which may be late.
class ReaderEvents
{
public:
    ~ReaderEvents();

    bool listen() { return startProbe({QStringLiteral("listen")}); }
    // As a reader's keystroke listener: each key, heard first, goes on to the program.
    bool listenToKeys() { return startProbe({QStringLiteral("keys")}); }
    // The same, but the reader keeps the key named `kept` for itself.
    bool listenToKeysKeeping(const QString &kept) { return startProbe({QStringLiteral("keys"), kept}); }

    // The events from the mark on, once one passes the test; empty at the deadline.
    QList<QJsonObject> until(qsizetype mark, const std::function<bool(const QJsonObject &)> &test);
    qsizetype mark();
    // Everything heard so far.
    const QList<QJsonObject> &all();
    QString errors();

private:
    bool startProbe(const QStringList &mode);
    bool read();

    QProcess listener;
    QByteArray pending;
    bool ready = false;
    QList<QJsonObject> heard;
};

}

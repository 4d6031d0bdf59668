// A client of one Korvan on the session bus that sends GoTo as fast as the
// bus takes it: CALLS calls in all, DEPTH of them under way at any time.
//
//   goto_flood BUS_NAME OFFSET DEPTH CALLS
//
// It stops at the first call that fails (the Korvan has gone) and prints
// "answered K of CALLS"; it exits with 0 when every call was answered, 3 when
// one failed first (a sanitizer may change that status at exit: the calls
// still under way are never freed), 2 on a bad command line.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <cstdio>

namespace {

class Flood : public QObject
{
    Q_OBJECT
public:
    Flood(const QString &name, qlonglong offset, qlonglong calls)
        : bus(QDBusConnection::sessionBus()), goTo(QDBusMessage::createMethodCall(
                                                   name, QStringLiteral("/io/github/korvan/Korvan"),
                                                   QStringLiteral("io.github.korvan.Korvan1"), QStringLiteral("GoTo"))),
          calls(calls)
    {
        goTo << offset;
    }

    void send()
    {
        if (failed || sent == calls)
            return;
        ++sent;
        // No timeout of its own: a Korvan that ends fails every call under way.
        if (!bus.callWithCallback(goTo, this, SLOT(answered()), SLOT(refused(QDBusError)), -1))
            refused({});
    }

    int end()
    {
        std::printf("answered %lld of %lld\n", answers, calls);
        std::fflush(stdout);
        return failed ? 3 : 0;
    }

public slots:
    void answered()
    {
        ++answers;
        if (answers == calls)
            QCoreApplication::exit(end());
        send();
    }

    void refused(const QDBusError &)
    {
        if (!failed) {
            failed = true;
            QCoreApplication::exit(end());
        }
    }

private:
    QDBusConnection bus;
    QDBusMessage goTo;
    const qlonglong calls;
    qlonglong sent = 0;
    qlonglong answers = 0;
    bool failed = false;
};

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments();
    bool offsetRead = false;
    bool depthRead = false;
    bool callsRead = false;
    const qlonglong offset = words.value(2).toLongLong(&offsetRead, 0);
    const int depth = words.value(3).toInt(&depthRead);
    const qlonglong calls = words.value(4).toLongLong(&callsRead);
    if (words.size() != 5 || !offsetRead || !depthRead || !callsRead || depth < 1 || calls < 1) {
        std::fputs("usage: goto_flood BUS_NAME OFFSET DEPTH CALLS\n", stderr);
        return 2;
    }
    Flood flood(words.at(1), offset, calls);
    for (int i = 0; i < depth; ++i)
        flood.send();
    return app.exec();
}

#include "goto_flood.moc"

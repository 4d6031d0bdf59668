/*
 * Looks on the session bus for a running Korvan that holds a given file and hands this start over
 * to it, or puts this window's own object on that bus. The handover lists the bus names, asks each
 * instance for its properties, lets korvanToTake choose, then sends an optional GoTo and an
 * activation call. The waits for replies share one deadline, so a slow step leaves less time for
 * the next. Failure is reported as false or a null pointer, and the caller decides how to go on.
 */
#include "remote/sessionbus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QVariantMap>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "bytefile/qtfilename.h"
#include "remote/steeringrules.h"

using namespace korvan;

namespace remote {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Only a bus that the environment names: with none named, the bus library
// would try to start one (dbus-launch), which outlives Korvan.
bool sessionBusIsNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    // With no address set, the bus is expected as a socket named bus in the runtime directory; the
    // file type is looked at only once stat has filled in status.
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

std::optional<QDBusConnection> sessionBus()
{
    if (!sessionBusIsNamed())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

int millisecondsLeft(const QDeadlineTimer &deadline)
{
    return static_cast<int>(deadline.remainingTime());
}

// The reply, or an error once the deadline has passed.
QDBusMessage callBefore(QDBusConnection &bus, const QDBusMessage &call, const QDeadlineTimer &deadline)
{
    // With no time left the error is made here and nothing is sent, so callers handle it like any
    // other failed reply.
    if (millisecondsLeft(deadline) <= 0)
        return call.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left"));
    return bus.call(call, QDBus::Block, millisecondsLeft(deadline));
}

QDBusMessage korvanCall(const QString &name, const QString &method)
{
    return QDBusMessage::createMethodCall(name, QLatin1String(kSteeringPath), QLatin1String(kSteeringInterface),
                                          method);
}

QStringList instanceNames(QDBusConnection &bus, const QDeadlineTimer &deadline)
{
    const QDBusMessage reply = callBefore(
        bus, QDBusMessage::createMethodCall(kBusService, QStringLiteral("/org/freedesktop/DBus"), kBusService,
                                            QStringLiteral("ListNames")),
        deadline);
    QStringList names;
    // A failed or late reply gives an empty list, the same as when no instance runs.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return names;
    for (const QString &name : reply.arguments().constFirst().toStringList()) {
        if (isInstanceBusName(name.toStdString()))
            names << name;
    }
    return names;
}

struct Answer {
    QString name;
    RunningKorvan korvan;
};

// Asked all at once, so that one Korvan that does not answer (stopped, hung)
// costs the budget once, not once for each.
std::vector<Answer> whatEachHolds(QDBusConnection &bus, const QStringList &names, const QDeadlineTimer &deadline)
{
    std::vector<std::pair<QString, QDBusPendingCall>> asked;
    for (const QString &name : names) {
        // Instances not asked by the deadline are left out, and the answers to calls already sent
        // are still gathered.
        if (millisecondsLeft(deadline) <= 0)
            break;
        QDBusMessage call = QDBusMessage::createMethodCall(name, QLatin1String(kSteeringPath), kPropertiesInterface,
                                                           QStringLiteral("GetAll"));
        call << QLatin1String(kSteeringInterface);
        // Each call may take only the time left when it is sent, so the waits overlap: with 300 ms
        // left, three hung instances cost about 300 ms together, not 900.
        asked.emplace_back(name, bus.asyncCall(call, millisecondsLeft(deadline)));
    }
    std::vector<Answer> answers;
    for (auto &[name, pending] : asked) {
        pending.waitForFinished();
        const QDBusMessage reply = pending.reply();
        // An instance that failed to answer is skipped, so the answers can be fewer than the
        // names. That is why each Answer carries its own name.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        // The property map arrives still packed as a D-Bus argument, and qdbus_cast unpacks it. A
        // number missing from it reads as 0.
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        // A Korvan that does not say how it holds the file is taken to hold it read-only.
        answers.push_back({name,
                           {{properties.value(QStringLiteral("FileDevice")).toULongLong(),
                             properties.value(QStringLiteral("FileInode")).toULongLong()},
                            properties.value(QStringLiteral("LastUsed")).toULongLong(),
                            properties.value(QStringLiteral("ReadOnly"), true).toBool()}});
    }
    return answers;
}

std::optional<QString> korvanHolding(QDBusConnection &bus, const FileIdentity &file, const QDeadlineTimer &deadline)
{
    const std::vector<Answer> answers = whatEachHolds(bus, instanceNames(bus, deadline), deadline);
    std::vector<RunningKorvan> running;
    // Filled in the order of answers, so that the index korvanToTake returns also finds the name.
    for (const Answer &answer : answers)
        running.push_back(answer.korvan);
    const auto chosen = korvanToTake(file, running);
    if (!chosen)
        return std::nullopt;
    return answers[*chosen].name;
}

// The launcher's token or startup id, when this start was given one, goes to
// the window that comes forward in its place.
QDBusMessage activationCall(const QString &taker, const LauncherTokens &tokens)
{
    QVariantMap platformData;
    if (!tokens.activationToken.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), tokens.activationToken);
    if (!tokens.startupId.isEmpty())
        platformData.insert(QStringLiteral("desktop-startup-id"), tokens.startupId);
    // ActivateWith is used only when there is something to pass on; otherwise the plain Activate,
    // without arguments, is enough.
    if (platformData.isEmpty())
        return korvanCall(taker, QStringLiteral("Activate"));
    QDBusMessage call = korvanCall(taker, QStringLiteral("ActivateWith"));
    call << platformData;
    return call;
}

// An error reply counts as no answer, whether it came from the other side or from a timeout.
bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

}

LauncherTokens launcherTokensOfThisStart()
{
    // A variable that is not set gives an empty string, which activationCall leaves out.
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

bool handToRunningKorvan(const QString &path, std::optional<std::int32_t> pageStart, const LauncherTokens &tokens)
{
    // Counted from before the connection: the bus's own answers are part of it.
    const QDeadlineTimer deadline(kForwardBudgetMs);
    struct stat named {};
    // stat follows symbolic links, so a file reached by another path or a link still has the same
    // device and inode, the pair by which holders are compared. A path that cannot be looked up
    // ends the handover before the bus is touched.
    if (::stat(korvan::bytesOfFileName(path).constData(), &named) != 0)
        return false;
    std::optional<QDBusConnection> bus = sessionBus();
    if (!bus)
        return false;
    const std::optional<QString> taker = korvanHolding(*bus, {named.st_dev, named.st_ino}, deadline);
    if (!taker)
        return false;
    // The page is moved before the window is asked to come forward, and a GoTo that fails ends the
    // handover without activating anything.
    if (pageStart) {
        QDBusMessage goTo = korvanCall(*taker, QStringLiteral("GoTo"));
        goTo << qlonglong(*pageStart);
        if (!answered(callBefore(*bus, goTo, deadline)))
            return false;
    }
    return answered(callBefore(*bus, activationCall(*taker, tokens), deadline));
}

std::unique_ptr<SteeredObject> serveOnSessionBus(SteeredWindow &window)
{
    std::optional<QDBusConnection> bus = sessionBus();
    if (!bus)
        return nullptr;
    auto object = std::make_unique<SteeredObject>(window, *bus);
    // When serving fails, the object is destroyed on return; otherwise the caller owns it.
    if (!object->serve())
        return nullptr;
    return object;
}

}

/*
 * Answers property reads and calls from the bus with the window's own state and operations, and
 * announces changed properties at a limited pace. The getters read the window afresh each time,
 * while `told` serves only to work out what the next signal must carry. A change the window shows
 * runs stateShown, which lets the pacing choose between telling now, later or not at all;
 * tellChangedProperties then sends the differences in one signal. Nothing is reachable on the bus
 * until serve() has run.
 */
#include "remote/steeredobject.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

#include "korvan1adaptor.h"
#include "remote/steeringrules.h"

using namespace korvan;

SteeredObject::SteeredObject(SteeredWindow &window, const QDBusConnection &bus)
    : window(window), bus(bus), told(window.steeredState()), tellLater(new QTimer(this))
{
    // No pointer is kept: the adaptor is a child of this object, which deletes it, and
    // registerObject by default exports the adaptors it finds there.
    new Korvan1Adaptor(this);
    clock.start();
    tellLater->setSingleShot(true);
    // Never early: the gap is a promise to the bus.
    tellLater->setTimerType(Qt::PreciseTimer);
    connect(tellLater, &QTimer::timeout, this, &SteeredObject::tellChangedProperties);
    window.onStateShown([this] { stateShown(); });
}

SteeredObject::~SteeredObject()
{
    // The window outlives the object and may still show changes as it closes.
    window.onStateShown({});
}

bool SteeredObject::serve()
{
    const QString name = QString::fromStdString(instanceBusName(QCoreApplication::applicationPid()));
    // The object goes first, so whoever sees the name appear finds the object behind it; if it is
    // refused, the name is not asked for.
    return bus.registerObject(QLatin1String(kSteeringPath), this) && bus.registerService(name);
}

QString SteeredObject::file() const
{
    return QString::fromStdString(window.steeredState().heldPath);
}

qulonglong SteeredObject::fileDevice() const
{
    return window.steeredState().heldFile.device;
}

qulonglong SteeredObject::fileInode() const
{
    return window.steeredState().heldFile.inode;
}

bool SteeredObject::readOnly() const
{
    return window.steeredState().bHeldReadOnly;
}

qlonglong SteeredObject::pageStart() const
{
    return window.steeredState().pageStart;
}

qlonglong SteeredObject::selectedOffset() const
{
    return window.steeredState().selectedOffset;
}

// tellChangedProperties does not compare this value, so a client that needs it has to read it.
qulonglong SteeredObject::lastUsed() const
{
    return window.steeredState().lastUsedMs;
}

void SteeredObject::GoTo(qlonglong offset)
{
    const auto start = goToPageStart(offset);
    if (!start) {
        // Answers the bus call being handled with an error in place of the normal empty reply.
        sendErrorReply(QLatin1String(kOffsetOutOfRangeError), QString::fromStdString(goToRefusal(offset)));
        return;
    }
    window.goToFromElsewhere(*start);
}

void SteeredObject::Activate()
{
    window.comeForward({}, {});
}

void SteeredObject::ActivateWith(const QVariantMap &platformData)
{
    // A missing key yields an empty string, so an empty map does the same as Activate.
    window.comeForward(platformData.value(QStringLiteral("activation-token")).toString().toStdString(),
                       platformData.value(QStringLiteral("desktop-startup-id")).toString().toStdString());
}

void SteeredObject::stateShown()
{
    const std::optional<std::int64_t> waitMs = pacing.changeShown(clock.elapsed());
    if (!waitMs)
        return;
    // A wait of 0 tells within this call; a longer one leaves it to the single-shot timer, which
    // reads the state only when it fires.
    if (*waitMs == 0)
        tellChangedProperties();
    else
        tellLater->start(static_cast<int>(*waitMs));
}

// Qt's adaptor tells the bus of no change itself: the standard signal goes
// out here, with the properties that changed since the last one.
void SteeredObject::tellChangedProperties()
{
    // One snapshot serves both the comparison and `told`, so the two cannot disagree.
    const SteeredState now = window.steeredState();
    QVariantMap changed;
    if (now.heldPath != told.heldPath)
        changed.insert(QStringLiteral("File"), QString::fromStdString(now.heldPath));
    if (now.heldFile.device != told.heldFile.device)
        changed.insert(QStringLiteral("FileDevice"), qulonglong(now.heldFile.device));
    if (now.heldFile.inode != told.heldFile.inode)
        changed.insert(QStringLiteral("FileInode"), qulonglong(now.heldFile.inode));
    if (now.bHeldReadOnly != told.bHeldReadOnly)
        changed.insert(QStringLiteral("ReadOnly"), now.bHeldReadOnly);
    // The cast sets the variant's type, and with it the D-Bus type, to the one Q_PROPERTY
    // declares.
    if (now.pageStart != told.pageStart)
        changed.insert(QStringLiteral("PageStart"), qlonglong(now.pageStart));
    if (now.selectedOffset != told.selectedOffset)
        changed.insert(QStringLiteral("SelectedOffset"), qlonglong(now.selectedOffset));
    told = now;
    // Must come before the early return: the pacing also hears of a comparison that found nothing,
    // as when PageStart went from 0 to 256 and back.
    pacing.told(clock.elapsed(), !changed.isEmpty());
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kSteeringPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The empty list is the signal's invalidated properties: each change carries its new value.
    signal << QLatin1String(kSteeringInterface) << changed << QStringList();
    bus.send(signal);
}

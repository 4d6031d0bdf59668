#pragma once
// The object that a Korvan serves on the session bus: the generated adaptor
// of io.github.korvan.Korvan1 (from io.github.korvan.Korvan1.xml) calls its
// slots and reads its properties; it answers through the window's own
// operations and tells the bus when a property changes.

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "mainwindow/steeredwindow.h"
#include "remote/propertypacing.h"

class QTimer;

class SteeredObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString File READ file)
    Q_PROPERTY(qulonglong FileDevice READ fileDevice)
    Q_PROPERTY(qulonglong FileInode READ fileInode)
    Q_PROPERTY(bool ReadOnly READ readOnly)
    Q_PROPERTY(qlonglong PageStart READ pageStart)
    Q_PROPERTY(qlonglong SelectedOffset READ selectedOffset)
    Q_PROPERTY(qulonglong LastUsed READ lastUsed)
public:
    SteeredObject(korvan::SteeredWindow &window, const QDBusConnection &bus);
    ~SteeredObject() override;

    // Registers the object and the instance's name on the bus; false when the
    // bus refused either.
    bool serve();

    QString file() const;
    qulonglong fileDevice() const;
    qulonglong fileInode() const;
    bool readOnly() const;
    qlonglong pageStart() const;
    qlonglong selectedOffset() const;
    qulonglong lastUsed() const;

public slots:
    void GoTo(qlonglong offset);
    void Activate();
    void ActivateWith(const QVariantMap &platformData);

private:
    void stateShown();
    void tellChangedProperties();

    korvan::SteeredWindow &window;
    QDBusConnection bus;
    // What the bus was last told of.
    korvan::SteeredState told;
    korvan::PropertyPacing pacing;
    QElapsedTimer clock;
    QTimer *tellLater = nullptr;
};

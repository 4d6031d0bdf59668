#pragma once
// A screen reader that speaks: Orca itself on the session's display and on the
// accessibility bus of the session bus, its settings in a folder of the
// session's own (never the user's). It is given no speech synthesizer: it
// still writes each utterance to its debug file, as "SPEECH OUTPUT: '…'",
// and the fixture reads them from there.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace e2e {

class XSession;

class OrcaSession
{
public:
    explicit OrcaSession(XSession &session);

    // Starts Orca and returns once it has said that it is on; false, with failure().
    bool start();
    QString failure() const { return lastFailure; }

    // How many utterances Orca has made so far: what it says after an action
    // is what comes after the mark taken before it.
    qsizetype mark();
    // The utterances from the mark on, once one of them holds `piece`; empty
    // at the deadline (saidSince tells what was said instead).
    QStringList saidAfter(qsizetype mark, const QString &piece);
    QStringList saidSince(qsizetype mark);
    // Returns once Orca has written nothing for half a second: it has caught up
    // with the events it was sent. Orca drops most events while more than 50
    // wait (a program's start sends hundreds), what a test then does among them.
    bool settle();

private:
    bool writeSettings(const QString &folder);
    void read();

    XSession &session;
    QString debugFile;
    QString lastFailure;
    qint64 readTo = 0;
    QByteArray pending;
    QStringList said;
};

}

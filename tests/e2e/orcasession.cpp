/*
 * Starts Orca with a settings folder of its own and turns the debug file it writes into a growing
 * list of utterances. mark() and saidSince() go through read(), which takes the bytes added since
 * the last call and appends the utterances of finished lines to said. A mark is an index into that
 * list, so it stays valid as the list grows. start() comes first, since it sets the path the
 * others read.
 */
#include "orcasession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "xsession.h"

namespace e2e {

namespace {

const QString kOrca = QStringLiteral("/usr/bin/orca");
const QString kPython = QStringLiteral("/usr/bin/python3");

// No speech server factory: Orca then speaks to no synthesizer and logs each
// utterance all the same. The greeting ("Screen reader on.") is said once
// Orca listens to the desktop.
const char kSettings[] = R"({"general": {}, "pronunciations": {}, "keybindings": {},
 "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {},
                          "speechServerFactory": ""}}}
)";

// Orca opens its debug file with a whole buffer; the last utterances would
// wait in it for more. Orca runs this file of the settings folder at its start.
const char kCustomizations[] = R"(import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
)";

// The greedy group runs to the last quote that can end the utterance, so 'it's on' gives it's on
// whole. The optional braces let a line with a {...} part after the quote match too, and keep that
// part out of the text.
const QRegularExpression kUtterance(QStringLiteral("SPEECH OUTPUT: '(.*)'(\\{.*\\})?$"));

bool writeFile(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == static_cast<qint64>(qstrlen(text));
}

}

OrcaSession::OrcaSession(XSession &session) : session(session) {}

bool OrcaSession::writeSettings(const QString &folder)
{
    return QDir().mkpath(folder) && writeFile(folder + QStringLiteral("/user-settings.conf"), kSettings)
           && writeFile(folder + QStringLiteral("/orca-customizations.py"), kCustomizations);
}

bool OrcaSession::start()
{
    if (!QFile::exists(kOrca)) {
        lastFailure = QStringLiteral("%1 is missing: install orca").arg(kOrca);
        return false;
    }
    const QString settings = session.filePath(QStringLiteral("orca-settings"));
    if (!writeSettings(settings)) {
        lastFailure = QStringLiteral("cannot write Orca's settings into %1").arg(settings);
        return false;
    }
    debugFile = session.filePath(QStringLiteral("orca.debug"));
    // Beside any other Orca of the user's, never replacing it (orca_beside.py).
    session.launch(kPython, {QStringLiteral(KORVAN_ORCA_BESIDE), QStringLiteral("--user-prefs"), settings, QStringLiteral("--debug-file"), debugFile},
                   QStringLiteral("orca"));
    // Nothing was read before, so 0 takes in all that Orca says; an empty list means the deadline
    // passed.
    if (!saidAfter(0, QStringLiteral("Screen reader on.")).isEmpty())
        return true;
    lastFailure = QStringLiteral("Orca did not say it is on; it said: %1\n%2")
                      .arg(said.join(QStringLiteral(" | ")), session.failure());
    return false;
}

void OrcaSession::read()
{
    QFile file(debugFile);
    // Until the file can be opened nothing changes here, and the next poll tries again from the
    // same place.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(readTo))
        return;
    const QByteArray more = file.readAll();
    readTo += more.size();
    pending += more;
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        // Decoded only once the line is whole: a read may end inside a UTF-8 character, whose
        // first bytes then wait in pending for the rest.
        const QRegularExpressionMatch match = kUtterance.match(QString::fromUtf8(pending.left(end)));
        if (match.hasMatch())
            said << match.captured(1);
        pending.remove(0, end + 1);
    }
}

// Compares the file's size with that of half a second before. The first pass has only -1 to
// compare with, so at least two are needed: sizes 900, 1200, 1200 end the wait on the third.
bool OrcaSession::settle()
{
    qint64 size = -1;
    return QTest::qWaitFor(
        [&] {
            const qint64 before = size;
            QTest::qWait(500);
            size = QFileInfo(debugFile).size();
            return size == before;
        },
        kWaitDeadlineMs);
}

qsizetype OrcaSession::mark()
{
    read();
    return said.size();
}

QStringList OrcaSession::saidSince(qsizetype mark)
{
    read();
    return said.mid(mark);
}

QStringList OrcaSession::saidAfter(qsizetype mark, const QString &piece)
{
    QStringList since;
    const bool heard = QTest::qWaitFor(
        [&] {
            since = saidSince(mark);
            return std::any_of(since.cbegin(), since.cend(),
                               [&](const QString &utterance) { return utterance.contains(piece); });
        },
        kWaitDeadlineMs);
    return heard ? since : QStringList{};
}

}

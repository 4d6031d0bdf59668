/*
 * Starts and ends the programs that a test session needs. SessionProcesses owns the lasting ones
 * until its destructor stops them, while runTool() runs one short command to its end. Both have
 * the kernel kill the child if the test dies, and both report trouble as text through `failure`.
 * The other functions name a test and its evidence folder, clear that folder once per run and put
 * a process's state into words.
 */
#include "sessionkit.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

#include "xsession.h"

namespace e2e {

namespace {

constexpr int kStopDeadlineMs = 5000;

// Runs in the child between fork and exec, so nothing that allocates or takes locks belongs here.
// The setting outlasts the exec of an ordinary program.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}

SessionProcesses::~SessionProcesses()
{
    // Last started, first stopped: a program that relies on an earlier one, as an X client does on
    // its server, ends before it.
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        stop(**it);
}

void SessionProcesses::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks with SIGTERM first, so the program can tidy up. One that ignores it is killed after 5
    // seconds.
    process.terminate();
    if (process.waitForFinished(kStopDeadlineMs))
        return;
    process.kill();
    process.waitForFinished(kStopDeadlineMs);
}

QProcess *SessionProcesses::add(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    // A test process that is killed must not leave servers behind.
    process->setChildProcessModifier(dieWithParent);
    process->setProgram(program);
    process->setArguments(arguments);
    started.push_back(std::move(process));
    // The process stays owned by this object; the pointer holds while the list grows, since only
    // the unique_ptr moves.
    return started.back().get();
}

QProcess *SessionProcesses::launch(const QString &program, const QStringList &arguments,
                                   const QProcessEnvironment &environment, const QString &workingFolder,
                                   const QString &outputFile, const QString &errorFile, QString *failure)
{
    QProcess *process = add(program, arguments);
    process->setProcessEnvironment(environment);
    process->setStandardOutputFile(outputFile);
    process->setStandardErrorFile(errorFile);
    process->setWorkingDirectory(workingFolder);
    process->start();
    // A failed start still returns the process, so callers look at `failure`, which a good start
    // leaves untouched.
    if (!process->waitForStarted(kStartDeadlineMs))
        *failure = QStringLiteral("%1 did not start: %2").arg(program, process->errorString());
    return process;
}

bool runTool(const QProcessEnvironment &environment, const QString &tool, const QStringList &arguments,
             QByteArray *output, QString *failure)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier(dieWithParent);
    process.start(tool, arguments);
    if (!process.waitForStarted(kStartDeadlineMs)) {
        *failure = QStringLiteral("%1 did not start: %2").arg(tool, process.errorString());
        return false;
    }
    if (!process.waitForFinished(kWaitDeadlineMs)) {
        process.kill();
        // Collects the killed tool before `process` goes out of scope.
        process.waitForFinished(kStopDeadlineMs);
        *failure = QStringLiteral("%1 %2 did not finish").arg(tool, arguments.join(QLatin1Char(' ')));
        return false;
    }
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Clears the text of an earlier failure, so that after a success none is reported.
    failure->clear();
    if (!ok)
        *failure = QStringLiteral("%1 %2: %3 %4")
                       .arg(tool, arguments.join(QLatin1Char(' ')), describe(process),
                            QString::fromLocal8Bit(process.readAllStandardError()));
    return ok;
}

QString currentTestName()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // Each run of other characters becomes one underscore, which keeps the name fit for a file:
    // row "page 2 / end" of test keys gives "keys-page_2_end".
    QString row = QString::fromUtf8(QTest::currentDataTag());
    if (!row.isEmpty())
        name += QLatin1Char('-') + row.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._+-]+")),
                                               QStringLiteral("_"));
    return name;
}

QString evidenceFolderOfProgram()
{
    return QStringLiteral("%1/%2").arg(QStringLiteral(KORVAN_E2E_EVIDENCE_DIR),
                                       QFileInfo(QString::fromLocal8Bit(QTest::currentAppName())).fileName());
}

void removeLastRunsEvidence()
{
    // Lasts for the whole process, so later calls keep the evidence of tests that failed in this
    // run.
    static bool removed = false;
    if (!removed)
        QDir(evidenceFolderOfProgram()).removeRecursively();
    removed = true;
}

QString describe(const QProcess &process)
{
    // Comes first because a process that never started also counts as not running with a normal
    // exit, and would read as "exited with 0".
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("did not start (%1)").arg(process.errorString());
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("killed or crashed (%1)").arg(process.errorString());
    return QStringLiteral("exited with %1").arg(process.exitCode());
}

}

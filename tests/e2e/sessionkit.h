#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace e2e {

// The programs a test session starts. Each dies with the test process if that
// is killed first; the rest are stopped by their PID, last first, when the
// session ends.
class SessionProcesses
{
public:
    SessionProcesses() = default;
    ~SessionProcesses();
    SessionProcesses(const SessionProcesses &) = delete;
    SessionProcesses &operator=(const SessionProcesses &) = delete;

    // A process to start, owned here.
    QProcess *add(const QString &program, const QStringList &arguments);
    // Starts the program with its output going to the two files; on a start
    // that failed, *failure says why.
    QProcess *launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                     const QString &workingFolder, const QString &outputFile, const QString &errorFile,
                     QString *failure);
    const std::vector<std::unique_ptr<QProcess>> &all() const { return started; }

    static void stop(QProcess &process);

private:
    std::vector<std::unique_ptr<QProcess>> started;
};

// Runs a tool to its end; true when it exits with 0. *failure is then empty,
// and otherwise says how the tool ended and what it printed on stderr.
bool runTool(const QProcessEnvironment &environment, const QString &tool, const QStringList &arguments,
             QByteArray *output, QString *failure);

// How a process stands: not started, running, killed or crashed, or its exit code.
QString describe(const QProcess &process);

// The test function that runs, and its row, as a file name.
QString currentTestName();
// Where this test program keeps the evidence of its failed tests, in the build tree.
QString evidenceFolderOfProgram();
// The evidence of this program's last run goes, once, when it runs again.
void removeLastRunsEvidence();

}

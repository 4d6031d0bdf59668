#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "mainwindow/frmMain.h"
#include "support/endsignals.h"

namespace {

const char kKeys[] =
    "Keys in a cell:\n"
    "  0-9, a-f            write the digit into the byte at once; the second digit\n"
    "                      completes the byte and moves to the next cell\n"
    "  Enter, other keys   write the cell's byte again and move on\n"
    "  Left, Right         previous / next cell; at the page's edge the page moves a row\n"
    "  Up, Down, PgUp/PgDn one row up / down; at the page's edge the page moves a row\n"
    "  Ctrl+G              go to a hexadecimal offset\n"
    "  F1                  About Korvan\n";

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Korvan: a real-time hex editor. Every typed byte goes straight into FILE,\n"
        "and the page is read again every second.\n\n") + QString::fromLatin1(kKeys));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to open (created when missing)."));
}

QString usageText(const QCommandLineParser &parser)
{
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("korvan"));
}

// Asked before the application exists, which needs a display.
void answerHelpAndVersion(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describeOptions(parser);
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(usageText(parser)), stdout);
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("Korvan %s\n", KORVAN_VERSION);
        std::exit(0);
    }
}

// The path to open: every argument that is no option, joined by blanks as the
// shell split them.
QString commandLinePath(const QStringList &arguments)
{
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "korvan: %s\n%s", qPrintable(parser.errorText()), qPrintable(usageText(parser)));
        std::exit(2);
    }
    return parser.positionalArguments().join(QLatin1Char(' '));
}

}

int main(int argc, char *argv[])
{
    answerHelpAndVersion(argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Korvan"));
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION));
    // A steady caret: its blink was most of what an idle Korvan costs.
    QApplication::setCursorFlashTime(0);
    frmMain window(commandLinePath(QApplication::arguments()));
    const EndSignals endSignals(window);
    window.show();
    return app.exec();
}

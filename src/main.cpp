#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bytefile/qtfilename.h"
#include "mainwindow/fileuri.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/gotoanswer.h"
#include "mainwindow/startoptions.h"
#include "remote/sessionbus.h"
#include "remote/steeringrules.h"
#include "support/endsignals.h"
#include "support/orderedinput.h"
#include "support/processend.h"

namespace {

const QString kOffsetOption = QStringLiteral("offset");
const QString kIntervalOption = QStringLiteral("interval");
const QString kReadOnlyOption = QStringLiteral("read-only");
const QString kFadeOption = QStringLiteral("fade");
const QString kNewWindowOption = QStringLiteral("new-window");

QString largestOffsetText()
{
    return QString::number(korvan::kLargestOffset, 16).toUpper();
}

QString intervalRangeText()
{
    return QStringLiteral("%1 to %2").arg(korvan::kShortestReReadIntervalMs).arg(korvan::kLongestReReadIntervalMs);
}

QString fadeRangeText()
{
    return QStringLiteral("%1 to %2").arg(korvan::kShortestFadeSeconds).arg(korvan::kLongestFadeSeconds);
}

const char kKeys[] =
    "Keys in a cell:\n"
    "  0-9, a-f            write the digit into the byte at once; the second digit\n"
    "                      completes the byte and moves to the next cell; a half-typed\n"
    "                      byte waits for its second digit however long, unless\n"
    "                      another program changes it (red: the next digit starts anew)\n"
    "  other characters    refused, typed or pasted: the cell keeps its byte and\n"
    "                      nothing is written\n"
    "  Enter, other keys   write what was typed into the cell and move on\n"
    "  Shift, Ctrl, Alt    alone (AltGr, Super, Caps Lock too): neither write nor move\n"
    "  Space               after one digit, complete the byte and move on\n"
    "  Left, Right         previous / next cell; at the page's edge the page moves a row\n"
    "  Up, Down, PgUp/PgDn one row up / down; at the page's edge the page moves a row\n"
    "  Ctrl+G              go to a hexadecimal offset, 0 to 7FFFFFFF; a larger one is\n"
    "                      refused and the box stays; while it is open, a go to from\n"
    "                      another program waits, dropped when you answer the box\n"
    "  Ctrl+I              show the inspector of the selected bytes, or put it away\n"
    "  F6                  move the keys to the inspector's first row that takes an\n"
    "                      entry (showing it first), and from there back to the same\n"
    "                      cell; a half-typed byte ends, as at a click elsewhere\n"
    "  Ctrl+Shift+C        copy the page as hex text, a line a row: 0000  41 42 ...\n"
    "  Ctrl+Shift+V        write the clipboard's hex bytes (blanks, line breaks, 0x and\n"
    "                      commas left out) at the selected cell, in one write; text\n"
    "                      that is not hex, past 7FFFFFFF, over 65536 bytes or a file\n"
    "                      held read-only writes nothing, and the status line says why\n"
    "  the mouse wheel     over the page or the scroll bar: a row a notch; up on the\n"
    "                      first page it changes nothing\n"
    "  Ctrl+J              show what another program changed anywhere in the file\n"
    "                      (and narrow it down to where a value lives), or put it away\n"
    "  Ctrl+F              find hexadecimal bytes (DE AD, ?? for any byte) or a text\n"
    "                      (Alt+T, Alt+C for case) in the file, 0 to 7FFFFFFF; Enter\n"
    "                      finds from the selected offset on, Escape stops a search\n"
    "  F3, Shift+F3        find the next / previous occurrence, wrapping at the end\n"
    "  F1                  About Korvan\n";

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Korvan: a real-time hex editor. Every typed byte goes straight into FILE,\n"
        "and the page is read again as soon as the file changes, and every second\n"
        "(or as --interval says) for changes that no file watch sees.\n\n") + QString::fromLatin1(kKeys));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({kOffsetOption,
                      QStringLiteral("Start the page of FILE at the hexadecimal offset HEX (0 to %1, "
                                     "an optional 0x), as Ctrl+G does; a larger one is refused.")
                          .arg(largestOffsetText()),
                      QStringLiteral("HEX")});
    parser.addOption({kIntervalOption,
                      QStringLiteral("Read the page again every MS milliseconds (%1) instead of "
                                     "every second, for changes that the file watch does not see.")
                          .arg(intervalRangeText()),
                      QStringLiteral("MS")});
    parser.addOption({kFadeOption,
                      QStringLiteral("Show a byte that another program changed in red for S seconds (%1) "
                                     "after its last change, not until the page moves.").arg(fadeRangeText()),
                      QStringLiteral("S")});
    parser.addOption({kReadOnlyOption,
                      QStringLiteral("Hold FILE read-only whatever its permissions: typed digits are not "
                                     "written, and no file is created.")});
    parser.addOption({kNewWindowOption,
                      QStringLiteral("Open a new window even when a running Korvan shows FILE (without it, "
                                     "a Korvan that holds FILE for writing comes forward and goes to --offset; "
                                     "one that holds it read-only never takes the start).")});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to open (created when missing); a file:// URI of this host names its path."));
}

QString usageText(const QCommandLineParser &parser)
{
    return parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("korvan"));
}

[[noreturn]] void refuseCommandLine(const QCommandLineParser &parser, const QString &reason)
{
    std::fprintf(stderr, "korvan: %s\n%s", qPrintable(reason), qPrintable(usageText(parser)));
    std::exit(2);
}

struct CommandLine {
    QString path; // empty when none is named; its bytes as bytefile/qtfilename.h carries them
    korvan::StartOptions options;
    // A running Korvan that holds the file may take the start instead.
    bool bForwards = false;
    bool bOffsetGiven = false;
};

// An option given twice is refused as a value it does not take is.
void refuseRepeatedOptions(const QCommandLineParser &parser)
{
    for (const QString &name : {kOffsetOption, kIntervalOption, kFadeOption, kReadOnlyOption, kNewWindowOption}) {
        if (parser.optionNames().count(name) > 1)
            refuseCommandLine(parser, QStringLiteral("--%1 is given more than once.").arg(name));
    }
}

// The option's value as the rule reads it; a value the rule refuses ends the
// program, naming what the option takes.
template <typename Rule>
auto valueOf(const QCommandLineParser &parser, const QString &name, Rule rule, const QString &takes)
{
    const QString text = parser.value(name);
    const auto value = rule(text.toStdString());
    if (!value)
        refuseCommandLine(parser, QStringLiteral("--%1 takes %2, not '%3'.").arg(name, takes, text));
    return *value;
}

// Refused as the go-to box and GoTo refuse an offset.
std::int32_t startOffsetOf(const QCommandLineParser &parser)
{
    const std::string text = parser.value(kOffsetOption).toStdString();
    const auto offset = korvan::startOffsetFrom(text);
    if (!offset)
        refuseCommandLine(parser, QString::fromStdString(korvan::offsetRefusal("--offset '" + text + "'")));
    return *offset;
}

korvan::StartOptions optionsFrom(const QCommandLineParser &parser)
{
    refuseRepeatedOptions(parser);
    korvan::StartOptions options;
    if (parser.isSet(kOffsetOption))
        options.lStartOffset = startOffsetOf(parser);
    if (parser.isSet(kIntervalOption))
        options.reReadIntervalMs = valueOf(parser, kIntervalOption, korvan::reReadIntervalFrom,
                                           QStringLiteral("milliseconds from %1").arg(intervalRangeText()));
    if (parser.isSet(kFadeOption))
        options.fadeSeconds = valueOf(parser, kFadeOption, korvan::fadeSecondsFrom,
                                      QStringLiteral("seconds from %1").arg(fadeRangeText()));
    options.bReadOnly = parser.isSet(kReadOnlyOption);
    return options;
}

void answerHelpAndVersion(const QCommandLineParser &parser)
{
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(usageText(parser)), stdout);
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("Korvan %s\n", KORVAN_VERSION);
        std::exit(0);
    }
}

// A launcher may name the file as a file: URI.
QString filePathOf(const QCommandLineParser &parser, const QString &word)
{
    if (word.isEmpty())
        return word;
    const korvan::FileArgument argument =
        korvan::fileArgumentPath(korvan::bytesOfFileName(word).toStdString(), QSysInfo::machineHostName().toStdString());
    if (!argument.path)
        refuseCommandLine(parser, QString::fromStdString(argument.sRefusal) + QStringLiteral(": ") + word);
    return korvan::textOfFileName(QByteArray::fromStdString(*argument.path));
}


// Answered or refused before the application exists: that needs a display,
// and makes the runtime folder.
CommandLine commandLineFrom(int argc, char *argv[])
{
    std::vector<std::string> words(argv + 1, argv + argc);
    QStringList arguments{QStringLiteral("korvan")};
    // Each word as text that gives its bytes back: a file name need not be UTF-8.
    for (const std::string &word : korvan::wordsWithoutToolkitOptions(words))
        arguments << korvan::textOfFileName(QByteArray::fromStdString(word));
    QCommandLineParser parser;
    describeOptions(parser);
    const bool parsed = parser.parse(arguments);
    answerHelpAndVersion(parser);
    if (!parsed)
        refuseCommandLine(parser, parser.errorText());
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        refuseCommandLine(parser, QStringLiteral("Korvan shows one FILE at a time; %1 were given.").arg(files.size()));
    const korvan::StartOptions options = optionsFrom(parser);
    if (parser.isSet(kOffsetOption) && files.isEmpty())
        refuseCommandLine(parser, QStringLiteral("--offset needs a FILE to open."));
    std::vector<std::string> optionsGiven;
    for (const QString &name : parser.optionNames())
        optionsGiven.push_back(name.toStdString());
    return {filePathOf(parser, files.value(0)), options, korvan::startForwards(!files.isEmpty(), optionsGiven),
            parser.isSet(kOffsetOption)};
}

// A running Korvan on the file took the start: it goes to --offset, when given.
bool handedToRunningKorvan(const CommandLine &commandLine, const remote::LauncherTokens &tokens)
{
    if (!commandLine.bForwards)
        return false;
    std::optional<std::int32_t> pageStart;
    if (commandLine.bOffsetGiven)
        pageStart = commandLine.options.lStartOffset;
    return remote::handToRunningKorvan(commandLine.path, pageStart, tokens);
}

// The words before "--" are offered to Qt; those after it are file names,
// even when they look like Qt's own options.
int wordsForQt(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    }
    return argc;
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The platform Qt would use: "-platform NAME" before "--", else QT_QPA_PLATFORM.
QString chosenPlatform(int qtArgc, char *argv[])
{
    for (int i = 1; i + 1 < qtArgc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
}

// Qt aborts with a core dump when its desktop platforms find no display; the
// platforms that need none (offscreen, minimal, vnc) are left to Qt.
void requireDisplay(int qtArgc, char *argv[])
{
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return;
    const QString platform = chosenPlatform(qtArgc, argv);
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) && !platform.startsWith(QLatin1String("wayland")))
        return;
    std::fputs("korvan: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
    std::exit(1);
}

}

int main(int argc, char *argv[])
{
    // First of all: a signal from now on ends Korvan as its close box does.
    EndSignals::catchEndingSignals();
    const CommandLine commandLine = commandLineFrom(argc, argv);
    int qtArgc = wordsForQt(argc, argv);
    requireDisplay(qtArgc, argv);
    const remote::LauncherTokens launcherTokens = remote::launcherTokensOfThisStart();
    korvan::OrderedInputApplication app(qtArgc, argv);
    QApplication::setOrganizationName(QStringLiteral("Korvan"));
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION));
    // A steady caret: its blink was most of what an idle Korvan costs.
    QApplication::setCursorFlashTime(0);
    QGuiApplication::setDesktopFileName(QLatin1String(korvan::kApplicationId));
    if (handedToRunningKorvan(commandLine, launcherTokens))
        endProcess(0);
    frmMain window(commandLine.path, commandLine.options);
    EndSignals endSignals;
    int status = 0;
    if (!endSignals.arrived()) {
        window.show();
        // From the event loop, once the window's map has gone out: the bus
        // costs the first window nothing.
        std::unique_ptr<SteeredObject> onBus;
        QTimer::singleShot(0, &window, [&] { onBus = remote::serveOnSessionBus(window); });
        status = app.exec();
    }
    // A window never shown has nothing to close; one closed already stays so.
    if (endSignals.arrived() && window.isVisible())
        endSignals.closeAfterQueuedInput(window);
    endProcess(status);
}

// A launcher's startup id on X11: its time, and the message that ends the
// start, as the pieces of the client messages that carry it.
#include <QtTest>

#include "support/startupid.h"

// Checks how the time is read from a startup id, and how the message that ends a start is worded
// and cut up for sending. The time test is a table of ids, good and malformed. The message test
// follows the whole path: startupRemoveMessage() quotes the id, startupMessagePieces() cuts the
// text into 20-byte pieces, and the test joins them again to compare. No X server is needed, as
// nothing is sent.
class TestStartupId : public QObject {
    Q_OBJECT
private slots:
    void startupIdTime_data();
    void startupIdTime();
    void removeMessage_data();
    void removeMessage();
};

void TestStartupId::startupIdTime_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("time"); // -1: none

    QTest::newRow("a launcher's") << "launcher-42-host-korvan-0_TIME1234" << qint64(1234);
    // An id may contain the mark earlier on, so the search goes from the end: 77, not 1.
    QTest::newRow("the last _TIME counts") << "a_TIME1_TIME77" << qint64(77);
    // 4294967295 is 2^32 - 1; one more, two rows down, must be refused and not wrap to 0.
    QTest::newRow("the largest X time") << "x_TIME4294967295" << qint64(4294967295);
    // Zero is a time that was found, which is why the result is an optional and not a number with
    // 0 for none.
    QTest::newRow("0") << "x_TIME0" << qint64(0);
    QTest::newRow("past 32 bits") << "x_TIME4294967296" << qint64(-1);
    QTest::newRow("no _TIME") << "launcher-42" << qint64(-1);
    QTest::newRow("_TIME with no digits") << "x_TIME" << qint64(-1);
    QTest::newRow("_TIME then text") << "x_TIME12ab" << qint64(-1);
    QTest::newRow("a sign") << "x_TIME-5" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TestStartupId::startupIdTime()
{
    QFETCH(QString, id);
    QFETCH(qint64, time);
    const std::optional<std::uint32_t> found = korvan::startupIdTime(id.toStdString());
    // Widened to 64 bits, no 32-bit time can equal the -1 that stands for none.
    QCOMPARE(found ? qint64(*found) : qint64(-1), time);
}

void TestStartupId::removeMessage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("pieces");

    QTest::newRow("plain") << "x_TIME1" << QByteArray("remove: ID=\"x_TIME1\"") << 2; // 20 and the NUL
    QTest::newRow("a quote and a backslash escaped") << "a\"b\\c" << QByteArray("remove: ID=\"a\\\"b\\\\c\"") << 2;
    QTest::newRow("blanks kept inside the quotes") << "a b" << QByteArray("remove: ID=\"a b\"") << 1;
    // 12 characters up to the opening quote, 50 of the id and the closing quote make 63; with the
    // NUL that is 64, so four pieces of 20.
    QTest::newRow("a long id") << QString(50, QLatin1Char('k')) << QByteArray("remove: ID=\"") + QByteArray(50, 'k') + "\""
                               << 4;
}

void TestStartupId::removeMessage()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, message);
    QFETCH(int, pieces);
    const std::string text = korvan::startupRemoveMessage(id.toStdString());
    QCOMPARE(QByteArray::fromStdString(text), message);
    const std::vector<std::array<char, 20>> split = korvan::startupMessagePieces(text);
    QCOMPARE(static_cast<int>(split.size()), pieces);
    QByteArray joined;
    for (const auto &piece : split)
        joined.append(piece.data(), 20);
    // The message, its NUL, and NULs to the end of the last piece.
    QCOMPARE(joined.left(message.size()), message);
    // The padding must be NULs throughout: the long id leaves 80 - 63 = 17 of them, the first one
    // ending the message.
    QCOMPARE(joined.mid(message.size()), QByteArray(20 * pieces - message.size(), '\0'));
}

QTEST_APPLESS_MAIN(TestStartupId)
#include "tst_startupid.moc"

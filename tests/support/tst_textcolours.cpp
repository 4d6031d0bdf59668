// The one set of text colours: each as the design paints it, and the same
// colour in the toolkit's terms.
#include <QtTest>

#include "support/controls.h"
#include "support/textcolours.h"

using namespace korvan;

// Checks each text colour twice against a literal QColor: first its three channel values, then the
// result of toQColor() on the same channels. Qt Test calls the _data slot first, then runs the
// test slot once per row.
class TestTextColours : public QObject
{
    Q_OBJECT

private slots:
    void eachColourIsTheDesigns_data();
    void eachColourIsTheDesigns();
};

void TestTextColours::eachColourIsTheDesigns_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QColor>("expected");

    // Channels are widened to int because each streamed value must match its column's declared
    // type.
    const auto row = [](const char *name, textcolour::Rgb colour, const QColor &expected) {
        QTest::newRow(name) << int(colour.red) << int(colour.green) << int(colour.blue) << expected;
    };
    row("black: a byte of the file", textcolour::kBlack, QColor(0, 0, 0));
    row("grey: past the end of the file", textcolour::kGrey, QColor(177, 177, 177));
    row("light grey: before any page", textcolour::kLightGrey, QColor(224, 224, 224));
    row("red: another program's change", textcolour::kRed, QColor(255, 0, 0));
    row("blue: written by the user", textcolour::kBlue, QColor(0, 0, 255));
}

void TestTextColours::eachColourIsTheDesigns()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QColor, expected);
    // A failed QCOMPARE returns from the slot, so toQColor() is only tried once the channels
    // match.
    QCOMPARE(QColor(red, green, blue), expected);
    // Braces reject narrowing from int, hence the casts; 177 fits a byte unchanged.
    const textcolour::Rgb colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                                 static_cast<std::uint8_t>(blue)};
    QCOMPARE(toQColor(colour), expected);
}

QTEST_MAIN(TestTextColours)
#include "tst_textcolours.moc"

/*
 * Checks TOstring, a text buffer whose capacity is fixed by its constructor. Each Add call appends
 * until the capacity is reached and drops whatever does not fit. Numbers are right-aligned to a
 * width, and Clear makes the whole capacity usable again.
 */
#include "core/TOstring.h"
#include "tests/TestMain.h"

using qm::TOstring;

class TestTOstring : public QObject {
    Q_OBJECT

private slots:
    void cutsAtCapacity();
    void appendOverCapacity();
    void rightAlignedNumbers_data();
    void rightAlignedNumbers();
    void hex();
    void reuseAfterClear();
};

void TestTOstring::cutsAtCapacity()
{
    // With capacity 9, the eight-digit number fills eight places, and of the padded "  5" only the
    // first blank fits.
    TOstring b(9);
    b.AddInt(20261212, 8);
    QCOMPARE(b.Text(), QStringLiteral("20261212"));
    b.AddInt(5, 3);
    QCOMPARE(b.Text(), QStringLiteral("20261212 "));
    QCOMPARE(b.Length(), 9);
}

void TestTOstring::appendOverCapacity()
{
    TOstring b(500);
    // 600 characters put into room for 500 keep 500, and CR LF added after that adds nothing.
    b.AddString(QString(600, QLatin1Char('x')));
    QCOMPARE(b.Length(), 500);
    b.AddCRLF();
    QCOMPARE(b.Length(), 500);
}

void TestTOstring::rightAlignedNumbers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << qint64(1) << 3 << "  1";
    QTest::newRow("exact") << qint64(123) << 3 << "123";
    QTest::newRow("wider than width") << qint64(12345) << 2 << "12345";
    QTest::newRow("negative") << qint64(-7) << 4 << "  -7";
    QTest::newRow("zero width") << qint64(42) << 0 << "42";
}

void TestTOstring::rightAlignedNumbers()
{
    QFETCH(qint64, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    TOstring b(100);
    b.AddInt(value, width);
    QCOMPARE(b.Text(), expected);
}

void TestTOstring::hex()
{
    TOstring b(20);
    // 6699 is hex 1A2B, 10 is padded to 0A, and 0x1FF keeps only its low byte, FF.
    b.AddHexWord(6699);
    b.AddHexByte(10);
    b.AddHexByte(0x1FF);
    QCOMPARE(b.Text(), QStringLiteral("1A2B0AFF"));
    TOstring f(20);
    // Width 7 with two decimals puts three blanks in front of 3.14.
    f.AddFloat(7, 2, 3.14159);
    QCOMPARE(f.Text(), QStringLiteral("   3.14"));
}

void TestTOstring::reuseAfterClear()
{
    // Capacity 5 cuts "abcdef" short; after Clear the buffer starts empty with its full room
    // again.
    TOstring b(5);
    b.AddText(QStringLiteral("abcdef"));
    b.Clear();
    b.AddText(QStringLiteral("xy"));
    QCOMPARE(b.Text(), QStringLiteral("xy"));
}

QM_TEST_MAIN(TestTOstring)
#include "tst_TOstring.moc"

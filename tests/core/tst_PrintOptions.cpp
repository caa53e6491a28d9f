/*
 * Qt Test cases for print options stored as one 15-character digit string, which DecodePrintResult
 * reads into TPrintOptions and EncodePrintResult writes back. Each field is checked on its own, so
 * a bad field falls back to its default without disturbing its neighbours. The tests also cover
 * the signed two-digit card offsets, clamping on encode, the table margin in millimetres and the
 * forced print font size.
 */
#include "core/PrintOptions.h"
#include "tests/TestMain.h"

using namespace qm;

class TestPrintOptions : public QObject {
    Q_OBJECT

private slots:
    void decodeChecksEachField_data();
    void decodeChecksEachField();
    void eachDialogKeepsTheOthersFields();
    void offsetsRoundTrip_data();
    void offsetsRoundTrip();
    void encodeClampsOutOfRange();
    void marginInMillimetres();
    void forcedFontSizeIsASize_data();
    void forcedFontSizeIsASize();
};

void TestPrintOptions::decodeChecksEachField_data()
{
    // Positions, left to right: style, range, sides and layout take one digit each; stock, table
    // margin, X offset, Y offset and card margin take two each; outline takes one. So
    // "411005155512501" holds style 4, stock 05, margin 15, offsets 55 (-5) and 12, and card
    // margin 50.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    // The default string and a fully used one read back unchanged.
    QTest::newRow("default") << "020100050000020" << "020100050000020";
    QTest::newRow("all fields set") << "411005155512501" << "411005155512501";
    // Anything not 15 characters long is the default string.
    QTest::newRow("empty") << "" << "020100050000020";
    QTest::newRow("missing key default (17)") << "02015030001500002" << "020100050000020";
    QTest::newRow("one short") << "41100515551250" << "020100050000020";
    QTest::newRow("one long") << "4110051555125011" << "020100050000020";
    // A bad field takes its default; its neighbours survive.
    QTest::newRow("style 9") << "911005155512501" << "011005155512501";
    QTest::newRow("range 3") << "431005155512501" << "421005155512501";
    QTest::newRow("sides 2") << "412005155512501" << "410005155512501";
    QTest::newRow("sides letter") << "41x005155512501" << "410005155512501";
    QTest::newRow("layout 7") << "411705155512501" << "411105155512501";
    QTest::newRow("stock 06") << "411006155512501" << "411000155512501";
    QTest::newRow("stock sign") << "4110-5155512501" << "411000155512501";
    QTest::newRow("margin 16") << "411005165512501" << "411005055512501";
    QTest::newRow("offset 50") << "411005155012501" << "411005150012501";
    QTest::newRow("offset blank") << "41100515 512501" << "411005150012501";
    QTest::newRow("card margin 51") << "411005155512511" << "411005155512021";
    QTest::newRow("outline 2") << "411005155512502" << "411005155512500";
    QTest::newRow("garbage") << "ABCDEFGHIJKLMNO" << "020100050000020";
    // Digits of another script give the default string.
    QTest::newRow("non-latin digits") << QString::fromUtf8("٠٢٠١٠٠٠٥٠٠٠٠٠٢٠") << "020100050000020";
}

void TestPrintOptions::decodeChecksEachField()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    QCOMPARE(EncodePrintResult(DecodePrintResult(text)), normalised);
}

// The table dialog writes style, range and margin; the card dialog's fields come back unchanged,
// and the other way round.
void TestPrintOptions::eachDialogKeepsTheOthersFields()
{
    // Starts from a full card setup and changes only the table dialog's style, range and margin
    // before the round trip; every card field must survive unchanged.
    TPrintOptions cards = DecodePrintResult(QStringLiteral("411005155512501"));
    TPrintOptions tables = cards;
    tables.style = psTableA;
    tables.range = prAll;
    tables.tableMargin = 9;
    const TPrintOptions back = DecodePrintResult(EncodePrintResult(tables));
    QCOMPARE(EncodePrintResult(back), QStringLiteral("201005095512501"));
    QCOMPARE(back.offsetX, -5);
    QCOMPARE(back.offsetY, 12);
    QCOMPARE(back.cardMargin, 50);
    QCOMPARE(back.stock, 5);
    QCOMPARE(back.outlines, 1);
}

void TestPrintOptions::offsetsRoundTrip_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("stored");
    // A negative offset adds 5 to its tens digit: -5 is stored as "55", -1 as "51" and -49 as
    // "99". This gives a range of -49 to 49.
    QTest::newRow("-5") << -5 << "55";
    QTest::newRow("12") << 12 << "12";
    QTest::newRow("0") << 0 << "00";
    QTest::newRow("49") << 49 << "49";
    QTest::newRow("-49") << -49 << "99";
    QTest::newRow("-1") << -1 << "51";
}

void TestPrintOptions::offsetsRoundTrip()
{
    QFETCH(int, offset);
    QFETCH(QString, stored);
    QCOMPARE(EncodeCardOffset(offset), stored);
    TPrintOptions o;
    o.offsetX = offset;
    o.offsetY = offset;
    const TPrintOptions back = DecodePrintResult(EncodePrintResult(o));
    QCOMPARE(back.offsetX, offset);
    QCOMPARE(back.offsetY, offset);
}

void TestPrintOptions::encodeClampsOutOfRange()
{
    TPrintOptions o;
    // Each out-of-range value is clamped to its nearest bound: style 12 to 4, range -1 to 0, stock
    // 40 to 05 and margin 99 to 15. Offsets 300 and -300 become 49 and 99 (-49), and card margin
    // -3 becomes 00. Untouched fields keep their TPrintOptions defaults.
    o.style = 12;
    o.range = -1;
    o.stock = 40;
    o.tableMargin = 99;
    o.offsetX = 300;
    o.offsetY = -300;
    o.cardMargin = -3;
    const QString s = EncodePrintResult(o);
    QCOMPARE(s.size(), PrintResultLength);
    QCOMPARE(s, QStringLiteral("400105154999000"));
}

void TestPrintOptions::marginInMillimetres()
{
    // The margin counts units of 2.54 mm, rounded to whole millimetres, so 5 units make 12.7 mm,
    // which gives 13.
    QCOMPARE(TableMarginMm(5), 13);   // 12.7
    QCOMPARE(TableMarginMm(0), 0);
    QCOMPARE(TableMarginMm(15), 38);  // 38.1
    QCOMPARE(TableMarginMm(2), 5);    // 5.08
}

void TestPrintOptions::forcedFontSizeIsASize_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    // Stored sizes from 1 to 400 are used as they are; 0, negative sizes and 30000 fall back to
    // 12.
    QTest::newRow("12") << 12 << 12;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("400") << 400 << 400;
    QTest::newRow("0") << 0 << 12;
    QTest::newRow("negative") << -8 << 12;
    QTest::newRow("huge") << 30000 << 12;
}

void TestPrintOptions::forcedFontSizeIsASize()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    QCOMPARE(ForcedPrintFontSize(stored), used);
}

QM_TEST_MAIN(TestPrintOptions)
#include "tst_PrintOptions.moc"

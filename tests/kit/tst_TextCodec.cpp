/*
 * Checks a UTF-8 validity test in two ways: against a fixed table of byte strings, and against
 * Qt's own UTF-8 decoder on many random short strings. Each table row is checked by
 * kit::isValidUtf8 and by qtSaysValid alike, so a row only passes if the two agree with it. The
 * random test uses a fixed seed, so a failure repeats on every run.
 */
#include "kit/base/TextCodec.h"

#include "tests/TestMain.h"

#include <QRandomGenerator>
#include <QStringDecoder>

using namespace qm;

namespace {

// Decodes the whole array in one stateless call, so a sequence cut short at the end counts as an
// error instead of being kept for more input. The text itself is thrown away; only the error flag
// matters.
bool qtSaysValid(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

class TestTextCodec : public QObject {
    Q_OBJECT

private slots:
    void utf8Validity_data();
    void utf8Validity();
    void utf8ValidityAgreesWithTheDecoder();
};

// Every row must hold for both checks, so a row also pins down what Qt's decoder says about it.
void TestTextCodec::utf8Validity_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("plain text, long enough for words") << true;
    QTest::newRow("two bytes") << QByteArray("caf\xc3\xa9") << true;
    QTest::newRow("three bytes") << QByteArray("\xe6\x97\xa5") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("largest") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("noncharacter") << QByteArray("\xef\xbf\xbf") << true;
    QTest::newRow("BOM inside") << QByteArray("a\xef\xbb\xbf" "b") << true;
    QTest::newRow("windows-1252") << QByteArray("caf\xe9") << false;
    QTest::newRow("cut short") << QByteArray("ab\xe6\x97") << false;
    QTest::newRow("overlong two") << QByteArray("\xc0\x80") << false;
    QTest::newRow("overlong three") << QByteArray("\xe0\x80\x80") << false;
    QTest::newRow("overlong four") << QByteArray("\xf0\x80\x80\x80") << false;
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    // The two last rows put the bad byte after a run of plain ASCII, 8 bytes long and then 16, so
    // a check that walks ASCII in runs must still reach it.
    QTest::newRow("lone continuation") << QByteArray("12345678\x80") << false;
    QTest::newRow("bad after ascii run") << QByteArray("1234567890123456\xff") << false;
}

void TestTextCodec::utf8Validity()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(kit::isValidUtf8(bytes), valid);
    QCOMPARE(qtSaysValid(bytes), valid);
}

// Files are told apart as before: the check agrees with Qt's decoder on bytes of every kind.
void TestTextCodec::utf8ValidityAgreesWithTheDecoder()
{
    // Fixed seed: the same 200000 strings are tried on every run.
    QRandomGenerator random(12345);
    // A small set of byte values, so that random strings meet their combinations often.
    const unsigned char interesting[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2,
                                         0xdf, 0xe0, 0xed, 0xee, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int i = 0; i < 200000; ++i) {
        QByteArray bytes;
        // bounded(1, 12) excludes its upper end, so lengths run from 1 to 11 bytes.
        const int n = int(random.bounded(1, 12));
        for (int k = 0; k < n; ++k)
            bytes.append(char(interesting[random.bounded(int(sizeof interesting))]));
        // On a disagreement the failing bytes are printed in hex.
        QVERIFY2(kit::isValidUtf8(bytes) == qtSaysValid(bytes), bytes.toHex().constData());
    }
}

QM_TEST_MAIN(TestTextCodec)
#include "tst_TextCodec.moc"

#include "kit/AtomicFile.h"
#include "kit/IniFile.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using qm::kit::AtomicFile;
using qm::kit::IniFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void lookupsAfterManyInsertsMatchAFreshRead_data();
    void lookupsAfterManyInsertsMatchAFreshRead();
    void missingFileGetsCreated();
    void foreignLinesKeptByteForByte();
    void windows1252StaysWindows1252();
    void interruptedWriteKeepsOldFile();
    void readIntParsing_data();
    void readIntParsing();
};

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray basic = "[QUIZMARK]\r\nCenter=  1\r\nRangeName=Verbs, irregular; a\\b\r\n";
    QTest::newRow("exact") << basic << "QUIZMARK" << "Center" << "1";
    QTest::newRow("section case") << basic << "Quizmark" << "Center" << "1";
    QTest::newRow("key case") << basic << "QUIZMARK" << "cENTER" << "1";
    QTest::newRow("no escaping") << basic << "QUIZMARK" << "RangeName" << "Verbs, irregular; a\\b";
    QTest::newRow("missing key") << basic << "QUIZMARK" << "Nope" << "<default>";
    QTest::newRow("missing section") << basic << "OTHER" << "Center" << "<default>";
    QTest::newRow("first duplicate wins") << QByteArray("[S]\nA=first\nA=second\n") << "S" << "A" << "first";
    QTest::newRow("trimmed both sides") << QByteArray("[S]\n  Key  =  v a l  \n") << "S" << "key" << "v a l";
    QTest::newRow("LF line ends") << QByteArray("[S]\nA=1\nB=2") << "S" << "B" << "2";
    QTest::newRow("comment skipped") << QByteArray("[S]\n;A=1\nA=2\n") << "S" << "A" << "2";
    QTest::newRow("other section not read") << QByteArray("[T]\nA=1\n[S]\nB=2\n") << "S" << "A" << "<default>";
    QTest::newRow("value with equals") << QByteArray("[S]\nQ&A1=a=b\n") << "S" << "Q&A1" << "a=b";
    QTest::newRow("utf8") << QByteArray("[S]\nName=Gr\xC3\xBC\xC3\x9F\n") << "S" << "Name" << QStringLiteral("Grüß");
    QTest::newRow("windows-1252") << QByteArray("[S]\nName=Gr\xFC\xDF \x80\n") << "S" << "Name"
                                  << QStringLiteral("Grüß €");
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("replace in place") << QByteArray("[S]\r\nA=1\r\nB=2\r\n") << "S" << "a" << "9"
                                      << QByteArray("[S]\r\na=9\r\nB=2\r\n");
    QTest::newRow("append at end of section")
        << QByteArray("[S]\r\nA=1\r\n\r\n[T]\r\nX=1\r\n") << "S" << "B" << "2"
        << QByteArray("[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nX=1\r\n");
    QTest::newRow("append after progress lines")
        << QByteArray("[QUIZMARK]\r\nCenter=  0\r\nQ&A1=2026\r\n") << "QUIZMARK" << "LastDayUsed" << "20261212"
        << QByteArray("[QUIZMARK]\r\nCenter=  0\r\nQ&A1=2026\r\nLastDayUsed=20261212\r\n");
    QTest::newRow("new section") << QByteArray("[S]\r\nA=1\r\n") << "T" << "B" << "2"
                                  << QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n");
    QTest::newRow("only first duplicate replaced") << QByteArray("[S]\nA=1\nA=2\n") << "S" << "A" << "3"
                                                   << QByteArray("[S]\r\nA=3\r\nA=2\r\n");
    QTest::newRow("no escaping on write") << QByteArray("[S]\r\n") << "S" << "P" << "a,b;c\\d"
                                          << QByteArray("[S]\r\nP=a,b;c\\d\r\n");
    QTest::newRow("blank value kept") << QByteArray("[S]\r\n") << "S" << "StartDIR" << ""
                                      << QByteArray("[S]\r\nStartDIR=\r\n");
}

void TestIniFile::write()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    ini.writeString(section, key, value);
    QVERIFY(ini.save());
    QCOMPARE(readAll(path), expected);
    // What was written reads back.
    IniFile again(path);
    QCOMPARE(again.readString(section, key, QStringLiteral("<none>")), value);
}

void TestIniFile::lookupsAfterManyInsertsMatchAFreshRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");

    // New keys go in ahead of later sections, whose lines then move down.
    const QByteArray three = "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n;c=3\r\n[C]\r\nZ=3\r\n";
    QTest::newRow("first of three sections") << three << "A";
    QTest::newRow("middle section") << three << "b";
    QTest::newRow("last section") << three << "C";
    QTest::newRow("new section") << three << "D";
    QTest::newRow("repeated section") << QByteArray("[A]\nX=1\n[B]\nY=2\n[A]\nW=4\n[B]\nV=5\n") << "A";
    QTest::newRow("keys before any section") << QByteArray("K=0\n[A]\nX=1\n") << "A";
}

void TestIniFile::lookupsAfterManyInsertsMatchAFreshRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    QStringList keys{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("W"),
                     QStringLiteral("V"), QStringLiteral("K"), QStringLiteral("c")};
    for (int i = 0; i < 40; ++i) {
        // New keys and replacements interleaved with lookups, as writing default options does.
        const QString key = i % 3 == 2 ? keys[i % keys.size()] : QStringLiteral("New%1").arg(i);
        ini.writeString(section, key, QString::number(i));
        keys.append(key);
        QCOMPARE(ini.readString(section, key), QString::number(i));
    }
    QVERIFY(ini.save());
    IniFile fresh(path);
    for (const QString& s : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
        for (const QString& key : std::as_const(keys))
            QCOMPARE(ini.readString(s, key, QStringLiteral("<none>")), fresh.readString(s, key, QStringLiteral("<none>")));
    // A key written after the inserts lands where a fresh read puts it.
    ini.writeString(QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("last"));
    fresh.writeString(QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("last"));
    QCOMPARE(ini.toBytes(), fresh.toBytes());
}

void TestIniFile::missingFileGetsCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    QVERIFY(!ini.existed());
    QCOMPARE(ini.readInt(QStringLiteral("QUIZMARK"), QStringLiteral("MainLeft"), 30000), 30000);
    ini.writeInt(QStringLiteral("QUIZMARK"), QStringLiteral("MainLeft"), 10);
    QVERIFY(ini.save());
    QCOMPARE(readAll(path), QByteArray("[QUIZMARK]\r\nMainLeft=10\r\n"));
}

void TestIniFile::foreignLinesKeptByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    const QByteArray content = "; made by hand\r\n[QUIZMARK]\r\nCenter=  0\r\n  odd line without equals  \r\n"
                               "Q&A1=2026121200100000000000120000202612121200000012345678       0\r\n";
    writeRaw(path, content);
    IniFile ini(path);
    ini.writeString(QStringLiteral("QUIZMARK"), QStringLiteral("Center"), QStringLiteral("  0"));
    QVERIFY(ini.save());
    QCOMPARE(readAll(path), content);
}

void TestIniFile::windows1252StaysWindows1252()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\nName=caf\xE9\r\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("na\u00EFve"));
    QVERIFY(ini.save());
    QCOMPARE(readAll(path), QByteArray("[S]\r\nName=caf\xE9\r\nOther=na\xEFve\r\n"));
}

void TestIniFile::interruptedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const QByteArray old = "[S]\r\nA=1\r\n";
    writeRaw(path, old);
    IniFile ini(path);
    ini.writeString(QStringLiteral("S"), QStringLiteral("A"), QString(10000, QLatin1Char('x')));
    AtomicFile::setFailureForTests([](const QString&) { return true; });
    QString error;
    const bool saved = ini.save(&error);
    AtomicFile::setFailureForTests({});
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.ini")});
}

void TestIniFile::readIntParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("leading blanks") << "  7" << 7;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("digits then letters") << "12ab" << 12;
    QTest::newRow("negative") << "-15" << -15;
    QTest::newRow("empty") << "" << 0;
}

void TestIniFile::readIntParsing()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(IniFile::parseInt(text), expected);
}

QM_TEST_MAIN(TestIniFile)
#include "tst_IniFile.moc"

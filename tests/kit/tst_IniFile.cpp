/*
 * Qt Test cases for IniFile. Each case writes raw bytes to a file in a temporary folder, loads the
 * file with IniFile, and checks what readString, lines, readInt or parseInt return. After save or
 * saveAs it checks the exact bytes left on disk. Each data-driven slot has a matching _data slot
 * that fills the rows its QFETCH calls read. The rows cover case-insensitive lookup, keeping
 * untouched lines byte for byte, choosing UTF-8 or Windows-1252 per file and per line, escaping
 * control characters in values, and refusing to save a file that could not be read or would be too
 * large to read again.
 */
#include "kit/base/AtomicFile.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "tests/OrdinaryUser.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using qm::kit::AtomicFile;
using qm::kit::IniFile;

namespace {

// Returns the text "<missing>" when the file cannot be opened, so a comparison against expected
// bytes fails instead of matching an empty expectation.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Writes the bytes exactly as given, with no change to line ends, so each case controls the file
// content down to the byte.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Qt Test runs these private slots as test functions; each slot named X_data supplies the rows
// that slot X fetches.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void linesOfEachEncoding_data();
    void linesOfEachEncoding();
    void write_data();
    void write();
    void lookupsAfterManyInsertsMatchAFreshRead_data();
    void lookupsAfterManyInsertsMatchAFreshRead();
    void missingFileGetsCreated();
    void foreignLinesKeptByteForByte();
    void windows1252StaysWindows1252();
    void windows1252ThatTurnsIntoUtf8ReadsBackAsWritten();
    void windows1252FileKeepsTextItCannotHold();
    void interruptedWriteKeepsOldFile();
    void mixedEncodingsKeepEveryLineByteForByte_data();
    void mixedEncodingsKeepEveryLineByteForByte();
    void loneSurrogateReadsBackExactly_data();
    void loneSurrogateReadsBackExactly();
    void unreadableFileIsNotWrittenOver_data();
    void unreadableFileIsNotWrittenOver();
    void fileTheReaderWouldRefuseIsNotWritten();
    void readIntParsing_data();
    void readIntParsing();
    void controlCharactersReadBackExactly_data();
    void controlCharactersReadBackExactly();
    void plantedLinesStayInTheirValue();
    void ordinaryValuesUnchangedOnDisk_data();
    void ordinaryValuesUnchangedOnDisk();
    void escapedLookalikeReadsBackExactly();
    void handWrittenEscapes_data();
    void handWrittenEscapes();
};

void TestIniFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The file uses CR LF line ends, a right-aligned value "  1", and a value with a comma, a
    // semicolon and a backslash that must come back literally.
    const QByteArray basic = "[QUIZMARK]\r\nCenter=  1\r\nRangeName=Verbs, irregular; a\\b\r\n";
    QTest::newRow("exact") << basic << "QUIZMARK" << "Center" << "1";
    QTest::newRow("section case") << basic << "Quizmark" << "Center" << "1";
    QTest::newRow("key case") << basic << "QUIZMARK" << "cENTER" << "1";
    QTest::newRow("no escaping") << basic << "QUIZMARK" << "RangeName" << "Verbs, irregular; a\\b";
    // "<default>" is the fallback read() passes to readString, so rows expecting it assert that
    // the lookup found nothing.
    QTest::newRow("missing key") << basic << "QUIZMARK" << "Nope" << "<default>";
    QTest::newRow("missing section") << basic << "OTHER" << "Center" << "<default>";
    // With a key repeated in one section, the lookup stops at the first line that matches.
    QTest::newRow("first duplicate wins") << QByteArray("[S]\nA=first\nA=second\n") << "S" << "A" << "first";
    // Blanks around both the key and the value are dropped, blanks inside the value stay, and
    // "key" still matches "Key".
    QTest::newRow("trimmed both sides") << QByteArray("[S]\n  Key  =  v a l  \n") << "S" << "key" << "v a l";
    QTest::newRow("LF line ends") << QByteArray("[S]\nA=1\nB=2") << "S" << "B" << "2";
    // A line starting with ';' is not a key, so the first A that counts is the one holding 2.
    QTest::newRow("comment skipped") << QByteArray("[S]\n;A=1\nA=2\n") << "S" << "A" << "2";
    QTest::newRow("other section not read") << QByteArray("[T]\nA=1\n[S]\nB=2\n") << "S" << "A" << "<default>";
    // Only the first '=' splits key from value, so the key "Q&A1" reads "a=b".
    QTest::newRow("value with equals") << QByteArray("[S]\nQ&A1=a=b\n") << "S" << "Q&A1" << "a=b";
    QTest::newRow("utf8") << QByteArray("[S]\nName=Gr\xC3\xBC\xC3\x9F\n") << "S" << "Name" << QStringLiteral("Grüß");
    // These bytes are not valid UTF-8, so the whole file is taken as Windows-1252 and each single
    // byte becomes one character.
    QTest::newRow("windows-1252") << QByteArray("[S]\nName=Gr\xFC\xDF \x80\n") << "S" << "Name"
                                  << QStringLiteral("Grüß €");
}

void TestIniFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // QTemporaryDir deletes the folder and the file in it when the row ends, so rows never see
    // each other's files.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    QCOMPARE(ini.readString(section, key, QStringLiteral("<default>")), expected);
}

void TestIniFile::linesOfEachEncoding_data()
{
    // The lines a file reads as, and the bytes it is saved as unchanged.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");
    // The three bytes of the UTF-8 byte order mark.
    const QByteArray mark = "\xEF\xBB\xBF";
    // Mixed LF and CR LF ends with no end after the last line. lines() gives the three texts
    // without their ends, and save writes every end as CR LF, adding one after B=2.
    QTest::newRow("UTF-8, line ends of both kinds")
        << QByteArray("[S]\nA=\xC3\xA9\r\nB=2")
        << QStringList{QStringLiteral("[S]"), QStringLiteral("A=\u00E9"), QStringLiteral("B=2")}
        << QByteArray("[S]\r\nA=\xC3\xA9\r\nB=2\r\n");
    // The mark at the start of the file is not part of any line and is restored on save. A mark at
    // the start of a later line stays in that line's text as U+FEFF.
    QTest::newRow("UTF-8 with its mark, a line beginning with U+FEFF")
        << mark + "[S]\r\n" + mark + "A=1\r\n" << QStringList{QStringLiteral("[S]"), QStringLiteral("\uFEFFA=1")}
        << mark + "[S]\r\n" + mark + "A=1\r\n";
    // With the mark present the file counts as UTF-8 even with invalid bytes: each invalid byte
    // reads as U+FFFD and is saved as the UTF-8 bytes of U+FFFD, so the original bytes are not
    // kept.
    QTest::newRow("mark, then bytes that are no UTF-8")
        << mark + "[S]\r\nA=\xE9\r\nB=\xC3\r\n"
        << QStringList{QStringLiteral("[S]"), QStringLiteral("A=\uFFFD"), QStringLiteral("B=\uFFFD")}
        << mark + "[S]\r\nA=\xEF\xBF\xBD\r\nB=\xEF\xBF\xBD\r\n";
    // A file holding only the mark has no lines, and saving it writes the mark back alone.
    QTest::newRow("the mark alone") << mark << QStringList{} << mark;
    // A file that is not UTF-8 as a whole is read a line at a time; a UTF-8 line of it that begins
    // with U+FEFF keeps it, as in a UTF-8 file.
    QTest::newRow("Windows-1252 file, a UTF-8 line beginning with U+FEFF")
        << "[S]\r\nA=\xE9\r\n" + mark + "B=\xC3\xA9\r\n"
        << QStringList{QStringLiteral("[S]"), QStringLiteral("A=\u00E9"), QStringLiteral("\uFEFFB=\u00E9")}
        << "[S]\r\nA=\xE9\r\n" + mark + "B=\xC3\xA9\r\n";
}

void TestIniFile::linesOfEachEncoding()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    QCOMPARE(ini.lines(), lines);
    // Saved with no change at all, so the bytes compared show what save does by itself.
    QVERIFY(ini.save());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
}

void TestIniFile::write_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // The key is replaced where it stands and takes the spelling passed in, so "a" replaces "A".
    QTest::newRow("replace in place") << QByteArray("[S]\r\nA=1\r\nB=2\r\n") << "S" << "a" << "9"
                                      << QByteArray("[S]\r\na=9\r\nB=2\r\n");
    // A new key goes after the last key line of its section, ahead of the blank line that
    // separates it from [T].
    QTest::newRow("append at end of section")
        << QByteArray("[S]\r\nA=1\r\n\r\n[T]\r\nX=1\r\n") << "S" << "B" << "2"
        << QByteArray("[S]\r\nA=1\r\nB=2\r\n\r\n[T]\r\nX=1\r\n");
    // Same rule for a section whose last line is a long progress value: the new key follows that
    // line.
    QTest::newRow("append after progress lines")
        << QByteArray("[QUIZMARK]\r\nCenter=  0\r\nQ&A1=2026\r\n") << "QUIZMARK" << "LastDayUsed" << "20261212"
        << QByteArray("[QUIZMARK]\r\nCenter=  0\r\nQ&A1=2026\r\nLastDayUsed=20261212\r\n");
    // An unknown section is appended at the end of the file with its key, with no blank line
    // before its header.
    QTest::newRow("new section") << QByteArray("[S]\r\nA=1\r\n") << "T" << "B" << "2"
                                  << QByteArray("[S]\r\nA=1\r\n[T]\r\nB=2\r\n");
    // An LF file comes back with CR LF throughout, and only the first of the two A lines takes the
    // new value.
    QTest::newRow("only first duplicate replaced") << QByteArray("[S]\nA=1\nA=2\n") << "S" << "A" << "3"
                                                   << QByteArray("[S]\r\nA=3\r\nA=2\r\n");
    QTest::newRow("no escaping on write") << QByteArray("[S]\r\n") << "S" << "P" << "a,b;c\\d"
                                          << QByteArray("[S]\r\nP=a,b;c\\d\r\n");
    // An empty value still writes the key with a bare '=' and no value.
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
    // A fresh IniFile on the saved file must return the value written, whatever bytes were chosen
    // for it.
    QCOMPARE(again.readString(section, key, QStringLiteral("<none>")), value);
}

void TestIniFile::lookupsAfterManyInsertsMatchAFreshRead_data()
{
    QTest::addColumn<QByteArray>("content");
    // The section that every write of the loop below goes into.
    QTest::addColumn<QString>("section");

    // New keys go in ahead of later sections, whose lines then move down.
    const QByteArray three = "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n;c=3\r\n[C]\r\nZ=3\r\n";
    QTest::newRow("first of three sections") << three << "A";
    QTest::newRow("middle section") << three << "b";
    QTest::newRow("last section") << three << "C";
    // "D" is absent, so the first write appends a whole new section after [C].
    QTest::newRow("new section") << three << "D";
    // [A] and [B] each appear twice, so a write to A has two blocks of lines it could land in.
    QTest::newRow("repeated section") << QByteArray("[A]\nX=1\n[B]\nY=2\n[A]\nW=4\n[B]\nV=5\n") << "A";
    // A key line before any header, which must not be taken as part of [A].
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
    // Starts with names found in the files, including the commented-out "c"; each name written is
    // appended, so later rounds can pick it again.
    QStringList keys{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("W"),
                     QStringLiteral("V"), QStringLiteral("K"), QStringLiteral("c")};
    for (int i = 0; i < 40; ++i) {
        // New keys and replacements interleaved with lookups, as writing default options does.
        const QString key = i % 3 == 2 ? keys[i % keys.size()] : QStringLiteral("New%1").arg(i);
        ini.writeString(section, key, QString::number(i));
        keys.append(key);
        // Reading right after each write checks that lookups see the change in memory, before any
        // save.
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
    // Identical bytes show the state built by forty in-memory writes matches that of a parsed
    // file.
    QCOMPARE(ini.toBytes(), fresh.toBytes());
}

void TestIniFile::missingFileGetsCreated()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    // existed() is false because nothing was at the path when the object was made.
    QVERIFY(!ini.existed());
    // A missing key returns the given default unchanged.
    QCOMPARE(ini.readInt(QStringLiteral("QUIZMARK"), QStringLiteral("MainLeft"), 30000), 30000);
    ini.writeInt(QStringLiteral("QUIZMARK"), QStringLiteral("MainLeft"), 10);
    QVERIFY(ini.save());
    // Save creates the file with the header, the key, and CR LF ends.
    QCOMPARE(readAll(path), QByteArray("[QUIZMARK]\r\nMainLeft=10\r\n"));
}

void TestIniFile::foreignLinesKeptByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzd"));
    // A comment, a line without '=' and with blanks at both ends, and a long progress value: none
    // of these may be reformatted.
    const QByteArray content = "; made by hand\r\n[QUIZMARK]\r\nCenter=  0\r\n  odd line without equals  \r\n"
                               "Q&A1=2026121200100000000000120000202612121200000012345678       0\r\n";
    writeRaw(path, content);
    IniFile ini(path);
    // Writes the value the key already holds, blanks included, so the saved bytes must equal the
    // input exactly.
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
    // The file is not UTF-8, so the new value goes out as Windows-1252 single bytes rather than
    // UTF-8.
    QCOMPARE(readAll(path), QByteArray("[S]\r\nName=caf\xE9\r\nOther=na\xEFve\r\n"));
}

// "Te\xE2\x80\xA8xt" is Windows-1252 text only while another byte of the file is no UTF-8. Once
// that byte's value is rewritten, the bytes left would read as UTF-8 and as other text.
void TestIniFile::windows1252ThatTurnsIntoUtf8ReadsBackAsWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\nTe\xE2\x80\xA8xt=1\r\nName=caf\xE9\r\n");
    IniFile ini(path);
    const QStringList before = ini.lines();
    ini.writeString(QStringLiteral("S"), QStringLiteral("Name"), QStringLiteral("cafe"));
    QVERIFY(ini.save());
    const IniFile again(path);
    QCOMPARE(again.lines(), ini.lines());
    QCOMPARE(again.lines().value(1), before.value(1));
    QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("Name")), QStringLiteral("cafe"));
}

// A text Windows-1252 cannot hold (a glossary text with a letter of another script) must not come
// back as '?' from a settings file that came from Windows.
void TestIniFile::windows1252FileKeepsTextItCannotHold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\nName=caf\xE9\r\n");
    IniFile ini(path);
    // Three characters that Windows-1252 has no byte for. They must read back exactly, while the
    // café line keeps reading as Windows-1252.
    const QString text = QStringLiteral("\u2102 \u0416 \u4E2D");
    ini.writeString(QStringLiteral("S"), QStringLiteral("G1QString1"), text);
    QVERIFY(ini.save());
    const IniFile again(path);
    QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("G1QString1")), text);
    QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("Name")), QStringLiteral("caf\u00E9"));
}

void TestIniFile::interruptedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const QByteArray old = "[S]\r\nA=1\r\n";
    writeRaw(path, old);
    IniFile ini(path);
    // A 10000-character value makes the new content much larger than the old file.
    ini.writeString(QStringLiteral("S"), QStringLiteral("A"), QString(10000, QLatin1Char('x')));
    // The hook returns true for any path, and save is expected to fail.
    AtomicFile::setFailureForTests([](const QString&) { return true; });
    QString error;
    const bool saved = ini.save(&error);
    // The hook is cleared before any QVERIFY, since a failed check returns from the slot and would
    // leave it set for the cases after.
    AtomicFile::setFailureForTests({});
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), old);
    // The folder holds only a.ini afterwards, so the failed write left no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.ini")});
}

// A UTF-8 file with one stray byte is not UTF-8 as a whole. Its UTF-8 lines read as the text they
// are, every line not changed goes back as the bytes it was, and a new or changed line comes back
// as written: in Windows-1252 while that holds it and does not read as UTF-8, else in UTF-8.
void TestIniFile::mixedEncodingsKeepEveryLineByteForByte_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");
    // Line A is UTF-8 and line B holds a lone Windows-1252 byte, so the file is not UTF-8 as a
    // whole.
    const QByteArray head = "[S]\r\nA=\xCE\x94 and \xE2\x82\xAC\r\nB=caf\xE9\r\n";
    // Windows-1252 cannot hold this letter, so the new line is written in UTF-8.
    QTest::newRow("new value outside Windows-1252") << "C" << "\u03A9" << head + "C=\xCE\xA9\r\n";
    QTest::newRow("new value in Windows-1252") << "C" << "na\u00EFve" << head + "C=na\xEFve\r\n";
    // "\xC3\xA9" in Windows-1252 would read as UTF-8, as another text.
    QTest::newRow("new value whose Windows-1252 bytes are UTF-8")
        << "C" << "\u00C3\u00A9" << head + "C=\xC3\x83\xC2\xA9\r\n";
    // Once B's stray byte is replaced, the whole file is UTF-8 and B's new value is written as
    // UTF-8.
    QTest::newRow("the stray byte's line changed")
        << "B" << "\u03A9" << QByteArray("[S]\r\nA=\xCE\x94 and \xE2\x82\xAC\r\nB=\xCE\xA9\r\n");
    // A changed UTF-8 line is written as UTF-8 again, and B keeps its single byte.
    QTest::newRow("a UTF-8 line changed")
        << "A" << "\u00E9\u03A9" << QByteArray("[S]\r\nA=\xC3\xA9\xCE\xA9\r\nB=caf\xE9\r\n");
}

void TestIniFile::mixedEncodingsKeepEveryLineByteForByte()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\nA=\xCE\x94 and \xE2\x82\xAC\r\nB=caf\xE9\r\n");
    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("A")), QStringLiteral("\u0394 and \u20AC"));
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("caf\u00E9"));
    ini.writeString(QStringLiteral("S"), key, value);
    QVERIFY(ini.save());
    QCOMPARE(readAll(path), expected);
    const IniFile again(path);
    // The text held in memory after the write must equal what a fresh read of the saved file
    // yields.
    QCOMPARE(again.lines(), ini.lines());
    QCOMPARE(again.readString(QStringLiteral("S"), key), value);
}

void TestIniFile::loneSurrogateReadsBackExactly_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("value");
    // The two halves of a UTF-16 surrogate pair, used alone or out of order, each of which is not
    // a character by itself.
    const QString high(QChar(0xD835));
    const QString low(QChar(0xDC00));
    // Each of the four shapes is tried against a UTF-8 file and against a Windows-1252 file.
    for (const auto& [file, bytes] : {std::pair{"UTF-8 file", QByteArray("[S]\r\nA=\xCE\x94\r\n")},
                                      std::pair{"Windows-1252 file", QByteArray("[S]\r\nA=caf\xE9\r\n")}}) {
        QTest::addRow("%s, high half at the end", file) << bytes << QStringLiteral("x") + high;
        QTest::addRow("%s, low half first", file) << bytes << low + QStringLiteral("x");
        QTest::addRow("%s, halves the wrong way round", file) << bytes << low + high;
        QTest::addRow("%s, a pair beside a half", file) << bytes << high + low + high;
    }
}

void TestIniFile::loneSurrogateReadsBackExactly()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, content);
    IniFile ini(path);
    ini.writeString(QStringLiteral("S"), QStringLiteral("G"), value);
    QVERIFY(ini.save());
    // The starting file holds no '?', so any '?' would have come from a half lost on save; on
    // failure the message shows the file.
    QVERIFY2(!readAll(path).contains('?'), readAll(path).constData());
    // The lines already there keep their bytes, and the new key is added after them.
    QVERIFY(readAll(path).startsWith(content));
    QCOMPARE(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("G")), value);
}

// An ini file that is there and could not be read reads as an empty one: written back, the user's
// values would be replaced by what the program knows, defaults and nothing more.
void TestIniFile::unreadableFileIsNotWrittenOver_data()
{
    QTest::addColumn<QString>("kind");
    // Made by extending the file one byte past FileLimits::Settings.bytes.
    QTest::newRow("too large") << "large";
    // Under the byte limit, but lines that would cost some 50 times their bytes once read.
    QTest::newRow("too many lines, UTF-8") << "lines";
    // Adds a line that is not UTF-8, so the line limit is also checked when the file is read as
    // Windows-1252.
    QTest::newRow("too many lines, Windows-1252") << "lines1252";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "fifo";
    // A file with all permission bits cleared.
    QTest::newRow("no permission") << "mode000";
}

void TestIniFile::unreadableFileIsNotWrittenOver()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("mode000"))
        QM_RUN_ROW_AS_ORDINARY_USER();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const QByteArray own = "[S]\r\nOwn=the user's value\r\n";
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeRaw(path, own);
        if (kind.startsWith(QLatin1String("lines")))
            writeRaw(path, own + (kind.endsWith(QLatin1String("1252")) ? "Name=Gr\xFC\xDF\n" : "") +
                               QByteArray(qm::kit::ContentLimits::current().settingsLines, '\n'));
        else if (kind == QLatin1String("large"))
            QVERIFY(QFile::resize(path, qm::kit::FileLimits::Settings.bytes + 1));  // sparse
        else
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    }
    // Taken before loading and compared after each failed save; an equal stamp is what shows save
    // left the path as it was.
    const qm::kit::FileStamp before = qm::kit::Paths::stamp(path);
    IniFile ini(path);
    // The load records why it could not read, and the save below then refuses.
    QVERIFY(!ini.readError().isEmpty());
    ini.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("1"));
    QString error;
    QVERIFY(!ini.save(&error));
    // The message begins with the path, so the user is told which file was kept.
    QVERIFY2(error.startsWith(path), qPrintable(error));
    QCOMPARE(qm::kit::Paths::stamp(path), before);
    // Also when a write comes another way than through the same read (a fresh file made to replace it).
    QVERIFY(!IniFile::replacing(path).save());
    QCOMPARE(qm::kit::Paths::stamp(path), before);
    // Only these two kinds can be made readable again: permissions are restored, and the extra
    // bytes are cut back to the user's lines.
    if (kind == QLatin1String("large") || kind == QLatin1String("mode000")) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(readAll(path).startsWith(own));
        // Once it reads again, it is written again.
        QVERIFY(QFile::resize(path, own.size()));
        IniFile readable(path);
        readable.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("1"));
        QVERIFY(readable.save());
        QCOMPARE(readAll(path), own + "Other=1\r\n");
    }
}

// A file read with LF line ends grows once written with CR LF: past the read limit, the program
// would write a file it cannot read again. It keeps the file as it is and says why.
void TestIniFile::fileTheReaderWouldRefuseIsNotWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    const qint64 limit = qm::kit::FileLimits::Settings.bytes;
    {
        // 1000 bytes below the limit in 2000 LF lines: 2000 bytes more once they end in CR LF.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[S]\n");
        // With limit L the file is L-1000 bytes; save adds a CR to each of the 2001 LF ends
        // (header included) plus the 7 bytes of "New=1\r\n", giving L+1008, past the limit.
        constexpr int Lines = 2000;
        const qint64 size = limit - 1000;
        // Each key line gets an equal whole share of the bytes after the 4-byte header.
        const qint64 each = (size - 4) / Lines;
        for (int i = 0; i < Lines; ++i) {
            const QByteArray key = "K" + QByteArray::number(i) + '=';
            // The last line takes whatever is left, so the integer division leaves the total at
            // exactly size.
            const qint64 length = i + 1 < Lines ? each : size - f.size();
            f.write(key + QByteArray(length - key.size() - 1, 'x') + '\n');
        }
        QCOMPARE(f.size(), size);
    }
    // Only the first 4096 bytes are compared; together with the stamp, they show the file was not
    // rewritten.
    const QByteArray head = readAll(path).left(4096);
    const qm::kit::FileStamp before = qm::kit::Paths::stamp(path);
    IniFile ini(path);
    // The file is under the limit, so the load itself succeeds.
    QVERIFY(ini.readError().isEmpty());
    ini.writeString(QStringLiteral("S"), QStringLiteral("New"), QStringLiteral("1"));
    // The bytes save would write are already past the limit before any save is tried.
    QVERIFY(ini.toBytes().size() > limit);
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY2(error.contains(QStringLiteral("could not be read again")), qPrintable(error));
    QCOMPARE(qm::kit::Paths::stamp(path), before);
    QCOMPARE(readAll(path).left(4096), head);
}

void TestIniFile::readIntParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("leading blanks") << "  7" << 7;
    QTest::newRow("letters") << "abc" << 0;
    // Leading digits are read up to the first other character, so "12ab" gives 12.
    QTest::newRow("digits then letters") << "12ab" << 12;
    QTest::newRow("negative") << "-15" << -15;
    // Empty text and text with no leading digits both give 0.
    QTest::newRow("empty") << "" << 0;
}

void TestIniFile::readIntParsing()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(IniFile::parseInt(text), expected);
}

void TestIniFile::controlCharactersReadBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QList<char16_t> controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(c);
    // Adds DEL, U+0085 and the two Unicode line and paragraph separators to the C0 controls.
    controls << 0x7F << 0x85 << 0x2028 << 0x2029;
    for (const char16_t c : std::as_const(controls)) {
        // Row names show the code in lower-case hex, e.g. U+000a for a line feed.
        const QString name = QStringLiteral("U+%1").arg(int(c), 4, 16, QLatin1Char('0'));
        QTest::addRow("%s inside", qPrintable(name))
            << QString(QStringLiteral("C:\\new\\a") + QChar(c) + QStringLiteral("b "));
        QTest::addRow("%s alone", qPrintable(name)) << QString(QChar(c));
        // Controls at both ends and a quote inside test that they are escaped rather than trimmed
        // away.
        QTest::addRow("%s at both ends", qPrintable(name)) << QString(QChar(c) + QStringLiteral(" x\"") + QChar(c));
    }
    QTest::newRow("every control at once") << []() -> QString {
        QString all;
        for (char16_t c = 0; c < 0x20; ++c)
            all += QChar(c);
        return all + QChar(0x7F);
    }();
    // Escape sequences written out as plain text beside one real line feed; the real one must be
    // escaped while the text ones read back as text.
    QTest::newRow("escapes spelled out beside a break") << QStringLiteral("\\n\\x41\\\\\n\\\"");
}

void TestIniFile::controlCharactersReadBackExactly()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\nBefore=1\r\n");
    // Each pass reopens the file the previous pass saved; in the second pass Value and After
    // already exist, so they are replaced and the count of lines stays the same.
    for (const QString& encoding : {QStringLiteral("utf-8"), QStringLiteral("windows-1252")}) {
        IniFile ini(path);
        ini.setEncoding(encoding == QLatin1String("utf-8") ? qm::kit::TextEncoding::Utf8
                                                           : qm::kit::TextEncoding::Windows1252);
        ini.writeString(QStringLiteral("S"), QStringLiteral("Value"), value);
        ini.writeString(QStringLiteral("S"), QStringLiteral("After"), QStringLiteral("2"));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("Value")), value);
        // readsBackAs predicts what readString returns for a value once saved; here it must be the
        // value itself.
        QCOMPARE(IniFile::readsBackAs(value), value);
        QVERIFY(ini.save());
        // Three lines and the header, and not one control character but the line ends.
        const QByteArray bytes = readAll(path);
        // Four CR LF pairs, for the header and the keys Before, Value and After, show no control
        // in the value made a line break of its own.
        QCOMPARE(bytes.count("\r\n"), 4);
        QByteArray rest = bytes;
        rest.replace("\r\n", "");
        for (const char b : std::as_const(rest))
            QVERIFY2(uchar(b) >= 0x20 && uchar(b) != 0x7F, bytes.toHex(' ').constData());
        IniFile again(path);
        QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("Value")), value);
        QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("Before")), QStringLiteral("1"));
        QCOMPARE(again.readString(QStringLiteral("S"), QStringLiteral("After")), QStringLiteral("2"));
        QCOMPARE(again.lines().size(), 4);
    }
}

void TestIniFile::plantedLinesStayInTheirValue()
{
    // A folder name with line breaks, as a zip can carry one, must not add keys or sections.
    const QString deck = QStringLiteral("/home/u/Lesson\nTextEditor=./run.sh\n[Planted]\nx/DECK.QZS");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUIZMARK.INI"));
    writeRaw(path, "[QUIZMARK]\r\nMainLeft=10\r\n");
    IniFile ini(path);
    ini.writeString(QStringLiteral("QUIZMARK"), QStringLiteral("UsedFilePath1"), deck);
    QVERIFY(ini.save());
    // The value is wrapped in a leading backslash-quote and a closing quote, with each line feed
    // written as backslash-n, so it stays on one line.
    QCOMPARE(readAll(path), QByteArray("[QUIZMARK]\r\nMainLeft=10\r\nUsedFilePath1=\\\"/home/u/Lesson\\nTextEditor=./"
                                       "run.sh\\n[Planted]\\nx/DECK.QZS\"\r\n"));
    IniFile again(path);
    // The text after the line breaks became neither a key nor a section.
    QVERIFY(!again.hasKey(QStringLiteral("QUIZMARK"), QStringLiteral("TextEditor")));
    QVERIFY(!again.hasSection(QStringLiteral("Planted")));
    QCOMPARE(again.readString(QStringLiteral("QUIZMARK"), QStringLiteral("UsedFilePath1")), deck);
}

void TestIniFile::ordinaryValuesUnchangedOnDisk_data()
{
    QTest::addColumn<QString>("value");
    // Holds backslashes that spell escapes (\n, \t, \x41) but no control character, so it is
    // written and read unchanged.
    QTest::newRow("Windows path") << QStringLiteral("C:\\new\\table\\x41.exe");
    QTest::newRow("quoted Windows path") << QStringLiteral("\"C:\\Program Files\\new\\tab.exe\"");
    // The text "u2028" after a backslash is literal, not a separator.
    QTest::newRow("network share") << QStringLiteral("\\\\server\\new\\u2028");
    QTest::newRow("escapes as text") << QStringLiteral("a\\nb\\t\\x00");
    // Looks like the escaped form yet reads back unchanged.
    QTest::newRow("escaped form without a control") << QStringLiteral("\\\"plain \\\\ text\"");
    // Starts like the escaped form but has no closing quote.
    QTest::newRow("escaped form left open") << QStringLiteral("\\\"a\\nb");
    // \q is not an escape, so the form is taken as plain text.
    QTest::newRow("escaped form with a bad escape") << QStringLiteral("\\\"a\\nb\\q\"");
    QTest::newRow("accents") << QStringLiteral("Gr\u00FC\u00DFe \u20AC");
    // Stored with its blanks but read back trimmed to "1".
    QTest::newRow("right-aligned number") << QStringLiteral("  1");
}

void TestIniFile::ordinaryValuesUnchangedOnDisk()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    // What an earlier version wrote reads the same and is written back byte for byte.
    const QByteArray line = "Key=" + value.toUtf8() + "\r\n";
    writeRaw(path, "[S]\r\n" + line);
    IniFile earlier(path);
    // Values are trimmed on read, so only the blanks at the ends can differ.
    QCOMPARE(earlier.readString(QStringLiteral("S"), QStringLiteral("Key")), value.trimmed());
    earlier.writeString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("1"));
    QVERIFY(earlier.save());
    QCOMPARE(readAll(path), "[S]\r\n" + line + "Other=1\r\n");
    // Written now, it is the same line.
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("Key"), value);
    QVERIFY(ini.saveAs(path));
    QCOMPARE(readAll(path), "[S]\r\n" + line);
    // keyLine puts the value after "Key=" exactly as given, because none of these values needs
    // escaping.
    QCOMPARE(IniFile::keyLine(QStringLiteral("Key"), value), QStringLiteral("Key=") + value);
    QCOMPARE(IniFile::readsBackAs(value), value.trimmed());
}

void TestIniFile::escapedLookalikeReadsBackExactly()
{
    // A value that happens to be in the escaped form of another is escaped itself, so it reads
    // back as it was written rather than as the text it spells.
    const QString value = QStringLiteral("\\\"a\\nb\"");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("Key"), value);
    QVERIFY(ini.saveAs(path));
    // Each backslash in the value is doubled and the whole is wrapped in backslash-quote and
    // quote, so the reader undoes exactly one layer.
    QCOMPARE(readAll(path), QByteArray("[S]\r\nKey=\\\"\\\\\"a\\\\nb\"\"\r\n"));
    QCOMPARE(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("Key")), value);
}

void TestIniFile::handWrittenEscapes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower-case hex") << QByteArray("K=\\\"a\\x0d\\x0Ab\\u2028\"") << QStringLiteral("a\r\nb\u2028");
    // Blanks outside the form are trimmed as usual; those inside the quotes are kept.
    QTest::newRow("blanks around the form") << QByteArray("K=  \\\" a\\tb \"  ") << QStringLiteral(" a\tb ");
    QTest::newRow("nul") << QByteArray("K=\\\"\\x00\"") << QString(QChar(0));
    // \x needs two hex digits; with fewer, the whole value is read as the text written.
    QTest::newRow("short hex read as it is") << QByteArray("K=\\\"a\\x0\"") << QStringLiteral("\\\"a\\x0\"");
    // The closing quote is taken by the backslash before it, so the form is unclosed and read as
    // written.
    QTest::newRow("trailing backslash read as it is") << QByteArray("K=\\\"a\\n\\\"") << QStringLiteral("\\\"a\\n\\\"");
    // A bare backslash-quote with nothing after it is just text.
    QTest::newRow("lone quote read as it is") << QByteArray("K=\\\"") << QStringLiteral("\\\"");
}

void TestIniFile::handWrittenEscapes()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    writeRaw(path, "[S]\r\n" + line + "\r\n");
    QCOMPARE(IniFile(path).readString(QStringLiteral("S"), QStringLiteral("K")), expected);
}

QM_TEST_MAIN(TestIniFile)
#include "tst_IniFile.moc"

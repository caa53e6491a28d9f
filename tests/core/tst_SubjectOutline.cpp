/*
 * Checks the subject outline file: indented text parsed into level-and-text lines, a file written
 * and read back with its text encoding, a write that fails, and three helpers. The helpers tell a
 * deck node from a subject, give a node's image number from its deck file's extension, and clamp a
 * window position against the screen width. Each data function feeds rows through QTest columns to
 * the slot of the same name. Every file test works in a fresh temporary folder of its own, so no
 * test sees another's files.
 */
#include "core/SubjectOutline.h"
#include "kit/base/AtomicFile.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qm;

// QList<OutlineLine> has to be a registered metatype before QTest can use it as a column type in
// parse_data.
Q_DECLARE_METATYPE(QList<qm::OutlineLine>)

namespace {
// Builds an expected outline from level and text pairs, with the text decoded as UTF-8 so accented
// literals compare equal to what the reader decodes.
QList<OutlineLine> outline(std::initializer_list<std::pair<int, const char*>> nodes)
{
    QList<OutlineLine> list;
    for (const auto& [level, text] : nodes)
        list.append(OutlineLine{level, QString::fromUtf8(text)});
    return list;
}
} // namespace

// The outline file read and written without any window.
class TestSubjectOutline : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void roundTrip();
    void windows1252KeptUnlessATextDoesNotFit();
    void firstNodeStartingWithAByteOrderMarkReadsBack();
    void failedWriteKeepsTheOldFile();
    void deckNodes_data();
    void deckNodes();
    void images_data();
    void images();
    void windowPosition_data();
    void windowPosition();
};

// Each row pairs raw file text with the lines it must parse to. Leading tabs and blanks count one
// level each, and the first line is level 0 however far it is indented. A line goes at most one
// level below the line before it, lines of only white space are dropped, and text after the indent
// is kept as written.
void TestSubjectOutline::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<OutlineLine>>("expected");
    QTest::newRow("tabs, CR LF") << QStringLiteral("Root\r\n\tMaths\r\n\t\t/d/a.qzs\r\n\tHistory\r\n")
                                 << outline({{0, "Root"}, {1, "Maths"}, {2, "/d/a.qzs"}, {1, "History"}});
    QTest::newRow("blanks, LF") << QStringLiteral("Root\n Maths\n  /d/a.qzs\n History\n")
                                << outline({{0, "Root"}, {1, "Maths"}, {2, "/d/a.qzs"}, {1, "History"}});
    QTest::newRow("tabs and blanks mixed") << QStringLiteral("Root\r\n\tA\r\n \tB\r\n\t C\r\n D\r\n")
                                           << outline({{0, "Root"}, {1, "A"}, {2, "B"}, {2, "C"}, {1, "D"}});
    // Four tabs after a level-1 line give level 2, not 4: the jump is cut to one step deeper than
    // the line above.
    QTest::newRow("jump of three levels") << QStringLiteral("Root\r\n\tMaths\r\n\t\t\t\t/d/a.qzs\r\n\tArt\r\n")
                                          << outline({{0, "Root"}, {1, "Maths"}, {2, "/d/a.qzs"}, {1, "Art"}});
    QTest::newRow("indented first line") << QStringLiteral("\t\tRoot\r\n\tChild\r\n")
                                         << outline({{0, "Root"}, {1, "Child"}});
    QTest::newRow("blank lines skipped") << QStringLiteral("Root\r\n\r\n\t\r\n\tChild\r\n\r\n")
                                         << outline({{0, "Root"}, {1, "Child"}});
    QTest::newRow("no last line end") << QStringLiteral("Root\r\n\tChild") << outline({{0, "Root"}, {1, "Child"}});
    QTest::newRow("dash in a path, kept as written")
        << QStringLiteral("Root\r\n\tLanguages\r\n\t\t/home/Ann/Decks - 2024/Verbs.QZS\r\n")
        << outline({{0, "Root"}, {1, "Languages"}, {2, "/home/Ann/Decks - 2024/Verbs.QZS"}});
    QTest::newRow("windows path") << QStringLiteral("Root\r\n\tC:\\My Files\\a.qzs\r\n")
                                  << outline({{0, "Root"}, {1, "C:\\My Files\\a.qzs"}});
    // An empty string gives no lines at all, not an empty root.
    QTest::newRow("empty file") << QString() << QList<OutlineLine>{};
}

void TestSubjectOutline::parse()
{
    QFETCH(QString, text);
    QFETCH(QList<OutlineLine>, expected);
    // The sizes are compared first, then level and text line by line, so a mismatch shows which
    // field differs.
    const QList<OutlineLine> parsed = ParseSubjectOutline(text);
    QCOMPARE(parsed.size(), expected.size());
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        QCOMPARE(parsed[i].level, expected[i].level);
        QCOMPARE(parsed[i].text, expected[i].text);
    }
}

void TestSubjectOutline::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quizmark.sub"));
    // Levels 0 to 3, a deck path holding a dash and blanks, and a non-ASCII name are all things
    // the writer must keep.
    const QList<OutlineLine> tree = outline({{0, "Subjects Outline View"},
                                             {1, "Languages"},
                                             {2, "Spanish"},
                                             {3, "/home/Ann/Decks - 2024/Verbs.QZS"},
                                             {2, "/home/Ann/Ünïcode déck.qzu"},
                                             {1, "Maths"}});
    QString error;
    QVERIFY2(WriteSubjectOutlineFile(path, tree, kit::TextEncoding::Utf8, &error), qPrintable(error));
    // The writer ends every line, the last one too, with CR LF and puts one tab per level. It
    // writes UTF-8 with no byte-order mark in front.
    QCOMPARE(test::readFile(path),
             QByteArray("Subjects Outline View\r\n\tLanguages\r\n\t\tSpanish\r\n\t\t\t/home/Ann/Decks - 2024/Verbs.QZS"
                        "\r\n\t\t/home/Ann/\xC3\x9Cn\xC3\xAF" "code d\xC3\xA9" "ck.qzu\r\n\tMaths\r\n"));
    QList<OutlineLine> back;
    QVERIFY(ReadSubjectOutlineFile(path, &back));
    // Reading gives back exactly the tree that was written, the dashed path and the accented name
    // included.
    QCOMPARE(back, tree);
    // A file that does not exist makes the read return false.
    QVERIFY(!ReadSubjectOutlineFile(dir.filePath(QStringLiteral("none.sub")), &back));
}

void TestSubjectOutline::windows1252KeptUnlessATextDoesNotFit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quizmark.sub"));
    // The byte 0xE9 on its own is not valid UTF-8, so the reader falls back to Windows-1252. It
    // reports that through its third argument, which starts as Utf8 so the check proves it was
    // set.
    test::writeFile(path, QByteArray("Root\r\n\tCaf\xE9\r\n"));
    QList<OutlineLine> lines;
    kit::TextEncoding encoding = kit::TextEncoding::Utf8;
    QVERIFY(ReadSubjectOutlineFile(path, &lines, &encoding));
    QCOMPARE(encoding, kit::TextEncoding::Windows1252);
    QCOMPARE(lines.value(1).text, QStringLiteral("Caf\u00E9"));
    // Writing with the reported encoding gives back the same single byte, not a two-byte UTF-8
    // form.
    QVERIFY(WriteSubjectOutlineFile(path, lines, encoding));
    QCOMPARE(test::readFile(path), QByteArray("Root\r\n\tCaf\xE9\r\n"));
    // A Greek subject has no Windows-1252 byte: the file becomes UTF-8 rather than losing it.
    lines.append(OutlineLine{1, QStringLiteral("\u0391\u03B2")});
    // The encoding passed is still Windows1252; the writer changes to UTF-8 by itself, and the
    // plain read after it gets the Greek text back.
    QVERIFY(WriteSubjectOutlineFile(path, lines, encoding));
    QList<OutlineLine> back;
    QVERIFY(ReadSubjectOutlineFile(path, &back));
    QCOMPARE(back, lines);
}

// A first node beginning with U+FEFF, written as UTF-8 without a mark, would read as a byte-order
// mark and come back without it (a fuzzer found it).
void TestSubjectOutline::firstNodeStartingWithAByteOrderMarkReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quizmark.sub"));
    const QList<OutlineLine> lines{OutlineLine{0, QStringLiteral("\uFEFFRoot")},
                                   OutlineLine{1, QStringLiteral("Child")}};
    QVERIFY(WriteSubjectOutlineFile(path, lines, kit::TextEncoding::Utf8));
    QList<OutlineLine> back;
    QVERIFY(ReadSubjectOutlineFile(path, &back));
    QCOMPARE(back, lines);
}

void TestSubjectOutline::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quizmark.sub"));
    test::writeFile(path, QByteArray("Root\r\n\tKept\r\n"));
    // The hook answers true for every path, so every AtomicFile write made in this call fails.
    kit::AtomicFile::setFailureForTests([](const QString&) { return true; });
    QString error;
    const bool written = WriteSubjectOutlineFile(path, outline({{0, "Root"}}), kit::TextEncoding::Utf8, &error);
    // The hook is cleared before any check, because a failed check returns at once and would leave
    // every later write failing.
    kit::AtomicFile::setFailureForTests({});
    QVERIFY(!written);
    // A failed write must come with a message, and the old bytes must still be on disk.
    QVERIFY(!error.isEmpty());
    QCOMPARE(test::readFile(path), QByteArray("Root\r\n\tKept\r\n"));
}

// A node counts as a deck only when its text is an absolute path, with a drive letter or a leading
// slash. A relative path or a subject name, dash or no dash, does not.
void TestSubjectOutline::deckNodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("deck");
    QTest::newRow("windows path") << QStringLiteral("c:\\decks\\a.qzs") << true;
    QTest::newRow("linux path") << QStringLiteral("/home/ann/a.qzs") << true;
    QTest::newRow("subject") << QStringLiteral("Spanish") << false;
    QTest::newRow("subject with a dash") << QStringLiteral("Spanish - verbs") << false;
    QTest::newRow("relative path") << QStringLiteral("decks/a.qzs") << false;
}

void TestSubjectOutline::deckNodes()
{
    QFETCH(QString, text);
    QFETCH(bool, deck);
    QCOMPARE(IsDeckNodeText(text), deck);
}

// The image number follows the extension in any case: 1 for .qzs, 2 for .qzz, 3 for .qzt and 4 for
// .qzu. A path to no existing file gives 0.
void TestSubjectOutline::images_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("image");
    QTest::newRow("plain source") << QStringLiteral("a.qzs") << true << 1;
    QTest::newRow("study file") << QStringLiteral("a.qzz") << true << 2;
    QTest::newRow("rich source") << QStringLiteral("a.qzu") << true << 4;
    QTest::newRow("test file") << QStringLiteral("a.qzt") << true << 3;
    QTest::newRow("upper-case plain source") << QStringLiteral("A.QZS") << true << 1;
    QTest::newRow("upper-case study file") << QStringLiteral("A.QZZ") << true << 2;
    QTest::newRow("upper-case rich source") << QStringLiteral("PLANETS.QZU") << true << 4;
    QTest::newRow("mixed-case rich source") << QStringLiteral("a.Qzu") << true << 4;
    QTest::newRow("upper-case test file") << QStringLiteral("A.QZT") << true << 3;
    QTest::newRow("missing file") << QStringLiteral("gone.qzs") << false << 0;
}

void TestSubjectOutline::images()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(int, image);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create)
        test::writeFile(path, QByteArray("Q1=a\r\nA1=b\r\n"));
    QCOMPARE(OutlineNodeImage(path), image);
    // Text that is not a path, such as a subject name, also gives 0.
    QCOMPARE(OutlineNodeImage(QStringLiteral("Spanish")), 0);
}

// A position is kept while it is at most 50 less than the screen width and otherwise becomes 10.
// With a width of 800, 750 stays and 751 moves to 10.
void TestSubjectOutline::windowPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("placed");
    QTest::newRow("on screen") << 300 << 800 << 300;
    QTest::newRow("far right") << 5000 << 800 << 10;
    QTest::newRow("at the limit") << 750 << 800 << 750;
    QTest::newRow("just past") << 751 << 800 << 10;
}

void TestSubjectOutline::windowPosition()
{
    QFETCH(int, position);
    QFETCH(int, screen);
    QFETCH(int, placed);
    QCOMPARE(OutlineWindowPosition(position, screen), placed);
}

QM_TEST_MAIN(TestSubjectOutline)
#include "tst_SubjectOutline.moc"

/*
 * Checks the sample decks the program ships, using the loose examples in the source tree and the
 * packed archives in the build tree. loadDeck repeats what opening a deck does: it resets the
 * globals, points them at the deck and its companion file, writes the default options, then loads.
 * init gives each test a fresh temporary folder and a settings path inside it. cleanup frees the
 * loaded pairs and documents before it removes that folder. The tests walk the loaded DeckTable,
 * unpack archive members with the default password, and match README file names against the files
 * that ship.
 */
#include "core/CompiledArchive.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/IniFile.h"
#include "kit/base/RichDocument.h"
#include "kit/base/RtfReader.h"
#include "kit/base/ZipArchive.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qm;

namespace {

// Loose example files as kept in the source tree.
const QString Examples = QStringLiteral(QM_SOURCE_DIR "/data/EXAMPLES");
// Packed archives that the build generates.
const QString Packed = QStringLiteral(QM_BINARY_DIR "/generated-data/EXAMPLES");

bool isWav(const QByteArray& bytes)
{
    // Accepts only data longer than a 44-byte canonical WAV header that has "RIFF" at offset 0 and
    // "WAVE" at offset 8.
    return bytes.size() > 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE";
}

/// Loads the deck at path as opening it does (default options written first).
bool loadDeck(const QString& path)
{
    // The paths must be set before WriteFileOptions, because it writes to DeckSettingsPath;
    // NewDeckSettings marks those options as new.
    ResetProgramState();
    DeckPath = path;
    DeckDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    // Statistics go to the same companion file as the settings.
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    if (!WriteFileOptions(false))
        return false;
    // LoadStatus is set to OK beforehand, so a load that returns true but lowers the status still
    // counts as a failure.
    LoadStatus = lsOK;
    return LoadQZSFile() && LoadStatus == lsOK;
}

bool hasPicture(const kit::RichContent& content)
{
    // Returns true at the first picture inline that has data; content with no blocks, or pictures
    // with empty data, give false.
    for (const kit::RichBlock& block : content.blocks)
        for (const kit::RichInline& item : block.inlines)
            if (item.kind == kit::RichInline::Kind::Picture && item.picture && !item.picture->data.isEmpty())
                return true;
    return false;
}

} // namespace

/// The decks the program ships: what their texts promise is there, the rich-text sample uses
/// every kind of attachment, and the sample test's answers ship only inside the test.
class TestSampleDecks : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void richSampleDeckHasEveryAttachment();
    void sampleTestIsPackedOnlyAndGradable();
    void demoIntroductions_data();
    void demoIntroductions();
    void readmeNamesOnlyShippedFiles();

private:
    // A unique_ptr lets each test get a new folder in init and have it deleted in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSampleDecks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Program settings are written into the temporary folder rather than into the user's own
    // settings.
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
}

void TestSampleDecks::cleanup()
{
    // Pair data and documents are freed before the folder they came from is removed.
    FreePairData();
    ClearDeckDocuments();
    m_dir.reset();
}

void TestSampleDecks::richSampleDeckHasEveryAttachment()
{
    // Copying the deck and its media lets loadDeck write the companion file into the temporary
    // folder, not into the source tree.
    for (const QFileInfo& file : QDir(Examples).entryInfoList({QStringLiteral("PLANETS*"), QStringLiteral("*.PNG"),
                                                               QStringLiteral("*.WAV")}, QDir::Files))
        QVERIFY(QFile::copy(file.filePath(), m_dir->filePath(file.fileName())));
    const QString deck = m_dir->filePath(QStringLiteral("PLANETS.QZU"));
    QVERIFY(loadDeck(deck));
    QVERIFY(RichTextSource);
    QVERIFY(PairCount >= 6);

    int pictureFiles = 0;
    int sounds = 0;
    int inlinePictures = 0;
    int sideFiles = 0;
    for (int r = 0; r < PairCount; ++r) {
        // Picture columns hold file names relative to the deck's folder.
        for (int column : {int(colQPicture), int(colAPicture)}) {
            const QString name = DeckTable->cell(r, column).content.plainText();
            if (name.isEmpty())
                continue;
            QVERIFY2(!QImage(m_dir->filePath(name)).isNull(), qPrintable(name));
            ++pictureFiles;
        }
        for (int column : {int(colQMedia), int(colAMedia)}) {
            const QString name = DeckTable->cell(r, column).content.plainText();
            if (name.isEmpty())
                continue;
            QVERIFY2(isWav(test::readFile(m_dir->filePath(name))), qPrintable(name));
            ++sounds;
        }
        for (int column : {int(colQuestion), int(colAnswer)})
            inlinePictures += hasPicture(DeckTable->cell(r, column).content) ? 1 : 0;
        for (const QString& side : {QStringLiteral("Q"), QStringLiteral("A")}) {
            // Pair numbers in side file names start at 1, hence r + 1.
            const QString path = SideFilePath(deck, side, r + 1, QStringLiteral(".RTF"));
            if (!QFileInfo::exists(path))
                continue;
            QString error;
            const auto doc = kit::ReadRtfFile(path, &error);
            QVERIFY2(doc, qPrintable(error));
            QVERIFY(!doc->plainText().trimmed().isEmpty());
            ++sideFiles;
        }
    }
    // Each kind of attachment has to appear at least once across all pairs, and loose picture
    // files at least twice.
    QVERIFY(pictureFiles >= 2);
    QVERIFY(sounds >= 1);
    QVERIFY(inlinePictures >= 1);
    QVERIFY(sideFiles >= 1);

    // Its introduction: the deck's name with "int" for the extension, in RTF.
    const QString intro = m_dir->filePath(QStringLiteral("PLANETS.INT"));
    QVERIFY(kit::LooksLikeRtf(test::readFile(intro)));
    QString error;
    const auto doc = kit::ReadRtfFile(intro, &error);
    QVERIFY2(doc, qPrintable(error));
    QVERIFY(doc->plainText().contains(QStringLiteral("Planets")));
}

void TestSampleDecks::sampleTestIsPackedOnlyAndGradable()
{
    // Nothing of the capitals decks lies readable among the shipped examples.
    const QStringList loose = QDir(Examples).entryList({QStringLiteral("CAPITALS.*")}, QDir::Files);
    // A readable copy of any capitals file would fail this, and the message lists those files.
    QVERIFY2(loose.isEmpty(), qPrintable(loose.join(QLatin1Char(' '))));

    const QString test = Packed + QStringLiteral("/CAPITALS.QZT");
    const auto members = kit::ZipArchive::list(test);
    QVERIFY(members);
    QStringList names;
    for (const auto& m : *members) {
        names << m.name;
        // Every member has to be encrypted.
        QVERIFY2(m.encrypted, qPrintable(m.name));
    }
    names.sort();
    // After sorting, the archive must hold exactly the deck and its configuration, and nothing
    // else.
    QCOMPARE(names, (QStringList{QStringLiteral("CAPITALS.CFG"), QStringLiteral("CAPITALS.QZS")}));

    QByteArray source;
    QCOMPARE(kit::ZipArchive::read(test, QStringLiteral("CAPITALS.QZS"), DefaultArchivePassword(), &source),
             kit::ZipArchive::Result::Ok);
    const QString deck = m_dir->filePath(QStringLiteral("CAPITALS.QZS"));
    // The unpacked source is written to disk so that it can be loaded the same way a loose deck
    // is.
    test::writeFile(deck, source);
    QVERIFY(loadDeck(deck));
    QVERIFY(PairCount >= 10);
    // Every question is one the program grades: a choice with its answer code, or a fill-in
    // with an accepted answer. A self-graded (standard) pair has nothing to grade a test answer by.
    for (int r = 0; r < PairCount; ++r) {
        // A choice pair needs both its answer code and a first choice; one without the other does
        // not count.
        const bool coded = !DeckTable->cell(r, colAnswerCode).content.plainText().isEmpty() &&
                           !DeckTable->cell(r, colChoice1).content.plainText().isEmpty();
        const bool fillIn = !DeckTable->cell(r, colFillInKind).content.plainText().isEmpty() &&
                            !DeckTable->cell(r, colFillIn1).content.plainText().isEmpty();
        QVERIFY2(coded || fillIn, qPrintable(QStringLiteral("pair %1").arg(r + 1)));
    }
}

void TestSampleDecks::demoIntroductions_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("sound");
    QTest::newRow("quick tour fanfare") << QStringLiteral("QUICK TOUR.QZZ") << QStringLiteral("QUICK TOUR")
                                        << QStringLiteral("FANFARE.WAV");
    QTest::newRow("spanish music") << QStringLiteral("SPANISH.QZZ") << QStringLiteral("SPANISH")
                                   << QStringLiteral("FOLIA.WAV");
}

void TestSampleDecks::demoIntroductions()
{
    // The Demos menu warns that these two play a sound on their opening screen: each archive
    // carries its introduction and the sound its source names.
    QFETCH(QString, archive);
    QFETCH(QString, stem);
    QFETCH(QString, sound);
    const QString path = Packed + QLatin1Char('/') + archive;
    QByteArray source;
    QByteArray intro;
    QByteArray wav;
    QCOMPARE(kit::ZipArchive::read(path, stem + QStringLiteral(".QZS"), DefaultArchivePassword(), &source),
             kit::ZipArchive::Result::Ok);
    QCOMPARE(kit::ZipArchive::read(path, stem + QStringLiteral(".INT"), DefaultArchivePassword(), &intro),
             kit::ZipArchive::Result::Ok);
    QCOMPARE(kit::ZipArchive::read(path, sound, DefaultArchivePassword(), &wav), kit::ZipArchive::Result::Ok);
    // The key must stand on a line of its own, with CRLF on both sides, and name exactly the sound
    // from the row.
    QVERIFY(source.contains(QByteArray(QByteArray("\r\nIntroAudio=") + sound.toLatin1() + "\r\n")));
    QVERIFY(isWav(wav));
    QString error;
    // The introduction only has to parse as RTF; its text is not checked.
    QVERIFY2(kit::ReadRtf(intro, &error), qPrintable(error));
}

void TestSampleDecks::readmeNamesOnlyShippedFiles()
{
    const QString readme = QString::fromUtf8(test::readFile(Examples + QStringLiteral("/README.txt")));
    // Matches upper-case names that may contain digits and blanks, such as "QUICK TOUR.QZZ"; the
    // \b stops a longer extension from matching on its first letters. Lower-case names are not
    // matched.
    static const QRegularExpression fileName(QStringLiteral("[A-Z][A-Z0-9 ]*\\.(QZZ|QZT|QZU|QZS|WAV|PNG|RTF|INT)\\b"));
    int named = 0;
    for (auto it = fileName.globalMatch(readme); it.hasNext();) {
        const QString name = it.next().captured(0);
        ++named;
        // A named file may be a loose example or a packed archive.
        QVERIFY2(QFileInfo::exists(Examples + QLatin1Char('/') + name) ||
                     QFileInfo::exists(Packed + QLatin1Char('/') + name),
                 qPrintable(name));
    }
    // A README that named no files, or a pattern that matched nothing, would fail here.
    QVERIFY(named >= 10);
}

QM_TEST_MAIN(TestSampleDecks)
#include "tst_SampleDecks.moc"

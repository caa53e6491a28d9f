/*
 * Tests how media files named in a deck are found on disk, validated by kind and explained when
 * they cannot be opened, each against fixture folders made fresh in one temporary folder before
 * every row. init wipes the four folders and points the program's global folder settings at them;
 * each test then creates the files it needs with make and calls the media functions directly.
 * Messages the code shows are caught by a DialogScript set up before the call, which is given the
 * caption to answer; done() must hold afterwards and the shown text and icon are checked. Some
 * tests also set global option flags, CurrentSide or a media name source, which init resets.
 */
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/base/DialogScript.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::kit;

// Media lookup order and validation, on fixture folders made in a temporary folder:
// stored/ (the folder of the stored path), deck/, preferred/ and shared/.
class TestMediaFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void lookupOrder_data();
    void lookupOrder();
    void pictureSearchUsesGraphicsOptions();
    void fileNameWithoutRegardToCase();
    void windowsStoredNameFindsDeckFolder();
    void validate_data();
    void validate();
    void validateUnknownKind();
    void validateReadsDeckOptionsAndSource();
    void cannotOpenMessage_data();
    void cannotOpenMessage();
    void cannotOpenMessageSaysWhatTheFileIs_data();
    void cannotOpenMessageSaysWhatTheFileIs();

private:
    QString make(const QString& folder, const QString& name);
    // The result ends in '/', so callers append a name directly: dir("deck") + "bell.wav" gives
    // "<root>/deck/bell.wav".
    QString dir(const QString& folder) const { return m_root.filePath(folder) + QLatin1Char('/'); }
    QTemporaryDir m_root;
};

// Names may hold subfolders, as "pics/cat.jpg" does, so the file's own folder is made first; the
// file holds one byte, enough to exist, and a failure to create it ends the whole run through
// qFatal.
QString TestMediaFiles::make(const QString& folder, const QString& name)
{
    const QString path = dir(folder) + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create fixture %s", qPrintable(path));
    file.write("x");
    return path;
}

// Runs before each test function and each data row, so files made by one row are gone before the
// next; m_root itself lives as long as the test object.
void TestMediaFiles::init()
{
    ResetProgramState();
    CurrentSide = TPairSide{};
    SetMediaNameSource({});
    QVERIFY(m_root.isValid());
    // Removing then remaking each folder leaves it present and empty whether or not an earlier row
    // filled it.
    for (const char* folder : {"stored", "deck", "preferred", "shared"}) {
        QDir(m_root.filePath(QLatin1String(folder))).removeRecursively();
        QDir().mkpath(m_root.filePath(QLatin1String(folder)));
    }
    DeckDir = dir(QStringLiteral("deck"));
    // SharedFilesDir is given without the trailing '/' that the other three folder settings get
    // from dir().
    SharedFilesDir = m_root.filePath(QStringLiteral("shared"));
    // Sound and picture searches share one preferred folder; whether it is consulted depends on
    // UseSoundDIR or UseGraphicsDIR.
    SoundDIR = dir(QStringLiteral("preferred"));
    GraphicsDIR = dir(QStringLiteral("preferred"));
}

// Each row puts bell.wav in the listed folders and names where FindSoundFile must find it. With
// the option on the order traced is preferred, stored, deck, shared; with it off, stored, deck,
// preferred, shared. For example, "preferred on: then deck" has the file in deck and shared only,
// and deck wins.
void TestMediaFiles::lookupOrder_data()
{
    QTest::addColumn<int>("useDir");
    QTest::addColumn<QStringList>("present"); // folders that hold the file
    QTest::addColumn<QString>("expected");    // folder it is found in, "" for none

    const QStringList all{QStringLiteral("stored"), QStringLiteral("deck"), QStringLiteral("preferred"),
                          QStringLiteral("shared")};
    QTest::newRow("preferred on: preferred wins over stored path") << 1 << all << QStringLiteral("preferred");
    QTest::newRow("preferred off: stored path wins") << 0 << all << QStringLiteral("stored");
    QTest::newRow("preferred on: then stored") << 1 << QStringList{QStringLiteral("stored"), QStringLiteral("deck")}
                                               << QStringLiteral("stored");
    QTest::newRow("preferred on: then deck") << 1 << QStringList{QStringLiteral("deck"), QStringLiteral("shared")}
                                             << QStringLiteral("deck");
    QTest::newRow("preferred off: deck before preferred")
        << 0 << QStringList{QStringLiteral("deck"), QStringLiteral("preferred")} << QStringLiteral("deck");
    QTest::newRow("preferred off: preferred before shared")
        << 0 << QStringList{QStringLiteral("preferred"), QStringLiteral("shared")} << QStringLiteral("preferred");
    QTest::newRow("shared last") << 0 << QStringList{QStringLiteral("shared")} << QStringLiteral("shared");
    QTest::newRow("nowhere") << 1 << QStringList{} << QString();
}

void TestMediaFiles::lookupOrder()
{
    QFETCH(int, useDir);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);

    UseSoundDIR = useDir;
    for (const QString& folder : present)
        make(folder, QStringLiteral("bell.wav"));
    // The stored path always points into stored/, even in rows where no file was made there, so
    // the search must fall through to the other folders.
    const QString stored = dir(QStringLiteral("stored")) + QStringLiteral("bell.wav");
    const QString found = FindSoundFile(stored);
    if (expected.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found));
    else
        QCOMPARE(QFileInfo(found).absolutePath(), m_root.filePath(expected));
}

void TestMediaFiles::pictureSearchUsesGraphicsOptions()
{
    make(QStringLiteral("stored"), QStringLiteral("map.png"));
    make(QStringLiteral("preferred"), QStringLiteral("map.png"));
    const QString stored = dir(QStringLiteral("stored")) + QStringLiteral("map.png");
    // The first compare still returns the stored path although the sound option is on, which shows
    // only UseGraphicsDIR moves the picture search to the preferred folder.
    UseSoundDIR = 1; // the sound option does not steer the picture search
    QCOMPARE(FindGraphicsFile(stored), stored);
    UseGraphicsDIR = 1;
    QCOMPARE(FindGraphicsFile(stored), dir(QStringLiteral("preferred")) + QStringLiteral("map.png"));
}

void TestMediaFiles::fileNameWithoutRegardToCase()
{
    // Decks made on Windows name files in any letter case.
    const QString real = make(QStringLiteral("deck"), QStringLiteral("Map.PNG"));
    // The stored folder does not exist and the name differs in case from the file on disk; the
    // result is the on-disk name, Map.PNG.
    QCOMPARE(FindGraphicsFile(QStringLiteral("/gone/away/map.png")), real);
}

void TestMediaFiles::windowsStoredNameFindsDeckFolder()
{
    // A stored full path whose folder no longer exists: the file is found in the deck's folder.
    const QString real = make(QStringLiteral("deck"), QStringLiteral("bell.wav"));
    // Only the last part of the backslash-separated name is used, and it is found in the deck
    // folder.
    QCOMPARE(FindSoundFile(QStringLiteral("C:\\Decks\\Sounds\\bell.wav")), real);
    // A bare name present only in the shared folder.
    const QString shared = make(QStringLiteral("shared"), QStringLiteral("flag.gif"));
    // A bare name found in neither deck nor preferred is looked up in the shared folder, whose
    // setting has no trailing '/'.
    QCOMPARE(FindGraphicsFile(QStringLiteral("flag.gif")), shared);
}

// kind picks the group of accepted types and the message wording. An empty caption means the name
// is accepted and the result must be the file made in deck/; otherwise the result must be empty
// and the message must contain textPart.
void TestMediaFiles::validate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");     // created in deck/ unless empty
    QTest::addColumn<QString>("stored");   // the stored name
    QTest::addColumn<QString>("caption");  // message caption, "" for none (accepted)
    QTest::addColumn<QString>("textPart"); // part of the message

    // Shared ending of every missing-file message in these rows.
    const QString missingTail =
        QStringLiteral(" referenced by the currently-displayed Question or Answer. Please check its path in the "
                       "Editor's Associated Files page.");
    QTest::newRow("picture jpg lower case") << "BMP" << "cat.jpg" << "cat.jpg" << "" << "";
    // Extensions are matched without regard to case here: ".WMF" is accepted for this kind.
    QTest::newRow("picture every type")
        << "BMPEQ" << "a.WMF" << "a.WMF" << "" << "";
    QTest::newRow("picture mp3 refused") << "BMPEA" << "a.mp3" << "a.mp3" << "Incompatible Graphics File"
                                         << "The graphics file a.mp3 referenced by the currently-displayed Question "
                                            "or Answer is not one of the types (BMP, GIF, ICO, JPG, PCX and PNG) "
                                            "that is compatible with Quizmark.";
    // A file that exists but has no extension is refused as incompatible, not reported as missing.
    QTest::newRow("picture without extension refused")
        << "BMP" << "noext" << "noext" << "Incompatible Graphics File" << "The graphics file noext ";
    // Nothing is made for this row, and the message quotes the stored name exactly as given.
    QTest::newRow("picture missing") << "BMP" << "" << "/old/pics/cat.jpg" << "Missing Graphics File"
                                     << QStringLiteral("Quizmark cannot locate the graphics file /old/pics/cat.jpg") +
                                            missingTail;
    QTest::newRow("sound asf accepted") << "MM" << "talk.asf" << "talk.asf" << "" << "";
    QTest::newRow("video mpeg accepted") << "MMEQ" << "clip.mpeg" << "clip.mpeg" << "" << "";
    QTest::newRow("sound png refused")
        << "MMEA" << "a.png" << "a.png" << "Incompatible Multi-Media File"
        << "The multi-media file a.png referenced by the currently-displayed Question or Answer is not one of the "
           "types (.AIF, .AIFF, .AU, .MID, .MPA, .MP2, .MP3, .RMI, .SND, .WAV, .AVI, .MOV, .MPE, .MPEG, .MPG, .QT) "
           "that is compatible with Quizmark";
    QTest::newRow("intro audio wav") << "MMEI" << "hello.WAV" << "hello.WAV" << "" << "";
    QTest::newRow("intro video refused")
        << "MMEI" << "hello.avi" << "hello.avi" << "Incompatible Audio File"
        << "The audio file hello.avi referenced by the Introduction is not one of the types (.AIF, .AIFF, .AU, "
           ".MID, .MPA, .MP2, .MP3, .RMI, .SND, .WAV) that is compatible with Quizmark";
    QTest::newRow("picture in a folder beside the deck")
        << "BMP" << "pics/cat.jpg" << "pics/cat.jpg" << "" << "";
    // The backslash in the stored name is read as a folder separator, so deck/pics/cat.jpg is
    // found.
    QTest::newRow("picture in a folder named the Windows way")
        << "BMPALLQ" << "pics/cat.jpg" << "pics\\cat.jpg" << "" << "";
    // Both the folder and the file name differ in case from the stored name, and the result is the
    // path as it is on disk.
    QTest::newRow("sound in a folder of other letter case")
        << "MM" << "Sounds/Bell.wav" << "sounds/bell.WAV" << "" << "";
    QTest::newRow("picture in a folder missing")
        << "BMP" << "" << "pics/dog.jpg" << "Missing Graphics File"
        << QStringLiteral("Quizmark cannot locate the graphics file pics/dog.jpg") + missingTail;
    // A deck deep in folders: what the editor stored is found whole, however long the path.
    const QString deep = QStringLiteral("pics/") + QString(150, QLatin1Char('g')) + QLatin1Char('/') +
                         QString(150, QLatin1Char('h')) + QLatin1Char('/');
    // deep is 5 + 150 + 1 + 150 + 1 = 307 characters, so with "cat.jpg" the stored name is 314
    // long while no single part exceeds 150.
    QTest::newRow("picture of a path over 256 characters")
        << "BMP" << deep + QStringLiteral("cat.jpg") << deep + QStringLiteral("cat.jpg") << "" << "";
    QTest::newRow("sound of a path over 256 characters")
        << "MM" << deep + QStringLiteral("bell.wav") << deep + QStringLiteral("bell.wav") << "" << "";
    QTest::newRow("sound missing") << "MM" << "" << "gone.wav" << "Missing Multi-Media File"
                                   << QStringLiteral("Quizmark cannot locate the multi-media file gone.wav") +
                                          missingTail;
}

void TestMediaFiles::validate()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(QString, stored);
    QFETCH(QString, caption);
    QFETCH(QString, textPart);

    QString real;
    if (!file.isEmpty())
        real = make(QStringLiteral("deck"), file);
    // The script exists before the call because the message is shown inside
    // ValidateMediaFileNamed; with an empty caption nothing is scripted.
    DialogScript script;
    if (!caption.isEmpty())
        script.answer(caption, MsgResult::Ok);
    const QString result = ValidateMediaFileNamed(kind, stored);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (caption.isEmpty()) {
        QCOMPARE(result, real);
    } else {
        QVERIFY(result.isEmpty());
        QVERIFY2(script.lastText(caption).contains(textPart), qPrintable(script.lastText(caption)));
        // Refusals and missing files are shown with the warning icon, unlike the error icon of an
        // unknown kind.
        QCOMPARE(script.seen().first().icon, MsgIcon::Warning);
    }
}

void TestMediaFiles::validateUnknownKind()
{
    DialogScript script;
    script.answer(QStringLiteral("Invalid Call"));
    // Kinds are matched with case: "mm" is not taken as "MM", returns an empty name and shows
    // "Invalid Call".
    QVERIFY(ValidateMediaFileNamed(QStringLiteral("mm"), QStringLiteral("x.wav")).isEmpty());
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(QStringLiteral("Invalid Call")), QStringLiteral("Invalid call to validate file!!"));
    QCOMPARE(script.seen().first().icon, MsgIcon::Error);
}

// ValidateMediaFile reads the stored name from program state by kind: the All-pair pictures for
// BMPALLQ and BMPALLA, CurrentSide for MM and BMP, and the media name source for MMEI.
void TestMediaFiles::validateReadsDeckOptionsAndSource()
{
    const QString q = make(QStringLiteral("deck"), QStringLiteral("q.gif"));
    const QString a = make(QStringLiteral("shared"), QStringLiteral("a.bmp"));
    const QString side = make(QStringLiteral("deck"), QStringLiteral("side.mid"));
    AllQGraphic = QStringLiteral("q.gif");
    // A full path whose folder is gone; a.bmp exists only in shared/, so that is where it is
    // found.
    AllAGraphic = QStringLiteral("/somewhere/else/a.bmp");
    QCOMPARE(ValidateMediaFile(QStringLiteral("BMPALLQ")), q);
    QCOMPARE(ValidateMediaFile(QStringLiteral("BMPALLA")), a);

    const QString picture = make(QStringLiteral("deck"), QStringLiteral("side.png"));
    // The backslash path's folder does not exist here, so side.mid is found in the deck folder;
    // PictureFile is a bare name.
    CurrentSide.MediaFile = QStringLiteral("C:\\old\\side.mid");
    CurrentSide.PictureFile = QStringLiteral("side.png");
    QCOMPARE(ValidateMediaFile(QStringLiteral("MM")), side);
    QCOMPARE(ValidateMediaFile(QStringLiteral("BMP")), picture);

    const QString editor = make(QStringLiteral("deck"), QStringLiteral("intro.wav"));
    QStringList asked;
    SetMediaNameSource([&asked](const QString& kind) {
        asked << kind;
        return QStringLiteral("intro.wav");
    });
    QCOMPARE(ValidateMediaFile(QStringLiteral("MMEI")), editor);
    // The source is called once, with the kind as its argument.
    QCOMPARE(asked, QStringList{QStringLiteral("MMEI")});
}

// cause is passed as the system's reason; an empty cause means none is known, and the message then
// opens with the generic sentence checked below.
void TestMediaFiles::cannotOpenMessage_data()
{
    // The message names what this program uses to open the file, and that the file itself may be
    // damaged; nothing of another system's tools.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("cause"); // the system's, when it is known
    QTest::addColumn<QStringList>("says");
    // With a cause, the message quotes it after the file name and names the sound service.
    QTest::newRow("no sound device") << "/decks/hello.wav" << "this system has no sound device"
                                     << QStringList{QStringLiteral("Quizmark cannot play the file /decks/hello.wav: "
                                                                   "this system has no sound device."),
                                                    QStringLiteral("sound service")};
    // For a film or sound with no cause, the message names GStreamer and the packages that add the
    // formats.
    QTest::newRow("film") << "/decks/clip.mov" << ""
                          << QStringList{QStringLiteral("GStreamer"), QStringLiteral("gstreamer1.0-plugins-bad"),
                                         QStringLiteral("gstreamer1.0-libav")};
    QTest::newRow("sound") << "/decks/hello.MID" << ""
                           << QStringList{QStringLiteral("GStreamer"), QStringLiteral("timgm6mb-soundfont")};
    // A picture type that is not read gets the supported list and a note that the file is not in
    // WMF.
    QTest::newRow("picture in a Windows-only type")
        << "/decks/chart.wmf" << "" << QStringList{QStringLiteral("BMP, GIF, ICO, JPG, PCX and PNG"), QStringLiteral("not in WMF")};
    QTest::newRow("damaged picture") << "/decks/photo.JPG" << "" << QStringList{QStringLiteral("BMP, GIF, ICO, JPG, PCX and PNG")};
}

void TestMediaFiles::cannotOpenMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, cause);
    QFETCH(QStringList, says);
    DialogScript script;
    script.answer(QStringLiteral("Can't Open File"));
    ShowCannotOpenMedia(file, cause);
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Can't Open File"));
    // The opening sentence is checked only when no cause was given.
    if (cause.isEmpty())
        QVERIFY(text.startsWith(QStringLiteral("Your system indicates it doesn't know how to open the file ") + file +
                                QStringLiteral(". The file may be damaged, ")));
    for (const QString& word : says)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in: ") + text));
    // None of these words may appear in any row's message.
    for (const char* windows : {"Windows", "Explorer", "Microsoft", "Media Player", "driver"})
        QVERIFY2(!text.contains(QLatin1String(windows)), qPrintable(text));
}

// Each row's bytes are written to a file named Q1.WAV; the message must say what the content is,
// whatever the name claims.
void TestMediaFiles::cannotOpenMessageSaysWhatTheFileIs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("what");
    QTest::newRow("streaming playlist") << QByteArray("#EXTM3U\nhttp://radio.invalid/live.m3u8\n")
                                        << QStringLiteral("it is a playlist");
    // A comment line before the manifest must not stop it being recognised.
    QTest::newRow("streaming manifest after a comment")
        << QByteArray("<!-- made by the packager -->\n<MPD type=\"static\"><Period><AdaptationSet><SegmentTemplate "
                      "media=\"seg-$Number$.m4s\" initialization=\"init.mp4\"/></AdaptationSet></Period></MPD>\n")
        << QStringLiteral("it is a playlist or a streaming manifest");
    QTest::newRow("session description")
        << QByteArray("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=Radio\r\nc=IN IP4 239.1.2.3/32\r\nm=audio 5004 RTP/AVP 96\r\n")
        << QStringLiteral("it is a session description");
    QTest::newRow("picture named as a sound") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)
                                              << QStringLiteral("it is a JPEG picture");
    QTest::newRow("sound of a type not played") << QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0", 14)
                                                << QStringLiteral("it is an Ogg sound or film, a type Quizmark does not play");
    QTest::newRow("plain text") << QByteArray("Say it after me: bonjour\n") << QStringLiteral("it is text");
    // Content matching none of the known kinds gets the general sentence.
    QTest::newRow("unknown bytes") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)
                                   << QStringLiteral("its content is none of the types Quizmark plays");
}

// A deck's "sound" that holds something else: the message says what the file is, not that a
// plug-in is missing (installing one would change nothing).
void TestMediaFiles::cannotOpenMessageSaysWhatTheFileIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, what);
    // A separate temporary folder, removed when the function returns, keeps this file out of the
    // fixture folders.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Q1.WAV"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    DialogScript script;
    script.answer(QStringLiteral("Can't Open File"));
    // Called with the path only, so no system cause is passed, and the content decides the text.
    ShowCannotOpenMedia(path);
    QVERIFY2(script.done(), qPrintable(script.why()));
    const QString text = script.lastText(QStringLiteral("Can't Open File"));
    // The message must begin with the file's path, then the general refusal, then the row's
    // description.
    QVERIFY2(text.startsWith(QStringLiteral("Quizmark cannot play the file ") + path +
                             QStringLiteral(": it is not a sound or video file Quizmark plays (") + what),
             qPrintable(text));
    // Naming a missing GStreamer part would not help here, so the name must not appear at all.
    QVERIFY2(!text.contains(QLatin1String("GStreamer")), qPrintable(text));
}

QM_TEST_MAIN(TestMediaFiles)
#include "tst_MediaFiles.moc"

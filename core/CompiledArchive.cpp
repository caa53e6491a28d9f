#include "core/CompiledArchive.h"

#include "core/AppHooks.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/FileKinds.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TOstring.h"
#include "core/TestResults.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/base/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <new>
#include <optional>

namespace qm {

using kit::Dialogs;
using kit::MsgButtons;
using kit::MsgIcon;
using kit::ZipArchive;

namespace {

// Room the unpacked archive must leave free on the work folder's disk.
constexpr qint64 kSpareBytes = 1000000;
// The steps of the unpack's progress window: fine enough that the bar moves smoothly.
constexpr int ProgressSteps = 1000;

/// What a compiled archive may hold: each member no larger than a file of its kind may be read.
ZipArchive::Limits archiveLimits()
{
    ZipArchive::Limits limits;
    limits.maxMembers = MaxArchiveMembers;
    limits.memberLimit = [](const QString& name) { return FileLimitFor(name); };
    return limits;
}

QString replaceLastChar(const QString& name, QChar c)
{
    return name.left(name.size() - 1) + c;
}

/// The member whose name matches, without regard to case; empty when none.
QString findMember(const QList<ZipArchive::Member>& members, const QString& wanted)
{
    for (const ZipArchive::Member& m : members) {
        if (QFileInfo(m.name).fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return m.name;
    }
    return QString();
}

/// Where a member lies once the archive is unpacked into WorkFolder.
QString unpackedPath(const QString& member)
{
    QString relative = member;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return WorkFolder + QLatin1Char('/') + relative;
}

bool isDemoTest(const QString& sourceName)
{
    static const QStringList demos = {QStringLiteral("CAPITALS.QZS"), QStringLiteral("CAPITALS.QZU"),
                                      QStringLiteral("COMPOUT.QZS"), QStringLiteral("COMPOUT.QZU")};
    return demos.contains(sourceName, Qt::CaseInsensitive);
}

/// "An error occurred opening <path>", then what is wrong: no archive at all, a damaged one, or
/// one the program cannot read or unpack.
QString openErrorText(const QString& archivePath, ZipArchive::Result why, const QString& detail)
{
    QString reason;
    switch (why) {
    case ZipArchive::Result::NotAnArchive:
        reason = QStringLiteral("The file is not a compiled study or test file: it is not a zip archive.");
        break;
    case ZipArchive::Result::Damaged:
        reason = QStringLiteral("The file is damaged or cut short.");
        break;
    case ZipArchive::Result::WrongPassword:
        reason = QStringLiteral("The password is not correct.");
        break;
    case ZipArchive::Result::NotFound:
        reason = QStringLiteral("The file cannot be read.");
        break;
    case ZipArchive::Result::UnsafeName:
        reason = QStringLiteral("The archive holds a member that would be unpacked outside its folder.");
        break;
    case ZipArchive::Result::NoSpace:
    case ZipArchive::Result::WriteError:
        reason = QStringLiteral("The unpacked files cannot be written.");
        break;
    case ZipArchive::Result::TooLarge:
        reason = QStringLiteral("The archive holds more than the program reads from a deck.");
        break;
    case ZipArchive::Result::Cancelled:
        reason = QStringLiteral("The program is ending.");
        break;
    case ZipArchive::Result::Ok:
        break;
    }
    if (!detail.isEmpty() && why != ZipArchive::Result::NotAnArchive)
        reason += QLatin1Char(' ') + detail;
    return QStringLiteral("An error occurred opening ") + archivePath + QStringLiteral("\n\n") + reason;
}

/// Fails the open: removes what was unpacked and reports false.
bool fail()
{
    RemoveUnpackedArchive();
    return false;
}

bool prepareTest(const QString& configPath, const QString& sourceName, const QString& archivePath)
{
    kit::IniFile config(configPath);
    const QString section = QStringLiteral("Test Options");
    TestName = config.readString(section, QStringLiteral("TestName"), QStringLiteral("NoName Test")).left(1000);
    QString message = config.readString(section, QStringLiteral("Message"), QStringLiteral("No Message"));
    if (message != QLatin1String("No Message")) {
        message.replace(QLatin1Char('^'), QLatin1Char('\n'));
        message.replace(QLatin1String("#$%#$%"), QLatin1String("^"));
        Dialogs::message(QStringLiteral("Introductory Comments"), message.left(1000), MsgIcon::Information);
    }

    StudentID.clear();
    StudentName.clear();
    if (AppHooks.askStudentIdentity)
        AppHooks.askStudentIdentity();
    // The ID names the result file: only letters and digits may reach the file system.
    if (StudentID.isEmpty() || StudentName.isEmpty() || !IsValidStudentID(StudentID))
        return false;

    ResultDirectory = config.readString(section, QStringLiteral("ResultDirectory"));
    if (!isDemoTest(sourceName)) {
        const QString resultPath = TestResultPath();
        // A result write that a kill cut short left its temporary file: whole answers become the
        // result file (and count as a test taken), a half-written file goes.
        RecoverTestResultLeftovers(QFileInfo(resultPath).absolutePath());
        // The ID may be typed in either case: an earlier result file counts whatever its case.
        if (!kit::Paths::findExisting(resultPath).isEmpty()) {
            Dialogs::show(QStringLiteral("The result file for Student ID ") + StudentID +
                          QStringLiteral(" already exists, "
                                         "indicating that the test has already been completed once.  Please see "
                                         "your Test Administrator for assistance if this is not the case"));
            return false;
        }
    }
    if (!ResultDirectory.isEmpty() && !IsFolderWritable(ResultDirectory)) {
        const QString archiveFolder = QFileInfo(archivePath).absolutePath();
        TOstring text(500);
        if (!IsFolderWritable(archiveFolder)) {
            text.AddText(QStringLiteral(" Your computer cannot write to EITHER the directory specified in "
                                        "the .QZT file for storing the test results OR to the .QZT directory "
                                        "itself. Because of this problem, the results (.QZR) file cannot be stored "
                                        "and the test will not be administered. Please contact the person "
                                        "administering this test to let them know about the problem."));
            Dialogs::message(QStringLiteral("Exiting Test"), text.Text(), MsgIcon::Error);
            return false;
        }
        text.AddText(ResultDirectory);
        text.AddText(QStringLiteral(" is stored in the .QZT file as the location to store the results "
                                    "from the test, but your computer cannot write to this directory. "
                                    "Because of this problem, the results (.QZR) file will be stored "
                                    "in the same directory as your test file : "));
        text.AddText(archiveFolder);
        text.AddText(QStringLiteral(". Make a note of this directory so that you can retrieve your "
                                    "result file when you are done.  Your result file will be named "));
        text.AddText(StudentID.toUpper());
        text.AddText(QStringLiteral(".QZR.  Check with the person administering "
                                    "this test if you are unsure of how to proceed"));
        Dialogs::message(QStringLiteral("Changing .QZR Destination"), text.Text(), MsgIcon::Information);
        ResultDirectory.clear();
    }
    TimeLimitEnabled = config.readInt(section, QStringLiteral("TimeLimitEnabled"), 0);
    TimeLimit = config.readInt(section, QStringLiteral("TimeLimit"), 1);
    OnePassTest = config.readInt(section, QStringLiteral("OnePassTest"), 0);
    OldStyleQZR = config.readInt(section, QStringLiteral("OldStyleQZR"), 1);
    ReadTestConfig(configPath);
    QFile::remove(configPath);
    return true;
}

} // namespace

QString DefaultArchivePassword()
{
    // Only the default: the program setting "ArchivePassword" replaces it, so an administrator can
    // change it without a new build.
    return QStringLiteral("Qm7#rLx2");
}

QString CurrentArchivePassword()
{
    const QString stored = ReadSettingString(QStringLiteral("ArchivePassword"));
    return stored.isEmpty() ? DefaultArchivePassword() : stored;
}

QString WorkFolderRoot()
{
    return SharedFilesDir + QStringLiteral("/TEMP/QM");
}

static QString RemovedFolderBin()
{
    // Beside the work folder, on its disk, and outside it: the sweeps that empty the work folder at
    // a close or an exit must not wait for the removal either. "QMgone/" and an eight-letter name
    // are as long as "QM/" and the twelve-letter name of an unpack, so every path it made fits.
    return SharedFilesDir + QStringLiteral("/TEMP/QMgone");
}

void RemoveUnpackedArchive()
{
    // Moved aside at once and removed on a thread of its own: thousands of unpacked side files
    // take seconds to remove on a busy disk, which neither a close nor a logout should wait for.
    if (!WorkFolder.isEmpty() && QFileInfo::exists(WorkFolder) &&
        !kit::BackgroundRemover::remove(WorkFolder, RemovedFolderBin()))
        QDir(WorkFolder).removeRecursively();
    WorkFolder.clear();
}

void SweepRemovedArchives()
{
    if (SharedFilesDir.isEmpty())
        return;
    kit::BackgroundRemover::sweep(RemovedFolderBin());
}

bool IsValidStudentID(const QString& id)
{
    if (id.isEmpty())
        return false;
    for (QChar c : id) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!ok)
            return false;
    }
    return true;
}

namespace {

bool openCompiledUnguarded();

bool& companionTaken()
{
    static bool taken = false;
    return taken;
}

} // namespace

bool CompanionTakenFromArchive()
{
    return companionTaken();
}

bool OpenCompiledQZSFile()
{
    const QString archivePath = DeckPath;
    companionTaken() = false;
    try {
        return openCompiledUnguarded();
    } catch (const std::bad_alloc&) {
        // Whatever size or count the archive claimed, a failed allocation is a damaged file.
        DeckPath = archivePath;
        Dialogs::show(openErrorText(archivePath, ZipArchive::Result::Damaged,
                                    QStringLiteral("It claims more memory than the computer has.")));
        return fail();
    }
}

namespace {

bool openCompiledUnguarded()
{
    const QString archivePath = DeckPath;
    UseGraphicsDIR = 0;
    UseSoundDIR = 0;

    // Each archive goes into a fresh, empty folder of its own, so a file left from an earlier
    // run can never be taken for a successful unpack.
    RemoveUnpackedArchive();
    // What an earlier run had no time to remove (it ended while removing) goes now, unwaited for.
    SweepRemovedArchives();
    const QString root = WorkFolderRoot();
    if (!ForceFolder(root).isEmpty()) {
        Dialogs::show(QStringLiteral("Cannot unpack ") + archivePath);
        return false;
    }
    WorkFolder = root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!QDir().mkpath(WorkFolder)) {
        WorkFolder.clear();
        Dialogs::show(QStringLiteral("Cannot unpack ") + archivePath);
        return false;
    }

    QString error;
    ZipArchive::Result listed = ZipArchive::Result::Ok;
    const ZipArchive::Limits limits = archiveLimits();
    const auto members = ZipArchive::list(archivePath, &error, &listed, limits.maxMembers);
    if (!members) {
        Dialogs::show(openErrorText(archivePath, listed, error));
        return fail();
    }
    // The sizes are claims: a sum past what any disk holds, or a zip bomb, is a damaged archive,
    // never a small number that slips through the room check.
    if (ZipArchive::checkClaims(*members, &error) != ZipArchive::Result::Ok) {
        Dialogs::show(openErrorText(archivePath, ZipArchive::Result::Damaged, error));
        return fail();
    }
    // A member larger than its kind may be is refused here, before it is written to the work
    // folder only to be refused by its reader.
    if (ZipArchive::checkLimits(*members, limits, &error) != ZipArchive::Result::Ok) {
        Dialogs::show(openErrorText(archivePath, ZipArchive::Result::TooLarge, error));
        return fail();
    }
    const std::optional<qint64> total = ZipArchive::totalSize(*members);
    const QStorageInfo storage(WorkFolder);
    if (storage.isValid() && storage.bytesAvailable() - *total < kSpareBytes) {
        Dialogs::show(QStringLiteral("There is not enough room on the target drive to open ") + archivePath);
        return fail();
    }

    const QString archiveName = QFileInfo(archivePath).fileName();
    QString sourceMember = findMember(*members, replaceLastChar(archiveName, QLatin1Char('S')));
    if (sourceMember.isEmpty())
        sourceMember = findMember(*members, replaceLastChar(archiveName, QLatin1Char('U')));
    if (sourceMember.isEmpty()) {
        Dialogs::show(QStringLiteral("An error occurred opening ") + archivePath +
                      QStringLiteral("\n\nThe archive holds no deck: it has no member named ") +
                      replaceLastChar(archiveName, QLatin1Char('S')) + QStringLiteral(" or ") +
                      replaceLastChar(archiveName, QLatin1Char('U')) + QLatin1Char('.'));
        return fail();
    }

    // The program's own password first, then the user's. Every member is unpacked in one pass;
    // a failed attempt leaves the fresh folder empty again for the next one. A long unpack shows
    // its progress, and Cancel (or the program's end) stops it.
    bool userCancelled = false;
    const auto unpackAll = [&](const QString& password) {
        AppHooksSet::ProgressStep step;
        if (AppHooks.startProgress)
            step = AppHooks.startProgress(QStringLiteral("Opening ") + archiveName, ProgressSteps);
        const QString label = QStringLiteral("Unpacking ") + archiveName;
        int shown = -1;
        const auto progress = [&](qint64 done, qint64 total) {
            const int now = total > 0 ? int(double(done) / double(total) * ProgressSteps) : 0;
            if (!step || now == shown)
                return true;
            shown = now;
            userCancelled = !step(now, label);
            return !userCancelled;
        };
        const ZipArchive::Result r =
            ZipArchive::extractAll(archivePath, WorkFolder, password, &error, limits, progress);
        if (r != ZipArchive::Result::Ok) {
            // A cancelled unpack may leave thousands of files: they go aside, unwaited for.
            if (!kit::BackgroundRemover::remove(WorkFolder, RemovedFolderBin()))
                QDir(WorkFolder).removeRecursively();
            QDir().mkpath(WorkFolder);
        }
        return r;
    };
    ArchivePassword = CurrentArchivePassword();
    ZipArchive::Result result = unpackAll(ArchivePassword);
    bool cancelled = false;
    if (result == ZipArchive::Result::WrongPassword) {
        std::optional<QString> typed;
        if (AppHooks.askPassword)
            typed = AppHooks.askPassword(QStringLiteral("File Password"),
                                         QStringLiteral("Please Enter the Password for this File"));
        if (!typed)
            cancelled = true;
        else
            result = unpackAll(*typed);
    }
    if (result != ZipArchive::Result::Ok) {
        if (result == ZipArchive::Result::Cancelled && userCancelled) {
            // The user's own Cancel: nothing to tell.
        } else if (result == ZipArchive::Result::WrongPassword && !cancelled) {
            Dialogs::message(QStringLiteral("Cannot Load File"),
                             QStringLiteral("The file ") + archivePath +
                                 QStringLiteral(" cannot be loaded. The password entered is not correct."),
                             MsgIcon::Warning);
        } else if (result == ZipArchive::Result::NoSpace) {
            Dialogs::show(QStringLiteral("There is not enough room on the target drive to open ") + archivePath);
        } else if (result != ZipArchive::Result::WrongPassword) {
            Dialogs::show(openErrorText(archivePath, result, error));
        }
        return fail();
    }

    const QString sourceName = QFileInfo(sourceMember).fileName();
    const QString stem = sourceName.left(sourceName.size() - 3).toUpper();
    if (FileKind == fkTest) {
        const QString configPath = unpackedPath(findMember(*members, stem + QStringLiteral("CFG")));
        if (!prepareTest(configPath, sourceName, archivePath))
            return fail();
    } else if (FileKind == fkStudy) {
        const QString optionsMember = findMember(*members, stem + QStringLiteral("QZG"));
        if (!optionsMember.isEmpty()) {
            const QString unpacked = unpackedPath(optionsMember);
            if (DeckLoadReadOnly && !QFileInfo::exists(StatsFilePath)) {
                // Counted, not studied: the archive's own options are read where they were unpacked,
                // and no companion file is made beside the archive.
                StatsFilePath = unpacked;
                DeckSettingsPath = unpacked;
            } else if (!QFileInfo::exists(StatsFilePath) || NewDeckSettings) {
                // Replaced in one step: a failed copy must not leave the student without a file.
                if (const auto member = kit::Paths::readRegular(unpacked, kit::FileLimits::Settings))
                    companionTaken() = kit::AtomicFile::write(StatsFilePath, *member);
                QFile::remove(unpacked);
            } else {
                QFile::remove(unpacked);
            }
        }
    }

    // The unpacked file keeps the member's own name: upper-casing it, as a case-blind file system
    // would allow, would name a file that does not exist here.
    DeckPath = unpackedPath(sourceMember);
    return true;
}

} // namespace

void ReadTestConfig(const QString& configPath)
{
    QOnly = 0;
    QAMode = qaEqual;
    AnsFirst = 0;
    RandAnsFirst = 0;
    IncludeDisabled = 0;
    MultiUser = 0;
    StoreLocal = 0;
    UseTimer = 0;
    ShowCountdown = 0;
    Resume = 0;
    NumSeconds = 5;
    OnePass = 0;
    Numerical = 1;
    Reverse = 0;
    GoToMode = 0;
    Frequency = 50;
    LowRange = 1;
    HighRange = 3;
    RangeKind = rkEntireFile;
    RangeName = QStringLiteral("None");
    PromoMessage = pmRegular;
    UnFrequency = 80;
    ShortFrequency = 10;
    LongFrequency = 10;
    ShortThreshold = 2;
    LongAnsThreshold = 2;
    LongDayThreshold = 2;
    UnlearnedRollover = 0;
    STLearnedRollover = 0;
    LTLearnedRollover = 0;
    ClearFIB = 1;
    RandomizeMC = 0;
    ContinueOnCorrect = 0;
    EnableComments = 0;
    NoComment = 0;
    EnableTips = 0;
    EnableC = 0;
    EnableJ = 0;
    AutoPilot = 0;
    AutoQTime = 5;
    AutoATime = 5;

    const kit::IniFile config(configPath);
    const QString s = SettingsSection;
    auto readInt = [&](const char* key, int def) { return config.readInt(s, QString::fromLatin1(key), def); };
    auto readText = [&](const char* key, const char* def) {
        return config.readString(s, QString::fromLatin1(key), QString::fromLatin1(def));
    };
    Center = readInt("Center", 0);
    CenterV = readInt("CenterV", 0);
    DefaultBiDirQ = readInt("DefaultBiDirQ", 0);
    DefaultBiDirA = readInt("DefaultBiDirA", 0);
    CheckCase = readInt("CheckCase", 0);
    CheckOrder = readInt("CheckOrder", 0);
    NoScale = readInt("NoScale", 0);
    SyncWin = readInt("SyncWin", 1);
    ShowGlossary = readInt("ShowGlossary", 1);
    UseFirstCharacter = readInt("UseFirstCharacter", 0);
    UseGlossarySet = readInt("UseGlossarySet", 1);
    QLeft = readInt("QLeft", 100);
    QTop = readInt("QTop", 150);
    QWidth = readInt("QWidth", 610);
    QHeight = readInt("QHeight", 376);
    ALeft = readInt("ALeft", 100);
    ATop = readInt("ATop", 150);
    AWidth = readInt("AWidth", 610);
    AHeight = readInt("AHeight", 376);
    MWCurBkGndColor = kit::IniFile::parseInt(readText("MWCurBkGndColor", "16777215"));
    QCurBkGndColor = kit::IniFile::parseInt(readText("QCurBkGndColor", "16777215"));
    ACurBkGndColor = kit::IniFile::parseInt(readText("ACurBkGndColor", "16777215"));
    IntCurBkGndColor = kit::IniFile::parseInt(readText("IntCurBkGndColor", "16777215"));
    // Colours and styles first: the missing-font rule of a name overrides them.
    QFontSize = readInt("QFontSize", 12);
    QFontStyle = FontStyleFromText(readText("QFontStyle", "1"));
    QFontColor = kit::IniFile::parseInt(readText("QFontColor", "1"));
    AFontSize = readInt("AFontSize", 12);
    AFontStyle = FontStyleFromText(readText("AFontStyle", "1"));
    AFontColor = kit::IniFile::parseInt(readText("AFontColor", "1"));
    ApplyFontNameOption(true, readText("QFontName", "A"));
    ApplyFontNameOption(false, readText("AFontName", "A"));
    EnableHints = readInt("EnableHints", 1);
    EnableTips = readInt("EnableTips", 1);
    EnableGraphics = readInt("EnableGraphics", 1);
    EnableAudioVideo = readInt("EnableAudioVideo", 1);
    EnableRTFLinks = readInt("EnableRTFLinks", 1);
    AutoPlayAudio = readInt("AutoPlayAudio", 1);
    // The test's own colour, not the one the deck before it left on the main window.
    if (AppHooks.applyMainWindowColour)
        AppHooks.applyMainWindowColour();
}

} // namespace qm

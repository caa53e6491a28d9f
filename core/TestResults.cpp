#include "core/TestResults.h"

#include "core/DeckDocument.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "core/CompiledArchive.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/Paths.h"
#include "kit/base/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <exception>
#include <new>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

const QString kPlainMember = QStringLiteral("RESULT.QZR");
const QString kRichMember = QStringLiteral("RESULTU.QZR");

QString todayText()
{
    return QLocale::system().toString(kit::Clock::today(), QLocale::ShortFormat);
}

/// A cell's text as the plain member holds it: long texts cut after their last blank, line breaks
/// as blanks.
QString plainCellText(const kit::RichContent* cell)
{
    if (!cell)
        return QString();
    QString text = cell->plainText();
    text.replace(QLatin1Char('\n'), LineBreak);
    return RemoveAll(TrimToWord(text), LineBreak);
}

/// A header field as one line of the plain member: a test's name and the fonts come from settings
/// files, whose values can hold line breaks; each becomes one blank, as in the cells.
QString headerText(QString text)
{
    text.replace(LineBreak, QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

const TTestAnswerRec* record(int n)
{
    if (n < 0 || static_cast<size_t>(n) >= TestAnswers.size())
        return nullptr;
    return &TestAnswers[static_cast<size_t>(n)];
}

/// Whether path holds a result archive this program wrote: a regular file (not a link) whose
/// members are result members only, sealed with the archive password. Only such a file is added
/// to; any other file of that name is left alone.
/// The archive is read whole first, within the result archive's limit: a file that claims more
/// (a sparse file of gigabytes, a member that claims them) is refused before any member is read.
/// On success its bytes are in bytes.
bool isResultArchive(const QString& path, QByteArray* bytes, QString* why)
{
    if (kit::Paths::isSymLink(path) || !kit::Paths::isRegularFile(path)) {
        *why = kit::Paths::isSymLink(path) ? QStringLiteral("it is a symbolic link")
                                           : QStringLiteral("it is not a regular file");
        return false;
    }
    const kit::Paths::FileRead file =
        kit::Paths::read(path, kit::FileLimits::ResultArchive, kit::Paths::Links::NoLinks);
    if (!file) {
        *why = file.reason;
        return false;
    }
    const std::optional<QList<kit::ZipArchive::Member>> members = kit::ZipArchive::list(path);
    if (!members || members->isEmpty()) {
        *why = QStringLiteral("it is not a test-result file");
        return false;
    }
    for (const kit::ZipArchive::Member& member : *members)
        if (member.name.compare(kPlainMember, Qt::CaseInsensitive) != 0 &&
            member.name.compare(kRichMember, Qt::CaseInsensitive) != 0) {
            *why = QStringLiteral("it is not a test-result file");
            return false;
        }
    QByteArray data;
    if (kit::ZipArchive::read(path, members->first().name, CurrentArchivePassword(), &data, nullptr,
                              kit::FileLimits::ResultArchive) != kit::ZipArchive::Result::Ok) {
        *why = QStringLiteral("it is not a test-result file of this program");
        return false;
    }
    *bytes = file.bytes;
    return true;
}

bool writeTestResultFileUnguarded(QString* error, const QString& folder);

} // namespace

QString TestResultFolder()
{
    // The test names the folder; only a folder given whole (an absolute path, in Windows or Linux
    // form) that exists is used. A relative name would depend on the folder the program happened
    // to start in; such a name, like a missing folder, sends the result beside the test.
    if (ResultDirectory.isEmpty())
        return QString();
    const QString folder = kit::Paths::toNative(ResultDirectory);
    if (!folder.startsWith(QLatin1Char('/')) || !QFileInfo(folder).isDir())
        return QString();
    return folder;
}

QString TestResultPath()
{
    const QString named = TestResultFolder();
    const QString folder =
        !named.isEmpty() ? withSlash(named) : withSlash(QFileInfo(DeckSettingsPath).absolutePath());
    // Only the file name is put in capitals: the folders are the user's and keep their case.
    return folder + StudentID.toUpper() + QStringLiteral(".QZR");
}

QByteArray BuildPlainTestResult()
{
    QStringList lines;
    lines << QStringLiteral("[Fonts]") << QStringLiteral("QFontName=") + headerText(QFontName)
          << QStringLiteral("AFontName=") + headerText(AFontName) << QStringLiteral("[TestInfo]")
          << QStringLiteral("StudentName=") + headerText(StudentName)
          << QStringLiteral("TestName=") + headerText(TestName) << QStringLiteral("TestDate=") + todayText();
    for (int n = 1; n <= PairCount; ++n) {
        const TTestAnswerRec* rec = record(n);
        const int mark = rec ? rec->Mark : tmUnanswered;
        lines << QStringLiteral("R") + QString::number(n) + QLatin1Char('=') + QString::number(mark) +
                     plainCellText(rec ? rec->QuestionData : nullptr);
        lines << plainCellText(rec ? rec->GivenAnswerData : nullptr) + QStringLiteral("=%=%") +
                     plainCellText(rec ? rec->CorrectAnswerData : nullptr);
    }
    // The result file is read on Windows machines too: keep their code page when the text fits it;
    // names and answers in other scripts go out as UTF-8 marked with a BOM rather than as '?'.
    const QString text = lines.join(LineBreak) + LineBreak;
    return kit::encodeText(text, kit::fitsWindows1252(text) ? kit::TextEncoding::Windows1252
                                                           : kit::TextEncoding::Utf8Bom);
}

int SetParaBiDiMode(kit::RichStyleSheet& styles, int style, int mode)
{
    kit::RichParaStyle wanted =
        style >= 0 && style < styles.paraStyles.size() ? styles.paraStyles[style] : kit::RichParaStyle{};
    wanted.rightToLeft = mode == 2;
    return styles.paraStyleIndex(wanted);
}

void SetResultBiDiMode(kit::RichContent& content, kit::RichStyleSheet& styles, int mode)
{
    int lastStyle = -1;
    int lastMapped = 0;
    for (kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
            if (block.table)
                block.table->forEachCell(
                    [&](kit::RichTableCell& cell) { SetResultBiDiMode(cell.content, styles, mode); });
            continue;
        }
        if (block.paraStyle != lastStyle) {
            lastStyle = block.paraStyle;
            lastMapped = SetParaBiDiMode(styles, block.paraStyle, mode);
        }
        block.paraStyle = lastMapped;
    }
}

QByteArray BuildRichTestResult()
{
    kit::RichDocument result;
    kit::RichTable* table = result.appendTable(PairCount + 1, 4);
    table->bestWidth = 500;
    table->borderWidth = 1;
    table->cellBorderWidth = 1;
    const int direction = (DefaultBiDirQ == 1 ? 2 : 0) + (DefaultBiDirA == 1 ? 1 : 0);
    table->cell(0, 0).content.appendParagraph(StudentName);
    table->cell(0, 1).content.appendParagraph(TestName);
    table->cell(0, 2).content.appendParagraph(todayText());
    table->cell(0, 3).content.appendParagraph(QString::number(direction));
    for (int n = 1; n <= PairCount; ++n) {
        const TTestAnswerRec* rec = record(n);
        table->cell(n, 0).content.appendParagraph(QString::number(rec ? rec->Mark : tmUnanswered));
        if (!rec)
            continue;
        const kit::RichContent* sources[3] = {rec->QuestionData, rec->GivenAnswerData, rec->CorrectAnswerData};
        for (int c = 0; c < 3; ++c) {
            if (sources[c])
                result.copyInto(table->cell(n, c + 1).content, *sources[c], WorkDocument.styles);
        }
        if (DefaultBiDirQ == 1)
            SetResultBiDiMode(table->cell(n, 1).content, result.styles, 2);
        if (DefaultBiDirA == 1) {
            SetResultBiDiMode(table->cell(n, 2).content, result.styles, 2);
            SetResultBiDiMode(table->cell(n, 3).content, result.styles, 2);
        }
    }
    return result.toNative();
}

bool WriteTestResultFile(QString* error, const QString& folder)
{
    // Called from the test's close: whatever an earlier file under the result's name holds, the
    // student gets a message and the choice of another folder, never an exception in the event loop.
    try {
        return writeTestResultFileUnguarded(error, folder);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("There is not enough memory to write the result file.");
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

namespace {

bool writeTestResultFileUnguarded(QString* error, const QString& folder)
{
    QString resultPath = TestResultPath();
    if (!folder.isEmpty())
        resultPath = withSlash(folder) + QFileInfo(resultPath).fileName();
    const bool plain = OldStyleQZR == 1;
    const QByteArray member = plain ? BuildPlainTestResult() : BuildRichTestResult();
    if (member.isEmpty()) {
        // The rich result could not be composed (no memory): an empty member would stand for the
        // student's answers.
        if (error)
            *error = QStringLiteral("There is not enough memory to compose the result.");
        return false;
    }

    // Build the archive in a private folder, then move the finished bytes into place in one write:
    // a failure on the way leaves an earlier archive of the same name as it was.
    // The scratch folder carries the process number: a later run removes it when this one was
    // killed before it could (RemoveResultScratchLeftovers).
    RemoveResultScratchLeftovers();
    QTemporaryDir scratch(QDir::tempPath() + QLatin1Char('/') + QLatin1String(ResultScratchPrefix) +
                          QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
    if (!scratch.isValid()) {
        if (error)
            *error = QStringLiteral("No temporary folder could be made: ") + scratch.errorString();
        return false;
    }
    const QString staged = scratch.filePath(QStringLiteral("result.zip"));
    const QString existing = kit::Paths::findExisting(resultPath);
    if (!existing.isEmpty()) {
        // An earlier result of this student is added to; a file of any other kind under the
        // result's name (a link, a pipe, a file of the user's) is never written over.
        QString why;
        QByteArray earlier;
        if (!isResultArchive(existing, &earlier, &why)) {
            if (error)
                *error = QStringLiteral("The file %1 is already there and %2: it is left as it is.").arg(existing, why);
            return false;
        }
        if (!kit::AtomicFile::write(staged, earlier, &why)) {
            if (error)
                *error = QStringLiteral("The existing result file %1 cannot be read.").arg(existing);
            return false;
        }
    }
    const auto result = kit::ZipArchive::addOrReplace(staged, plain ? kPlainMember : kRichMember, member,
                                                      CurrentArchivePassword(), error);
    if (result != kit::ZipArchive::Result::Ok)
        return false;
    const std::optional<QByteArray> stagedBytes =
        kit::Paths::readRegular(staged, kit::FileLimits::ResultArchive, error, nullptr, kit::Paths::Links::NoLinks);
    if (!stagedBytes)
        return false;
    const QString target = existing.isEmpty() ? resultPath : existing;
    if (!kit::AtomicFile::write(target, *stagedBytes, error))
        return false;
    ResultFilePath = target;
    TestResultsWritten = true;
    return true;
}

} // namespace

int RecoverTestResultLeftovers(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    // Only result files by the names the program gives them: a student ID of letters and digits.
    static const QRegularExpression resultName(QStringLiteral("^[A-Za-z0-9]+\\.QZR$"));
    const auto owned = [](const QString& target) { return resultName.match(target).hasMatch(); };
    const auto keep = [](const QString& path, const QString& target) -> QString {
        QByteArray bytes;
        QString why;
        if (!isResultArchive(path, &bytes, &why))
            return QString();  // cut short while it was written: no answers can be had from it
        const QDir dir = QFileInfo(path).absoluteDir();
        if (kit::Paths::findExisting(dir.filePath(target)).isEmpty())
            return target;
        // A later result under that name may be newer than this one: neither replaces the other.
        const QString id = target.chopped(4);
        for (int n = 1; n < 1000; ++n) {
            const QString name =
                id + QStringLiteral("-RECOVERED") + (n == 1 ? QString() : QString::number(n)) + QStringLiteral(".QZR");
            if (kit::Paths::findExisting(dir.filePath(name)).isEmpty() && !QFileInfo(dir.filePath(name)).isSymLink())
                return name;
        }
        return QString();
    };
    return kit::AtomicFile::removeLeftovers(folder, owned, keep);
}

int RemoveResultScratchLeftovers()
{
    const QByteArray tempFolder = QFile::encodeName(QDir::tempPath());
    DIR* dir = ::opendir(tempFolder.constData());
    if (!dir)
        return 0;
    const int own = static_cast<int>(QCoreApplication::applicationPid());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(ResultScratchPrefix))
            continue;
        const QByteArray rest = name.mid(static_cast<qsizetype>(sizeof(ResultScratchPrefix) - 1));
        const qsizetype dash = rest.indexOf('-');
        bool isNumber = false;
        const int pid = dash > 0 ? rest.left(dash).toInt(&isNumber) : 0;
        // A folder of a copy that is running (or of a process that took its number since) stays.
        if (!isNumber || pid <= 0 || pid == own || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        // This user's own folder only, never one a link leads to.
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        const int folderFd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd < 0)
            continue;
        // Its files only (the staged archive and what the archive library left of its own): a
        // folder that holds anything else is left whole.
        if (DIR* inner = ::fdopendir(folderFd)) {
            while (const dirent* file = ::readdir(inner)) {
                struct stat fileStat {};
                if (::fstatat(folderFd, file->d_name, &fileStat, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISREG(fileStat.st_mode))
                    ::unlinkat(folderFd, file->d_name, 0);
            }
            ::closedir(inner);
        } else {
            ::close(folderFd);
        }
        if (::unlinkat(::dirfd(dir), entry->d_name, AT_REMOVEDIR) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace qm

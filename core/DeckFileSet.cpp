#include "core/DeckFileSet.h"

#include "core/DeckDocument.h"
#include "core/DeckFileNames.h"
#include "core/DeckFiles.h"
#include "core/DeckSetCopy.h"
#include "core/DeckTable.h"
#include "core/FileKinds.h"
#include "core/Globals.h"
#include "core/PairEditJournal.h"
#include "core/PairRows.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Ending.h"
#include "kit/base/Paths.h"
#include "kit/base/RichDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace qm {

namespace {

const char* const SideExts[3] = {".RTF", ".WAV", ".JPG"};

QString fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return text;
}

/// An existing file of this name in any letter case, else the name itself.
QString existingOr(const QString& path)
{
    const QString found = kit::Paths::findExisting(path);
    return found.isEmpty() ? path : found;
}

bool existsAnyCase(const QString& path)
{
    const QString found = kit::Paths::findExisting(path);
    return !found.isEmpty() && QFileInfo(found).isFile();
}

bool removeAnyCase(const QString& path, QString* error)
{
    const QString found = kit::Paths::findExisting(path);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return true;
    if (QFile::remove(found))
        return true;
    fail(error, QStringLiteral("The file ") + found + QStringLiteral(" could not be deleted."));
    return false;
}

/// A side file's path as the program names it (the stem upper-cased whole).
QString sidePath(const DeckFileNames& deck, const char* side, int n, const char* ext)
{
    return deck.folder() + QLatin1Char('/') + deck.sideFileName(QLatin1String(side), n, QLatin1String(ext));
}

/// Where a copied set's side file goes: the new base as written with the suffix, unless
/// upper-casing changes the new name's letters beyond their case (Straße): the program would not
/// find the file there, so it takes the name the program gives side files.
QString copyTarget(const QString& toBase, const DeckFileNames& to, const char* side, int n, const char* ext)
{
    if (QString::compare(to.stem(), to.sideStem(), Qt::CaseInsensitive) != 0)
        return sidePath(to, side, n, ext);
    return toBase + QLatin1String(side) + QString::number(n) + QLatin1String(ext);
}

QString tooLargeToCopy(const QString& path, kit::FileLimit limit)
{
    return QStringLiteral("The file %1 cannot be copied: it holds more than %2 MB, more than %3 can.")
        .arg(path)
        .arg(limit.bytes / kit::FileLimits::MiB)
        .arg(QLatin1String(limit.kind));
}

} // namespace

QString DeckBaseOf(const QString& deckPath)
{
    return deckPath.left(qMax<qsizetype>(0, deckPath.size() - 4));
}

QString IntroPathFor(const QString& deckPath)
{
    return deckPath.left(qMax<qsizetype>(0, deckPath.size() - 3)) + QStringLiteral("int");
}

bool CopyFileReplacing(const QString& source, const QString& target, QString* error)
{
    // A link is never copied: what it points to may be any file of the user's, and a copy would
    // carry it into a deck's file set (and from there to whoever gets the deck).
    QFile in;
    QString why;
    if (!kit::Paths::openRegular(in, source, &why, nullptr, kit::Paths::Links::NoLinks)) {
        fail(error, QStringLiteral("The file ") + source + QStringLiteral(" could not be read: ") + why);
        return false;
    }
    // No larger than the program would read as a file of its kind: the size on disk refuses a
    // sparse file at once, the count below a file that grows while it is copied.
    const kit::FileLimit limit = FileLimitFor(source);
    if (in.size() > limit.bytes) {
        fail(error, tooLargeToCopy(source, limit));
        return false;
    }
    kit::AtomicFile::Writer out(target);
    QString reason;
    if (!out.open(&reason)) {
        fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") + reason);
        return false;
    }
    QByteArray chunk;
    qint64 copied = 0;
    for (;;) {
        // A logout must not wait for the rest of a large file.
        if (kit::Ending::active()) {
            out.cancel();
            fail(error, QStringLiteral("The copy of ") + source + QStringLiteral(" was stopped: the program is ending."));
            return false;
        }
        chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            break;
        copied += chunk.size();
        if (copied > limit.bytes) {
            out.cancel();
            fail(error, tooLargeToCopy(source, limit));
            return false;
        }
        if (!out.write(chunk.constData(), chunk.size(), &reason)) {
            out.cancel();
            fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") + reason);
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancel();
        fail(error, QStringLiteral("The file ") + source + QStringLiteral(" could not be read: ") + in.errorString());
        return false;
    }
    if (!out.commit(&reason)) {
        fail(error, QStringLiteral("The file ") + target + QStringLiteral(" could not be written: ") + reason);
        return false;
    }
    return true;
}

bool MirrorFile(const QString& source, const QString& target, QString* error)
{
    const QString from = kit::Paths::findExisting(source);
    // Anything there that is not a regular file (a link, a pipe) is refused by the copy, with its
    // reason, rather than taken for a missing file.
    if (from.isEmpty())
        return removeAnyCase(target, error);
    return CopyFileReplacing(from, existingOr(target), error);
}

bool DeckNameTaken(const QString& deckPath)
{
    const DeckFileNames deck(deckPath);
    const QDir dir(deck.folder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (deck.isSetFile(name))
            return true;
    return false;
}

namespace {

/// The device and inode of the file at path (not following a link), or nothing.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(st.st_dev, st.st_ino);
}

} // namespace

QStringList DeckTwins(const QString& deckPath)
{
    const DeckFileNames deck(deckPath);
    const QString own = QFileInfo(deckPath).fileName();
    QStringList twins;
    const QDir dir(deck.folder());
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // A folder that takes names without regard to case (a FAT or exFAT stick, an SMB share) opens
    // Capitals.qzs as capitals.qzs: the name listed is the deck itself, spelled as on disk, not a
    // twin. The file decides, not its spelling: the same device and inode, or, where those say
    // nothing (some FUSE file systems number a file anew by each name it is asked by), the one
    // name of the folder that is the deck's without regard to case while the deck's own spelling
    // is not listed but opens.
    const std::optional<std::pair<dev_t, ino_t>> self = fileIdentity(deckPath);
    const bool ownListed = names.contains(own);
    for (const QString& name : names) {
        if (name == own || name.size() < 4)
            continue;
        if (self && fileIdentity(dir.filePath(name)) == self)
            continue;
        if (self && !ownListed && DeckFileNames::key(name) == DeckFileNames::key(own))
            continue;
        const QString ext = name.right(4);
        if (ext.compare(QLatin1String(".qzs"), Qt::CaseInsensitive) != 0 &&
            ext.compare(QLatin1String(".qzu"), Qt::CaseInsensitive) != 0)
            continue;
        if (DeckFileNames::key(name.chopped(4)) == deck.sideStem())
            twins.append(dir.filePath(name));
    }
    return twins;
}

QString DeckTwinCaption()
{
    return QStringLiteral("Deck Names Collide");
}

QString DeckTwinText(const QString& deckPath, const QStringList& twins, const QString& refused)
{
    const DeckFileNames deck(deckPath);
    QStringList shownTwins;
    for (const QString& twin : twins)
        shownTwins.append(QDir::toNativeSeparators(twin));
    const bool one = twins.size() == 1;
    QString text = QStringLiteral("The deck ") + QDir::toNativeSeparators(deckPath) +
                   (one ? QStringLiteral(" and the deck ") : QStringLiteral(" and the decks ")) +
                   shownTwins.join(QStringLiteral(", ")) +
                   QStringLiteral(" in the same folder have names that are the same in capitals, so they share "
                                  "every picture, sound and text file of their pairs (") +
                   deck.sideFileName(QStringLiteral("Q"), 1, QStringLiteral(".JPG")) + QStringLiteral(", ") +
                   deck.sideFileName(QStringLiteral("A"), 1, QStringLiteral(".WAV")) +
                   QStringLiteral(" and so on), and nothing tells which deck's they are.");
    if (refused.isEmpty())
        text += QStringLiteral("  The deck can be studied, but no pair can be inserted, deleted, copied or moved, "
                               "and it cannot be deleted, backed up or saved under another name, until this is "
                               "resolved.  Nothing beside it was changed when it was opened.");
    else
        text += QStringLiteral("  ") + refused + QStringLiteral(" was not done; nothing of either deck was changed.");
    text += QStringLiteral("  To resolve it, close the deck and rename one of the decks together with its files "
                           "(its .qzd and .int files and its numbered .RTF, .WAV and .JPG files) to a name that "
                           "differs from the other's in more than letter case.");
    return text;
}

QString CompanionSharedWith(const QString& deckPath, const QStringList& twins)
{
    const QString own = CompanionPathFor(deckPath);
    const QFileInfo ownInfo(own);
    for (const QString& twin : twins) {
        const QString theirs = CompanionPathFor(twin);
        // The same name, or two spellings of one file (a folder that ignores letter case).
        if (QFileInfo(theirs).absoluteFilePath() == ownInfo.absoluteFilePath())
            return own;
        if (ownInfo.exists() && QFileInfo::exists(theirs) &&
            QFileInfo(theirs).canonicalFilePath() == ownInfo.canonicalFilePath())
            return own;
        // A student's statistics file is named by the deck path without its extension: a.QZS
        // and a.qzu have companions of their own, but one file per student.
        if (MultiUser == 1 && !StatsFilePath.isEmpty() &&
            QFileInfo(StatsFilePath).absoluteFilePath() != ownInfo.absoluteFilePath() &&
            QFileInfo(twin).absoluteFilePath().chopped(4) == QFileInfo(deckPath).absoluteFilePath().chopped(4))
            return StatsFilePath;
    }
    return QString();
}

QString DeckTwinOpenText(const QString& deckPath, const QStringList& twins, const QString& sharedCompanion)
{
    QString text = DeckTwinText(deckPath, twins, QString());
    if (sharedCompanion.isEmpty())
        return text;
    text += QStringLiteral("  Both decks also keep their options and study progress in the one file ") +
            QDir::toNativeSeparators(sharedCompanion) +
            QStringLiteral(", which holds the progress of only one of them, pair by pair: so that neither deck's "
                           "progress is written over by the other's, the progress and option changes of this "
                           "session will not be saved.");
    return text;
}

QStringList StudentStatsIDs(const QString& deckPath)
{
    const DeckFileNames deck(deckPath);
    static const QRegularExpression pattern(QStringLiteral("^(.{4})\\.QZD$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList ids;
    // A deck named ".qzs": a student's file would be "AB12.qzd", which no name tells from another
    // deck's companion.
    if (deck.stem().isEmpty())
        return ids;
    for (const QString& name : QDir(deck.folder()).entryList(QDir::Files, QDir::Name)) {
        const std::optional<QString> rest = deck.afterStem(name);
        const QRegularExpressionMatch m = rest ? pattern.match(*rest) : QRegularExpressionMatch();
        if (m.hasMatch())
            ids.append(m.captured(1));
    }
    return ids;
}

SetCopyEnd CopyDeckSetAs(const QString& from, const QString& to, const QString& companion, int pairCount,
                        bool students, const SetCopyProgress& progress, QString* error)
{
    const QString toBase = QFileInfo(DeckBaseOf(to)).fileName();
    const DeckFileNames fromNames(from);
    const DeckFileNames toNames(to);
    QList<SetCopyFile> files;
    files.append({companion, toBase + QStringLiteral(".qzd")});
    files.append({IntroPathFor(from), QFileInfo(IntroPathFor(to)).fileName()});
    for (int n = 1; n <= pairCount; ++n)
        for (const char* side : {"Q", "A"})
            for (const char* ext : SideExts)
                files.append({sidePath(fromNames, side, n, ext),
                              QFileInfo(copyTarget(DeckBaseOf(to), toNames, side, n, ext)).fileName()});
    if (students) {
        const QString fromBase = DeckBaseOf(from);
        for (const QString& id : StudentStatsIDs(from))
            files.append({fromBase + id + QStringLiteral(".qzd"), toBase + id + QStringLiteral(".qzd")});
    }
    // The deck source is copied like the rest; it takes its name last.
    files.append({from, QFileInfo(to).fileName()});
    return CopyDeckSet(to, files, progress, error);
}

namespace {

// The longest ending a backup name takes after its base: ".QZBACKUP", as long as "Q1000.JPG".
constexpr qsizetype BackupEndingBytes = 9;

} // namespace

QString BackupBaseFor(const QString& deckPath)
{
    const DeckFileNames deck(deckPath);
    const QString folder = deck.folder() + QLatin1Char('/');
    const QString base = deck.sideStem() + QStringLiteral("BAK");
    const qsizetype room = deck.nameMax() - BackupEndingBytes;
    if (DeckFileNames::nameBytes(base) <= room)
        return kit::Paths::upperFileName(DeckBaseOf(deckPath)) + QStringLiteral("BAK");
    // "~", the hash and "BAK" follow the cut name, all in capitals as the backup's side files
    // take them.
    return folder + DeckFileNames::cutToBytes(deck.sideStem(), room - 16) + QLatin1Char('~') +
           DeckFileNames::shortHash(deck.sideStem()).toUpper() + QStringLiteral("BAK");
}

QString BackupPathFor(const QString& deckPath, bool rich)
{
    return BackupBaseFor(deckPath) + (rich ? QStringLiteral(".QZU") : QStringLiteral(".QZS"));
}

QString BackupMarkerPath(const QString& deckPath)
{
    return BackupBaseFor(deckPath) + QStringLiteral(".QZBACKUP");
}

QString BackupNameTooLong(const QString& deckPath, int pairCount)
{
    const QString base = QFileInfo(BackupBaseFor(deckPath)).fileName();
    const qsizetype max = DeckFileNames(deckPath).nameMax();
    QStringList names{base + QStringLiteral(".QZBACKUP")};
    // The longest side-file name is the last pair's.
    if (pairCount > 0)
        names.append(base + QStringLiteral("Q") + QString::number(pairCount) + QStringLiteral(".JPG"));
    for (const QString& id : StudentStatsIDs(deckPath))
        names.append(base + id.toUpper() + QStringLiteral(".QZD"));
    for (const QString& name : names)
        if (DeckFileNames::nameBytes(name) > max)
            return name;
    return QString();
}

bool ForgetBackupMark(const QString& deckPath, QString* error)
{
    return removeAnyCase(DeckBaseOf(deckPath) + QStringLiteral(".QZBACKUP"), error);
}

bool BackupNameTakenByUser(const QString& deckPath)
{
    if (existsAnyCase(BackupMarkerPath(deckPath)))
        return false;
    return DeckNameTaken(BackupPathFor(deckPath, true));
}

SetCopyEnd BackupDeckFiles(const QString& deckPath, bool rich, int pairCount, QString* error,
                           const SetCopyProgress& progress)
{
    const QString bak = QFileInfo(BackupBaseFor(deckPath)).fileName();
    const QString base = DeckBaseOf(deckPath);
    const DeckFileNames names(deckPath);
    const QString target = BackupPathFor(deckPath, rich);
    QList<SetCopyFile> files;
    files.append({CompanionPathFor(deckPath), bak + QStringLiteral(".QZD")});
    files.append({IntroPathFor(deckPath), bak + QStringLiteral(".INT")});
    for (const char* ext : SideExts)
        for (int n = 1; n <= pairCount; ++n)
            for (const char* side : {"Q", "A"}) {
                const QString suffix = QLatin1String(side) + QString::number(n) + QLatin1String(ext);
                files.append({sidePath(names, side, n, ext), bak + suffix});
            }
    for (const QString& id : StudentStatsIDs(deckPath))
        files.append({base + id + QStringLiteral(".QZD"), bak + id.toUpper() + QStringLiteral(".QZD")});
    // The mark that says the set is ours takes its name before the deck does: a backup deck is
    // never there without it.
    files.append({QString(), QFileInfo(BackupMarkerPath(deckPath)).fileName(),
                  QByteArray("Backup of ") + QFileInfo(deckPath).fileName().toUtf8() + "\r\n"});
    files.append({deckPath, QFileInfo(target).fileName()});
    return CopyDeckSet(target, files, progress, error);
}

bool DeleteDeckFileSet(const QString& deckPath, bool rich, QString* error)
{
    QStringList left = DeleteStudyFiles(deckPath);
    // A deleted backup takes its mark along, else a deck of the user's made later under this
    // name would be overwritten by the next backup as if it were ours.
    QString markError;
    if (!ForgetBackupMark(deckPath, &markError))
        left.append(DeckBaseOf(deckPath) + QStringLiteral(".QZBACKUP"));
    const QString marker = kit::Paths::findExisting(BackupMarkerPath(deckPath));
    if (!marker.isEmpty()) {
        const QString backup = existingOr(BackupPathFor(deckPath, rich));
        const QStringList backupLeft = DeleteStudyFiles(backup);
        left += backupLeft;
        if (backupLeft.isEmpty() && !QFile::remove(marker))
            left.append(marker);
    }
    if (left.isEmpty())
        return true;
    fail(error, QStringLiteral("These files could not be deleted:\n") + left.join(QLatin1Char('\n')));
    return false;
}

int RemoveWriteLeftovers(const QString& deckPath, const QString& companionPath, const QString& statsPath)
{
    const DeckFileNames deck(deckPath);
    const QString& folder = deck.folder();
    QStringList named{QFileInfo(deckPath).fileName(), QFileInfo(IntroPathFor(deckPath)).fileName(),
                      QFileInfo(PairEditJournalPath(deckPath)).fileName()};
    QMap<QString, QStringList> elsewhere;  // folder -> names (read-only media, students kept locally)
    for (const QString& path : {companionPath, statsPath}) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        (info.absolutePath() == folder ? named : elsewhere[info.absolutePath()]).append(info.fileName());
    }
    // The deck's and its backup's set: source, companion, introduction, mark, side files and
    // per-student files (an ID is four letters or digits).
    static const QRegularExpression set(
        QStringLiteral("^(BAK)?(\\.(QZS|QZU|QZD|INT|QZBACKUP)|[QA][0-9]+\\.(RTF|WAV|JPG)|"
                       "[A-Z0-9]{4}\\.QZD)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The temporary file of a name too long to carry its marker holds only the name's start and a
    // hash of the whole (AtomicFile::temporaryStem).
    static const QRegularExpression cutName(
        QStringLiteral("~[0-9a-f]{%1}$").arg(kit::AtomicFile::CutHashLength));
    QSet<QString> longSideNames;  // made only when a cut temporary name is met
    bool longSideNamesMade = false;
    auto ownedHere = [&](const QString& target) {
        for (const QString& name : named)
            if (DeckFileNames::key(target) == DeckFileNames::key(name) ||
                target == kit::AtomicFile::temporaryStem(name))
                return true;
        // A copy into an edit's waiting name that a crash cut short is this deck's leftover too.
        if (deck.isTemporaryName(target))
            return true;
        if (cutName.match(target).hasMatch()) {
            // The whole name cannot be had back from the hash. Where the kept start holds the
            // whole stem, what follows it must begin one of the set's names; where the stem itself
            // was cut, only the side files' names as the program makes them are this deck's.
            const QString start = target.chopped(1 + kit::AtomicFile::CutHashLength);
            if (const std::optional<QString> rest = deck.afterStem(start); rest && !deck.stem().isEmpty()) {
                const QRegularExpressionMatch begun =
                    set.match(*rest, 0, QRegularExpression::PartialPreferCompleteMatch);
                return begun.hasMatch() || begun.hasPartialMatch();
            }
            if (!longSideNamesMade) {
                longSideNamesMade = true;
                for (const QString& side : {QStringLiteral("Q"), QStringLiteral("A")})
                    for (int n = 1; n <= MaxPlainPairs; ++n)
                        for (const QString& ext :
                             {QStringLiteral(".RTF"), QStringLiteral(".WAV"), QStringLiteral(".JPG")}) {
                            const QString name = deck.sideFileName(side, n, ext);
                            const QString stem = kit::AtomicFile::temporaryStem(name);
                            if (stem != name)
                                longSideNames.insert(stem);
                        }
            }
            return longSideNames.contains(target);
        }
        const std::optional<QString> rest = deck.afterStem(target);
        // A deck named ".qzs" has no per-student files to tell from other decks' companions.
        static const QRegularExpression student(QStringLiteral("^[A-Z0-9]{4}\\.QZD$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (rest && deck.stem().isEmpty() && student.match(*rest).hasMatch())
            return false;
        return rest && set.match(*rest).hasMatch();
    };
    int removed = kit::AtomicFile::removeLeftovers(folder, ownedHere);
    for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it) {
        const QStringList& names = it.value();
        removed += kit::AtomicFile::removeLeftovers(it.key(), [&names](const QString& target) {
            return std::any_of(names.cbegin(), names.cend(), [&target](const QString& name) {
                return DeckFileNames::key(target) == DeckFileNames::key(name) ||
                       target == kit::AtomicFile::temporaryStem(name);
            });
        });
    }
    return removed;
}

CompanionSnapshot::CompanionSnapshot(const QString& path) : m_path(path)
{
    // Only a regular file is kept: anything else is neither waited on nor written back.
    bool missing = false;
    std::optional<QByteArray> bytes =
        kit::Paths::readRegular(path, kit::FileLimits::Settings, nullptr, &missing, kit::Paths::Links::NoLinks);
    if (!bytes) {
        if (!missing)
            m_path.clear();
        return;
    }
    m_existed = true;
    m_bytes = std::move(*bytes);
    m_modified = QFileInfo(path).lastModified();
}

void CompanionSnapshot::restore() const
{
    if (m_path.isEmpty())
        return;
    if (!m_existed) {
        QFile::remove(m_path);
        return;
    }
    const bool same = kit::Paths::readRegular(m_path, kit::FileLimits::Settings, nullptr, nullptr,
                                              kit::Paths::Links::NoLinks) == m_bytes;
    if (!same && !kit::AtomicFile::write(m_path, m_bytes))
        return;
    if (kit::Paths::isRegularFile(m_path) && !kit::Paths::isSymLink(m_path) &&
        QFileInfo(m_path).lastModified() != m_modified) {
        QFile restored(m_path);
        if (restored.open(QIODevice::ReadWrite))
            restored.setFileTime(m_modified, QFileDevice::FileModificationTime);
    }
}

namespace {

/// The first question of a new deck: the two formats differ in the extension they name, in their
/// line break and in the end of the last sentence.
QString firstDummyQuestion(const QString& extension, const QString& lineBreak, const QString& end)
{
    return QStringLiteral("This is the first dummy question in the newly-created .") + extension +
           QStringLiteral(" file.  Each new file is initially created with three rudimentary Q&A pairs to comply "
                          "with internal Quizmark requirements.") +
           lineBreak +
           QStringLiteral("Simply overwrite the first three pairs with your own desired Questions and Answers and "
                          "then continue to add to the file using the Insert function") +
           end;
}

const QString DummyQuestions[2] = {QStringLiteral("Second dummy question"), QStringLiteral("Third dummy question")};
const QString DummyAnswers[3] = {QStringLiteral("First dummy answer"), QStringLiteral("Second dummy answer"),
                                 QStringLiteral("Third dummy answer")};

} // namespace

QByteArray NewPlainDeckBytes()
{
    // "^" is the plain format's line break: a blank line between the two paragraphs.
    QString text = QStringLiteral("[Quizmark]\r\nQ1=") +
                   firstDummyQuestion(QStringLiteral("QZS"), QStringLiteral("^ ^"), QStringLiteral(". ")) +
                   QStringLiteral("\r\nA1=") + DummyAnswers[0] + QStringLiteral("\r\n");
    for (int n = 2; n <= 3; ++n)
        text += QStringLiteral("Q%1=").arg(n) + DummyQuestions[n - 2] + QStringLiteral("\r\nA%1=").arg(n) +
                DummyAnswers[n - 1] + QStringLiteral("\r\n");
    return text.toUtf8();
}

bool IsNewDeckText(bool question, const QString& text)
{
    // Compared with its blanks and line breaks squeezed: a plain-text deck's "^ ^" reads back as
    // line breaks around a blank, a rich one's as two line breaks. Every other character counts.
    const QString squeezed = text.simplified();
    if (question) {
        for (const QString& extension : {QStringLiteral("QZS"), QStringLiteral("QZU")})
            for (const QString& end : {QStringLiteral("."), QString()})
                if (squeezed == firstDummyQuestion(extension, QStringLiteral(" "), end).simplified())
                    return true;
        return std::find(std::begin(DummyQuestions), std::end(DummyQuestions), squeezed) != std::end(DummyQuestions);
    }
    return std::find(std::begin(DummyAnswers), std::end(DummyAnswers), squeezed) != std::end(DummyAnswers);
}

bool WriteNewDeck(const QString& path, bool rich, QString* error)
{
    if (!rich)
        return kit::AtomicFile::write(path, NewPlainDeckBytes(), error);

    kit::RichDocument doc;
    // The deck document's three text styles: menu, question and answer font.
    const kit::RichStyleSheet kept = DeckDocument.styles;
    RefreshDeckTextStyles();
    doc.styles.textStyles = DeckDocument.styles.textStyles;
    DeckDocument.styles = kept;
    kit::RichParaStyle centered;
    centered.alignment = kit::RichParaStyle::Align::Center;
    doc.styles.paraStyles = {kit::RichParaStyle{}, centered};

    kit::RichTable* table = doc.appendTable(3, DeckColumnCount);
    table->bestWidth = 1000;
    table->borderWidth = 1;
    table->cellBorderWidth = 1;
    const QString questions[3] = {
        firstDummyQuestion(QStringLiteral("QZU"), QStringLiteral("\r\n\r\n"), QString()), DummyQuestions[0],
        DummyQuestions[1]};
    for (int row = 0; row < 3; ++row) {
        table->cell(row, colQuestion).content.appendParagraph(questions[row], 1);
        table->cell(row, colAnswer).content.appendParagraph(DummyAnswers[row], 2);
    }
    const QByteArray bytes = doc.toNative();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("there is not enough memory to compose it");
        return false;
    }
    return kit::AtomicFile::write(path, bytes, error);
}

} // namespace qm

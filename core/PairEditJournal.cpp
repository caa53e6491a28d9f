#include "core/PairEditJournal.h"

#include "core/DeckFiles.h"
#include "kit/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

const QByteArray JournalHeader = "QuizmarkPairEdit 1";

std::function<bool(const QString&, const QString&)>& renameFailure()
{
    static std::function<bool(const QString&, const QString&)> failWhen;
    return failWhen;
}

std::function<bool(PairEditStop, int)>& stopWhen()
{
    static std::function<bool(PairEditStop, int)> stop;
    return stop;
}

void stopPoint(PairEditStop where, int index = 0)
{
    if (stopWhen() && stopWhen()(where, index))
        throw PairEditStopped{};
}

QByteArray field(const QString& text)
{
    return text.isEmpty() ? QByteArray("-") : text.toUtf8().toBase64();
}

QString textOf(const QByteArray& field)
{
    return field == "-" ? QString() : QString::fromUtf8(QByteArray::fromBase64(field));
}

QString folderOf(const QString& deckPath)
{
    return QFileInfo(deckPath).absolutePath() + QLatin1Char('/');
}

QByteArray readWhole(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? file.readAll() : QByteArray();
}

QByteArray journalBytes(const PairEditChange& change)
{
    QByteArray out = JournalHeader + '\n';
    out += "deck " + QByteArray::number(change.deckBytes.size()) + ' ' +
           DeckBytesStamp(change.deckBytes).toLatin1() + '\n';
    for (const auto& [path, bytes] : change.progressFiles)
        out += "progress " + field(QFileInfo(path).absoluteFilePath()) + ' ' +
               (bytes.isEmpty() ? QByteArray("-") : bytes.toBase64()) + '\n';
    for (const PairEditStep& step : change.steps)
        out += "step " + QByteArray(step.outside ? "1 " : "0 ") + field(step.source) + ' ' + field(step.temporary) +
               ' ' + field(step.target) + '\n';
    out += "end\n";
    return out;
}

struct Journal {
    qint64 deckSize = -1;
    QString deckStamp;
    PairEditChange change;
};

bool parseJournal(const QByteArray& bytes, Journal& journal)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first() != JournalHeader)
        return false;
    bool ended = false;
    for (qsizetype i = 1; i < lines.size() && !ended; ++i) {
        const QList<QByteArray> parts = lines[i].split(' ');
        const QByteArray& kind = parts.first();
        if (kind == "deck" && parts.size() == 3) {
            journal.deckSize = parts[1].toLongLong();
            journal.deckStamp = QString::fromLatin1(parts[2]);
        } else if (kind == "progress" && parts.size() == 3) {
            journal.change.progressFiles.emplace_back(textOf(parts[1]),
                                                      parts[2] == "-" ? QByteArray() : QByteArray::fromBase64(parts[2]));
        } else if (kind == "step" && parts.size() == 5) {
            PairEditStep step;
            step.outside = parts[1] == "1";
            step.source = textOf(parts[2]);
            step.temporary = textOf(parts[3]);
            step.target = textOf(parts[4]);
            // Only plain file names lie in the deck's folder; anything else is not ours to move.
            if (step.temporary.isEmpty() || step.temporary.contains(QLatin1Char('/')) ||
                step.target.contains(QLatin1Char('/')) || (!step.outside && step.source.contains(QLatin1Char('/'))))
                return false;
            journal.change.steps.push_back(step);
        } else if (kind == "end") {
            ended = true;
        } else {
            return false;
        }
    }
    return ended && journal.deckSize >= 0;
}

/// Each file to its temporary name. A file already there (a step done before) counts as done.
bool setAside(const PairEditChange& change, QString* error)
{
    const QString folder = folderOf(change.deckPath);
    for (size_t i = 0; i < change.steps.size(); ++i) {
        const PairEditStep& step = change.steps[i];
        const QString temporary = folder + step.temporary;
        if (step.source.isEmpty())
            continue;
        bool ok = true;
        if (step.outside) {
            // A transfer file from another folder is copied; it stays where it is for a retry.
            const QByteArray bytes = readWhole(step.source, &ok);
            ok = ok && kit::AtomicFile::write(temporary, bytes, nullptr, kit::AtomicFile::FolderSync::Later);
        } else {
            const QString source = folder + step.source;
            ok = (QFileInfo::exists(temporary) && !QFileInfo::exists(source)) || RenamePairFile(source, temporary);
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("the file ") + (step.outside ? step.source : folder + step.source) +
                         QStringLiteral(" could not be renamed");
            return false;
        }
        stopPoint(PairEditStop::SetAside, int(i));
    }
    return true;
}

/// Each file from its temporary name to its new one, then the ones that go are removed (a rename
/// that fails leaves them there to be put back). A step whose temporary file is gone was done
/// before.
bool giveNewNames(const PairEditChange& change, QString* error)
{
    const QString folder = folderOf(change.deckPath);
    for (const bool removals : {false, true}) {
        for (size_t i = 0; i < change.steps.size(); ++i) {
            const PairEditStep& step = change.steps[i];
            const QString temporary = folder + step.temporary;
            if (step.target.isEmpty() != removals || !QFileInfo::exists(temporary))
                continue;
            const bool ok = removals ? QFile::remove(temporary) : RenamePairFile(temporary, folder + step.target);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("the file ") + (step.source.isEmpty() ? step.temporary : step.source) +
                             QStringLiteral(" could not be renamed to ") + folder + step.target;
                return false;
            }
            stopPoint(PairEditStop::Renamed, int(i));
        }
    }
    return true;
}

/// Each file still under its temporary name back to where it came from; a copied-in file goes.
bool putBack(const PairEditChange& change)
{
    const QString folder = folderOf(change.deckPath);
    bool ok = true;
    for (auto it = change.steps.rbegin(); it != change.steps.rend(); ++it) {
        const QString temporary = folder + it->temporary;
        if (!QFileInfo::exists(temporary))
            continue;
        if (it->outside || it->source.isEmpty())
            ok = QFile::remove(temporary) && ok;
        else
            ok = RenamePairFile(temporary, folder + it->source) && ok;
    }
    return ok;
}

bool writeProgressFiles(const PairEditChange& change, QString* error,
                        kit::AtomicFile::FolderSync folderSync = kit::AtomicFile::FolderSync::Now)
{
    for (const auto& [path, bytes] : change.progressFiles) {
        QString why;
        if (!kit::AtomicFile::write(path, bytes, &why, folderSync)) {
            if (error)
                *error = QStringLiteral("the file ") + path + QStringLiteral(" could not be written (") + why +
                         QLatin1Char(')');
            return false;
        }
    }
    return true;
}

} // namespace

QString PairEditJournalPath(const QString& deckPath)
{
    return deckPath + QStringLiteral(".journal");
}

bool RenamePairFile(const QString& from, const QString& to)
{
    if (renameFailure() && renameFailure()(from, to))
        return false;
    return QFile::rename(from, to);
}

void SetPairFileRenameFailureForTests(std::function<bool(const QString&, const QString&)> failWhen)
{
    renameFailure() = std::move(failWhen);
}

void SetPairEditStopForTests(std::function<bool(PairEditStop, int)> stop)
{
    stopWhen() = std::move(stop);
}

bool ApplyPairEdit(const PairEditChange& change, bool* deckWritten, QString* error)
{
    // What reaches the disk in which order. Each file's data is synced before it is renamed into
    // place, so a name never stands for half-written data. The folder is synced once, when the
    // edit is done: its entries (journal, set-aside names, deck, progress file, new names, the
    // journal's removal) reach the disk in the order they were made, which the set-aside renames
    // before the deck's write rely on as well. A progress file in another folder (a student's own
    // statistics) is no entry of the deck's folder: the deck's folder is synced before it is
    // written, so the progress never runs ahead of the deck it belongs to.
    using kit::AtomicFile;
    const QString folder = folderOf(change.deckPath);
    bool progressElsewhere = false;
    for (const auto& file : change.progressFiles)
        progressElsewhere = progressElsewhere || folderOf(file.first) != folder;
    *deckWritten = false;
    const QString journal = PairEditJournalPath(change.deckPath);
    QString why;
    if (!AtomicFile::write(journal, journalBytes(change), &why, AtomicFile::FolderSync::Later)) {
        if (error)
            *error = QStringLiteral("the file ") + journal + QStringLiteral(" could not be written (") + why +
                     QLatin1Char(')');
        return false;
    }
    stopPoint(PairEditStop::JournalWritten);

    const auto backOut = [&] {
        if (putBack(change))
            QFile::remove(journal);
    };
    if (!setAside(change, error)) {
        backOut();
        return false;
    }
    if (!AtomicFile::write(change.deckPath, change.deckBytes, &why,
                           progressElsewhere ? AtomicFile::FolderSync::Now : AtomicFile::FolderSync::Later)) {
        if (error)
            *error = QStringLiteral("the file ") + change.deckPath + QStringLiteral(" could not be written (") + why +
                     QLatin1Char(')');
        backOut();
        return false;
    }
    *deckWritten = true;
    stopPoint(PairEditStop::DeckWritten);
    if (!writeProgressFiles(change, error, AtomicFile::FolderSync::Later))
        return false;
    stopPoint(PairEditStop::ProgressWritten);
    if (!giveNewNames(change, error))
        return false;
    stopPoint(PairEditStop::BeforeJournalRemoved);
    QFile::remove(journal);
    AtomicFile::syncFolder(change.deckPath);
    for (const auto& file : change.progressFiles)
        if (folderOf(file.first) != folder)
            AtomicFile::syncFolder(file.first);
    return true;
}

bool RevertPairEdit(const PairEditChange& change, const PairEditChange& old, QString* error)
{
    // The reverse change: every file from its new name (or from its temporary name, where it has
    // not taken the new one yet) back to its old name; copied-in files go.
    PairEditChange back = old;
    back.steps.clear();
    for (const PairEditStep& step : change.steps) {
        PairEditStep reverse;
        reverse.source = step.target;
        reverse.temporary = step.temporary;
        reverse.target = step.outside ? QString() : step.source;
        back.steps.push_back(reverse);
    }
    bool deckWritten = false;
    return ApplyPairEdit(back, &deckWritten, error);
}

PairEditRecovery RecoverPairEdit(const QString& deckPath)
{
    const QString journalPath = PairEditJournalPath(deckPath);
    if (!QFileInfo::exists(journalPath))
        return PairEditRecovery::NoJournal;
    Journal journal;
    if (!parseJournal(readWhole(journalPath), journal))
        return PairEditRecovery::Unfinished;
    journal.change.deckPath = deckPath;

    // The deck on disk tells how far the edit came: its new bytes are the point of no return.
    bool read = false;
    const QByteArray deck = readWhole(deckPath, &read);
    const bool written = read && deck.size() == journal.deckSize && DeckBytesStamp(deck) == journal.deckStamp;
    bool done = false;
    if (written)
        done = giveNewNames(journal.change, nullptr) && writeProgressFiles(journal.change, nullptr);
    else
        done = putBack(journal.change);
    if (!done)
        return PairEditRecovery::Unfinished;
    // A write cut short leaves the atomic writer's temporary file (the name and six characters).
    QStringList files{deckPath, journalPath};
    for (const auto& [path, bytes] : journal.change.progressFiles)
        files.append(path);
    for (const QString& path : files) {
        const QFileInfo info(path);
        QDir dir = info.absoluteDir();
        for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }
    QFile::remove(journalPath);
    return written ? PairEditRecovery::Finished : PairEditRecovery::RolledBack;
}

} // namespace qm

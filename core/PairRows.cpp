#include "core/PairRows.h"

#include "core/CompiledArchive.h"
#include "core/CompanionMerge.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckWriteGate.h"
#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PlainSource.h"
#include "kit/base/Dialogs.h"
#include "kit/base/FileEntry.h"
#include "kit/base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <array>

namespace qm {

namespace {

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString sideFile(const QString& deckPath, int n, const SideFileKind& kind)
{
    return SideFilePath(deckPath, QLatin1String(kind.side), n, QLatin1String(kind.ext));
}

/// The fourteen progress arrays that move with their pairs, and the pass state: it is written
/// into the progress lines, so a pair asked in this pass must stay asked under its new number.
/// (The categories are taken from the rows again once the edit is saved.)
std::array<PairArray*, 15> movedArrays()
{
    return {&PairLastDate,       &PairCorrectToday, &PairCorrectTotal,  &PairLeitnerBox, &PairIncorrectToday,
            &PairIncorrectTotal, &PairLearnedDays,  &PairHistoryStatus, &PairFlags,      &PairLastTime,
            &PairEditDate,       &PairEditTime,     &PairID,            &PairSpare,      &PairPassState};
}

/// Makes sure every moved array has an entry n (an array shorter than the table would be read
/// past its end after an insertion).
void ensureEntry(int n)
{
    const auto size = static_cast<size_t>(n + 1);
    for (PairArray* array : movedArrays())
        if (array->size() < size)
            array->resize(size, 0);
}

void copyEntry(int from, int to)
{
    for (PairArray* array : movedArrays())
        (*array)[static_cast<size_t>(to)] = (*array)[static_cast<size_t>(from)];
}

int tableRows()
{
    return DeckTable ? DeckTable->rows : 0;
}

} // namespace

// ---------------------------------------------------------------- the rename plan

SideFileRenumbering::SideFileRenumbering(const QString& deckPath)
    : m_deck(deckPath)
    , m_folder(m_deck.folder())
{
    m_names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    m_exact = QSet<QString>(m_names.begin(), m_names.end());
    for (const QString& name : m_names)
        m_byKey.insert(DeckFileNames::key(name), name);
}

SideFileRenumbering::~SideFileRenumbering() = default;

void SideFileRenumbering::setRenameFailureForTests(std::function<bool(const QString&, const QString&)> failWhen)
{
    SetPairFileRenameFailureForTests(std::move(failWhen));
}

SideFileRenumbering::Step SideFileRenumbering::makeStep(const QString& from, const QString& to)
{
    Step step;
    step.from = from;
    step.to = to;
    return step;
}

QString SideFileRenumbering::existing(const QString& path) const
{
    // Decks copied from Windows may hold side files in any case: the exact name first, then the
    // same name without regard to case.
    const QString name = fileNameOf(path);
    if (m_exact.contains(name))
        return m_folder + QLatin1Char('/') + name;
    const QString other = m_byKey.value(DeckFileNames::key(name));
    return other.isEmpty() ? QString() : m_folder + QLatin1Char('/') + other;
}

bool SideFileRenumbering::mayHaveSideFiles(const QString& deckPath, int n)
{
    // An edit in a deck of thousands of pairs walks every later pair, most without any file: the
    // folder's names are read for their numbers once instead of six look-ups per pair.
    if (m_numberedDeck != deckPath) {
        m_numberedDeck = deckPath;
        m_numbered.clear();
        const DeckFileNames deck(deckPath);
        for (const QString& name : m_names) {
            const auto side = deck.sideFile(name);
            const int number = side ? side->number.toInt() : 0;
            if (number > 0)
                m_numbered.insert(number);
        }
    }
    return m_numbered.contains(n);
}

void SideFileRenumbering::movePair(const QString& deckPath, int from, int to)
{
    if (!mayHaveSideFiles(deckPath, from))
        return;
    for (const SideFileKind& kind : SideFileKinds) {
        const QString source = existing(sideFile(deckPath, from, kind));
        if (!source.isEmpty())
            m_steps.push_back(makeStep(source, m_folder + QLatin1Char('/') + fileNameOf(sideFile(deckPath, to, kind))));
    }
}

void SideFileRenumbering::deletePair(const QString& deckPath, int n)
{
    if (!mayHaveSideFiles(deckPath, n))
        return;
    for (const SideFileKind& kind : SideFileKinds) {
        const QString source = existing(sideFile(deckPath, n, kind));
        if (!source.isEmpty())
            m_steps.push_back(makeStep(source, QString()));
    }
}

void SideFileRenumbering::bringIn(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        return;
    Step step = makeStep(source, m_folder + QLatin1Char('/') + fileNameOf(target));
    step.outside = true;
    m_steps.push_back(step);
}

QString SideFileRenumbering::temporaryName()
{
    for (;;) {
        const QString name = m_deck.temporaryName(QCoreApplication::applicationPid(), ++m_counter);
        if (!m_byKey.contains(DeckFileNames::key(name)) && !QFileInfo::exists(m_folder + QLatin1Char('/') + name))
            return name;
    }
}

bool SideFileRenumbering::check(QString* error) const
{
    // A target is free when no file holds its name (in any case), or when the file that holds it
    // moves away or goes in this same plan. Anything else is a stale file from outside the deck's
    // numbering: renaming onto it would give a pair a file that was never its own.
    QSet<QString> leaving;
    for (const Step& step : m_steps)
        if (!step.outside)
            leaving.insert(DeckFileNames::key(fileNameOf(step.from)));
    const QHash<QString, QString>& taken = m_byKey;
    QSet<QString> targets;
    for (const Step& step : m_steps) {
        if (step.to.isEmpty())
            continue;
        const QString key = DeckFileNames::key(fileNameOf(step.to));
        if ((taken.contains(key) && !leaving.contains(key)) || targets.contains(key)) {
            if (error)
                *error = QStringLiteral("the file ") +
                         (taken.contains(key) ? m_folder + QLatin1Char('/') + taken.value(key) : step.to) +
                         QStringLiteral(" is in the way: it does not belong to the pair that takes its name.  "
                                        "Move it out of the deck's folder and try again");
            return false;
        }
        targets.insert(key);
    }
    return true;
}

std::vector<PairEditStep> SideFileRenumbering::steps()
{
    std::vector<PairEditStep> list;
    list.reserve(m_steps.size());
    for (const Step& step : m_steps) {
        PairEditStep out;
        out.outside = step.outside;
        out.source = step.outside ? step.from : fileNameOf(step.from);
        out.temporary = temporaryName();
        out.target = step.to.isEmpty() ? QString() : fileNameOf(step.to);
        list.push_back(out);
    }
    return list;
}

QStringList SideFileRenumbering::describe() const
{
    QStringList lines;
    for (const Step& step : m_steps)
        lines.append(fileNameOf(step.from) + QStringLiteral(" -> ") +
                     (step.to.isEmpty() ? QStringLiteral("deleted") : fileNameOf(step.to)));
    return lines;
}

// ---------------------------------------------------------------- row routines

void InsertTablePair(int row, SideFileRenumbering& files)
{
    if (!DeckTable)
        return;
    const int pairs = tableRows();
    row = std::clamp(row, 0, pairs);
    DeckTable->insertRows(row, 1);

    // From the last pair down, so that no name is taken before its pair has moved on.
    ensureEntry(pairs + 1);
    for (int n = pairs; n >= row + 1; --n) {
        copyEntry(n, n + 1);
        files.movePair(DeckPath, n, n + 1);
    }

    const auto k = static_cast<size_t>(row + 1);
    if (MovePair && CopySourcePair >= 1 && CopySourcePair <= pairs + 1) {
        copyEntry(CopySourcePair, row + 1);
    } else {
        const int now = TimeOfDayNumber();
        PairLastDate[k] = Today;
        PairCorrectToday[k] = 0;
        PairCorrectTotal[k] = 0;
        PairLeitnerBox[k] = 1;
        PairIncorrectToday[k] = 0;
        PairIncorrectTotal[k] = 0;
        PairLearnedDays[k] = 0;
        PairHistoryStatus[k] = 0;
        PairFlags[k] = 0;
        PairLastTime[k] = now;
        PairEditDate[k] = Today;
        PairEditTime[k] = now;
        PairID[k] = RandomString(8, 1).toInt();
        PairSpare[k] = 0;
        PairPassState[k] = psNotAsked;
    }
    DeckModified = true;
}

void DeleteTablePair(int pair, SideFileRenumbering& files)
{
    const int pairs = tableRows();
    if (pair < 1 || pair > pairs)
        return;
    files.deletePair(DeckPath, pair);
    DeckTable->removeRows(pair - 1, 1);
    ensureEntry(pairs);
    for (int n = pair; n <= pairs - 1; ++n) {
        copyEntry(n + 1, n);
        files.movePair(DeckPath, n + 1, n);
    }
    DeckModified = true;
}

void CopyTablePair(SideFileRenumbering& files)
{
    InsertTablePair(CopyTargetPair - 1, files);
    const int rows = tableRows();
    const int from = CopySourcePair - 1;
    const int to = CopyTargetPair - 1;
    if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
        return;
    // One document: the cells share its style sheet, so a whole copy keeps every style.
    for (int c = 0; c < DeckTable->columns; ++c)
        DeckTable->cell(to, c).content = DeckTable->cell(from, c).content;
}

void MoveTablePair(int from, int to, SideFileRenumbering& files)
{
    const int rows = tableRows();
    if (from < 1 || from > rows || to < 1 || to > rows || from == to)
        return;
    // The row walks to its place one neighbour at a time: no row is created or destroyed.
    const int step = from < to ? 1 : -1;
    for (int r = from - 1; r != to - 1; r += step)
        for (int c = 0; c < DeckTable->columns; ++c)
            std::swap(DeckTable->cell(r, c), DeckTable->cell(r + step, c));
    ensureEntry(rows);
    for (PairArray* array : movedArrays()) {
        auto first = array->begin() + std::min(from, to);
        auto last = array->begin() + std::max(from, to) + 1;
        if (from < to)
            std::rotate(first, first + 1, last);
        else
            std::rotate(first, last - 1, last);
    }
    // The moved pair's files go straight to its new number, the others one number over.
    files.movePair(DeckPath, from, to);
    for (int n = std::min(from, to); n <= std::max(from, to); ++n)
        if (n != from)
            files.movePair(DeckPath, n, n - step);
    DeckModified = true;
}

void StoreTempPairFiles(SideFileRenumbering& files)
{
    CopyTablePair(files);
    for (const SideFileKind& kind : SideFileKinds)
        files.bringIn(TransferFilePath(kind), sideFile(DeckPath, CopyTargetPair, kind));
    DeckModified = true;
}

// ---------------------------------------------------------------- transfer files

QString TransferFolder()
{
    // One folder per running copy below the work folder: two copies never take each other's files.
    const QString folder =
        WorkFolderRoot() + QStringLiteral("/PairTransfer") + QString::number(QCoreApplication::applicationPid());
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString TransferFilePath(const SideFileKind& kind)
{
    return TransferFolder() + QStringLiteral("/TEMP") + QLatin1String(kind.side) + QLatin1String(kind.ext);
}

bool StoreTransferFiles(int pairNo, QString* error)
{
    for (const SideFileKind& kind : SideFileKinds) {
        const QString transfer = TransferFilePath(kind);
        QFile::remove(transfer);
        const QString source = FindSideFile(sideFile(DeckPath, pairNo, kind));
        if (source.isEmpty())
            continue;
        // Never through a link or from a pipe: the copy becomes a side file of another pair.
        if (!CopyFileReplacing(source, transfer, error))
            return false;
    }
    return true;
}

void ClearTransferFiles()
{
    QDir(TransferFolder()).removeRecursively();
}

// ---------------------------------------------------------------- deleting a deck's files

QStringList StudyFilesOf(const QString& path)
{
    const DeckFileNames deck(path);
    const QString& folder = deck.folder();
    const QString& stem = deck.stem();

    // Only this deck's numbered side files: the pair number is digits and nothing else, so a deck
    // SPANISH leaves SPANISHQUIZ's and SPANISHAB's files alone.
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (deck.isSideFile(name))
            files.append(dir.filePath(name));

    const QString base = folder + QLatin1Char('/') + stem;
    QStringList own{path, CompanionPathFor(path)};
    for (const char* ext : {".~ZS", ".~ZD", ".INT"})
        own.append(base + QLatin1String(ext));
    for (const QString& file : own) {
        const QString found = kit::Paths::findExisting(file);
        if (!found.isEmpty() && QFileInfo(found).isFile() && !files.contains(found))
            files.append(found);
    }
    return files;
}

QStringList DeleteStudyFiles(const QString& path)
{
    // What is left is looked for by the exact names that were deleted: a look without regard to
    // case would find another deck's file of a name that differs only in case (a.qzs, A.qzs) and
    // report it as not deleted.
    QStringList left;
    for (const QString& file : StudyFilesOf(path))
        if (!QFile::remove(file) && kit::EntryAt(file) != kit::EntryKind::Absent)
            left.append(file);
    return left;
}

// ---------------------------------------------------------------- copy and move

PairCopyPlan PlanPairCopy(bool move, CopyDialogAnswer answer, int location, int s, int pairCount)
{
    PairCopyPlan plan;
    // A move is a copy followed by the removal of the source: when the removal would be refused,
    // the copy must not be made either, or two pairs would carry one identifier.
    if (move && pairCount + 1 <= 3) {
        plan.kind = PairCopyPlan::TooFewPairs;
        return plan;
    }
    if (answer == CopyDialogAnswer::NextPosition && move && s == pairCount) {
        plan.kind = PairCopyPlan::AlreadyAtEnd;
        return plan;
    }
    if (answer == CopyDialogAnswer::Other && location == pairCount + 1 && !move) {
        plan.kind = PairCopyPlan::UseEndButton;
        return plan;
    }
    int t = location;
    if (answer == CopyDialogAnswer::Other && t >= 1 && t <= pairCount) {
        if (t <= s)
            ++s;  // the copy goes in before the source
        else if (move)
            ++t;  // the source will be removed from before the target
        plan = {PairCopyPlan::Copy, s, t, t - 1};
    } else if (answer == CopyDialogAnswer::NextPosition) {
        plan = move ? PairCopyPlan{PairCopyPlan::Copy, s, s + 2, s + 1} : PairCopyPlan{PairCopyPlan::Copy, s, s + 1, s};
    } else if (answer == CopyDialogAnswer::End) {
        plan = {PairCopyPlan::Copy, s, pairCount + 1, pairCount};
    }
    return plan;
}

// ---------------------------------------------------------------- the structural step

namespace {

struct ArraySnapshot {
    std::array<PairArray, 15> arrays;
    int pairCount = 0;
    bool deckModified = false;

    static ArraySnapshot take()
    {
        ArraySnapshot s;
        const auto arrays = movedArrays();
        for (size_t i = 0; i < arrays.size(); ++i)
            s.arrays[i] = *arrays[i];
        s.pairCount = PairCount;
        s.deckModified = DeckModified;
        return s;
    }
    void restore() const
    {
        const auto targets = movedArrays();
        for (size_t i = 0; i < targets.size(); ++i)
            *targets[i] = arrays[i];
        PairCount = pairCount;
        DeckModified = deckModified;
    }
};

/// The deck's save, composed for a journaled change: false after a message when the source
/// cannot be written.
bool composeChange(PairEditChange& change, DeckSaveBytes& save)
{
    kit::IniFile companion = NewCompanionFile(false);
    if (RichTextSource)
        DeckDocument.deleteUnusedStyles();
    if (!ComposeDeckSave(RichTextSource, companion, save) || !save.writeSource) {
        if (!save.companionRefusal.isEmpty())
            ReportCompanionRefusal(save.companionRefusal);
        return false;
    }
    change.deckPath = DeckPath;
    change.deckBytes = save.source;
    change.progressFiles = save.progressFiles;
    return true;
}

/// Once the edit is on disk: the state a load of the files just written would give, beside the
/// rows and the entries the row routines moved, so that the deck is not read and parsed again.
void takeLoadedState(const DeckSaveBytes& save)
{
    RefitPairArrays(PairCount);
    const kit::RichTable& table = *DeckTable;
    for (int m = 1; m <= PairCount; ++m) {
        const QString category = table.cell(m - 1, colQCategory).content.plainText();
        PairCategories[static_cast<size_t>(m)] = category.isEmpty() ? QStringLiteral("0") : category.left(20);
    }
    const int lines = std::min<int>(PairCount, static_cast<int>(save.progressLines.size()));
    for (int n = 1; n <= lines; ++n)
        PairStatsLines[static_cast<size_t>(n - 1)] = save.progressLines[n - 1];
    // The save wrote today as the last day used, in whichever file the load reads it from.
    LastDayUsed = Today < 19960801 ? 19960801 : Today;
    // A Windows-1252 source that no longer holds a character outside ASCII reads as UTF-8 now.
    if (!RichTextSource && save.writeSource && DeckSourceEncoding == kit::TextEncoding::Windows1252)
        DeckSourceEncoding = DecodeSourceBytes(save.source, 0).encoding;
    RebuildCategoryList = true;
    TableViewReload = true;
}

void reportRenumberFailure(const QString& reason)
{
    kit::Dialogs::message(QStringLiteral("Side Files Not Renumbered"),
                          QStringLiteral("The pictures, sounds and text files of the pairs could not be renumbered: ") +
                              reason + QStringLiteral(".  The pairs and their files were left as they were."),
                          kit::MsgIcon::Error);
}

} // namespace

void ShowPairLimitMessage(QWidget* parent)
{
    kit::Dialogs::message(QStringLiteral("File Size Limit"),
                          QStringLiteral("For performance considerations, Quizmark limits the file size "
                                         "to 5000 Question/Answer pairs.  This file has reached that limit "
                                         "and no more pairs can be added. "),
                          kit::MsgIcon::Warning, kit::MsgButtons::Ok, parent);
}

PairEditResult RunPairEdit(PairEdit edit, int pairNo, const PairEditHooks& hooks)
{
    if (!DeckTable || FileKind != fkSource || ReadOnlyDeck == 1)
        return PairEditResult::Refused;
    const int pairs = DeckTable->rows;
    if ((edit == PairEdit::Insert || edit == PairEdit::Copy) && pairs >= MaxPlainPairs) {
        ShowPairLimitMessage();
        return PairEditResult::Refused;
    }
    // A move takes a pair out and puts it back: it is refused where a copy and a delete would be.
    if ((edit == PairEdit::Delete && pairs <= 3) || (edit == PairEdit::Move && pairs <= 2)) {
        kit::Dialogs::message(QStringLiteral("Warning"),
                              QStringLiteral("Pairs cannot be deleted if less than three pairs will remain."),
                              kit::MsgIcon::Warning);
        return PairEditResult::Refused;
    }
    if (edit == PairEdit::Delete && (pairNo < 1 || pairNo > pairs))
        return PairEditResult::Refused;
    if ((edit == PairEdit::Copy || edit == PairEdit::Move) &&
        (CopySourcePair < 1 || CopySourcePair > pairs + 1 || CopyTargetPair < 1 || CopyTargetPair > pairs + 1 ||
         (edit == PairEdit::Move && CopySourcePair == CopyTargetPair)))
        return PairEditResult::Refused;

    // Through the gate: a twin's side files are this deck's too; one edit of a deck at a time,
    // across copies of the program and computers sharing the folder; none while an earlier one is
    // unresolved, or its files would be stranded; and none over another copy's newer deck, whose
    // pictures and sounds would be renamed for pairs it no longer has. The gate holds the edit
    // lock until the edit is done.
    DeckWriteGate lock(DeckWriteKind::PairEdit, DeckPath);
    if (const DeckWriteResult entered = lock.enter(); !entered.allowed()) {
        ShowDeckWriteRefusal(entered);
        return PairEditResult::Refused;
    }

    const ArraySnapshot before = ArraySnapshot::take();
    SideFileRenumbering files(DeckPath);
    kit::RichTable removedRow(1, DeckTable->columns);
    int changedRow = -1;
    // A move in the numbering of the copy's insertion: the source's number before it, and the
    // number the pair has once the source is gone.
    const int moveFrom = CopyTargetPair <= CopySourcePair ? CopySourcePair - 1 : CopySourcePair;
    const int moveTo = CopySourcePair < CopyTargetPair ? CopyTargetPair - 1 : CopyTargetPair;
    switch (edit) {
    case PairEdit::Insert:
        changedRow = std::clamp(pairNo, 0, pairs);
        InsertTablePair(changedRow, files);
        if (hooks.fillInserted)
            hooks.fillInserted(changedRow);
        break;
    case PairEdit::Delete:
        changedRow = pairNo - 1;
        for (int c = 0; c < DeckTable->columns; ++c)
            removedRow.cell(0, c) = DeckTable->cell(changedRow, c);
        DeleteTablePair(pairNo, files);
        break;
    case PairEdit::Copy:
        changedRow = CopyTargetPair - 1;
        StoreTempPairFiles(files);
        break;
    case PairEdit::Move:
        if (moveTo < 1 || moveTo > pairs)
            return PairEditResult::Refused;
        MoveTablePair(moveFrom, moveTo, files);
        break;
    }
    const auto undoRows = [&] {
        if (edit == PairEdit::Move) {
            // The rows walk back; the snapshot below restores the entries.
            const int step = moveFrom < moveTo ? 1 : -1;
            for (int r = moveTo - 1; r != moveFrom - 1; r -= step)
                for (int c = 0; c < DeckTable->columns; ++c)
                    std::swap(DeckTable->cell(r, c), DeckTable->cell(r - step, c));
        } else if (edit == PairEdit::Delete) {
            DeckTable->insertRows(changedRow, 1);
            for (int c = 0; c < DeckTable->columns; ++c)
                DeckTable->cell(changedRow, c) = removedRow.cell(0, c);
        } else {
            DeckTable->removeRows(changedRow, 1);
        }
        before.restore();
        // The count follows the rows, whether or not the caller counted the new pair already.
        PairCount = DeckTable->rows;
    };

    QString reason;
    if (!files.check(&reason)) {
        undoRows();
        lock.release();
        reportRenumberFailure(reason);
        return PairEditResult::Failed;
    }
    PairCount = DeckTable->rows;
    DeckModified = true;

    try {
        PairEditChange change;
        DeckSaveBytes save;
        if (!composeChange(change, save)) {
            // The compose said why; nothing on disk changed.
            undoRows();
            return PairEditResult::Failed;
        }
        change.steps = files.steps();
        bool deckWritten = false;
        if (!ApplyPairEdit(change, &deckWritten, &reason)) {
            const bool renaming = reason.contains(QStringLiteral(" could not be renamed"));
            undoRows();
            bool putBack = true;
            QString why;
            if (deckWritten) {
                // Past the deck's write the old deck, progress and names are written back, under
                // a journal of their own.
                DeckModified = true;
                PairEditChange old;
                DeckSaveBytes oldSave;
                putBack = composeChange(old, oldSave) && RevertPairEdit(change, old, &why);
                if (putBack)
                    NoteDeckSourceWritten(RichTextSource, oldSave);
            }
            lock.release();
            if (!putBack)
                kit::Dialogs::message(
                    QStringLiteral("Edit Not Undone"),
                    QStringLiteral("The pairs of ") + QDir::toNativeSeparators(DeckPath) +
                        QStringLiteral(" could not be saved after the edit (") + reason +
                        QStringLiteral("), and the previous version could not be put back either") +
                        (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')) +
                        QStringLiteral(".  The files on disk may hold the edit in part.  Open the deck again before "
                                       "editing it further: the open finishes or undoes what the note of the edit "
                                       "beside the deck says."),
                    kit::MsgIcon::Error);
            else if (renaming)
                reportRenumberFailure(reason);
            else
                kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                                      reason.left(1).toUpper() + reason.mid(1) +
                                          QStringLiteral(". The previous version of the file was kept."),
                                      kit::MsgIcon::Error);
            return PairEditResult::Failed;
        }
        NoteDeckSourceWritten(RichTextSource, save);
        for (const auto& [path, bytes] : save.progressFiles)
            NoteCompanionWritten(path, bytes);
        NoteCompanionSaved(save.progressLines);
        takeLoadedState(save);
    } catch (const PairEditStopped&) {
        // A test stopped the edit where a kill could have: the files stay as they are.
        return PairEditResult::Failed;
    }
    lock.release();

    if (hooks.quietClose && !hooks.quietClose())
        return PairEditResult::Failed;
    if (hooks.quietReopen && !hooks.quietReopen())
        return PairEditResult::Failed;
    return PairEditResult::Done;
}

} // namespace qm

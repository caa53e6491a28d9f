#include "core/DeckWriteGate.h"

#include "core/AppHooks.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PairEditJournal.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/FileLimits.h"
#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"
#include "kit/base/LockFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <set>
#include <vector>

namespace qm {

namespace {

std::set<int>& unsavedPairs()
{
    static std::set<int> pairs;
    return pairs;
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QStringList& sideFilesChanged()
{
    static QStringList paths;
    return paths;
}

/// A refused save says "not saved": the side files written at once are the exception it names.
QString withSideFilesChanged(DeckWriteKind kind, const QString& text)
{
    if ((kind != DeckWriteKind::Save && kind != DeckWriteKind::PairEdit) || sideFilesChanged().isEmpty())
        return text;
    QStringList shown;
    for (const QString& path : sideFilesChanged())
        shown.append(shownPath(path));
    return text + QStringLiteral("  Pictures pasted or deleted in the editor since the last save were written at "
                                 "once and are as you left them: ") +
           shown.join(QStringLiteral(", ")) + QLatin1Char('.');
}

/// The file this deck's unsaved pairs went to since they were last written: one per run of
/// unsaved edits, so that a later refusal adds to it and an earlier session's is never replaced.
QString& keptPairsFile()
{
    static QString path;
    return path;
}

/// What a refusal leaves undone, as the last sentence of its message.
QString nothingDone(DeckWriteKind kind)
{
    switch (kind) {
    case DeckWriteKind::Save:
        return QStringLiteral("Nothing was saved.");
    case DeckWriteKind::PairEdit:
        return QStringLiteral("No pair was inserted, deleted, copied or moved.");
    case DeckWriteKind::SideFile:
        return QStringLiteral("No picture or sound file was written or deleted.");
    case DeckWriteKind::Backup:
        return QStringLiteral("No backup was made.");
    case DeckWriteKind::SaveAs:
        return QStringLiteral("Nothing was copied.");
    case DeckWriteKind::Delete:
        return QStringLiteral("Nothing was deleted.");
    }
    return {};
}

/// The command's name in a twin's message.
QString twinRefused(DeckWriteKind kind)
{
    switch (kind) {
    case DeckWriteKind::PairEdit:
        return QStringLiteral("Inserting, deleting, copying or moving pairs");
    case DeckWriteKind::SideFile:
        return QStringLiteral("Pasting or deleting a pair's picture");
    case DeckWriteKind::Backup:
        return QStringLiteral("The backup");
    case DeckWriteKind::SaveAs:
        return QStringLiteral("Save As");
    case DeckWriteKind::Delete:
        return QStringLiteral("Deleting the deck");
    case DeckWriteKind::Save:
        break;
    }
    return {};
}

/// The writes that touch the numbered side files a twin shares. The companion a twin may share is
/// the companion writer's to guard.
bool touchesSideFiles(DeckWriteKind kind)
{
    return kind != DeckWriteKind::Save;
}

DeckWriteResult refused(DeckWriteRefusal why, const QString& caption, const QString& text)
{
    return DeckWriteResult{why, caption, text};
}

std::function<void(DeckWriteKind, const QString&)>& gateObserver()
{
    static std::function<void(DeckWriteKind, const QString&)> observer;
    return observer;
}

/// How many gates of this copy hold a deck's lock now, and the messages waiting for them to go.
int& gatesHolding()
{
    static int count = 0;
    return count;
}

struct HeldMessage {
    QString caption;
    QString text;
    kit::MsgIcon icon;
};

std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

void showHeldMessages()
{
    // Taken out first: a message shown may lead to another write, and its gate to messages of its own.
    std::vector<HeldMessage> messages;
    messages.swap(heldMessages());
    for (const HeldMessage& m : messages)
        kit::Dialogs::message(m.caption, m.text, m.icon);
}

} // namespace

bool DeckWriteResult::refusedByAnotherCopy() const
{
    switch (refusal) {
    case DeckWriteRefusal::LockHeld:
    case DeckWriteRefusal::LockUnproven:
    case DeckWriteRefusal::JournalPending:
    case DeckWriteRefusal::Changed:
    case DeckWriteRefusal::Twin:
        return true;
    case DeckWriteRefusal::None:
    case DeckWriteRefusal::Unreadable:
    case DeckWriteRefusal::WriteFailed:
        break;
    }
    return false;
}

DeckWriteGate::DeckWriteGate(DeckWriteKind kind, const QString& deckPath)
    : m_kind(kind)
    , m_deckPath(!deckPath.isEmpty()           ? deckPath
                 : LoadedDeckDisk.known()       ? LoadedDeckDisk.path
                                                : DeckPath)
{
}

DeckWriteGate::~DeckWriteGate()
{
    release();
}

void DeckWriteGate::release()
{
    if (m_lock)
        m_lock->release();
    m_lock.reset();
    if (m_holding) {
        m_holding = false;
        if (--gatesHolding() == 0)
            showHeldMessages();
    }
}

void SayAfterGate(const QString& caption, const QString& text, kit::MsgIcon icon)
{
    if (gatesHolding() > 0)
        heldMessages().push_back(HeldMessage{caption, text, icon});
    else
        kit::Dialogs::message(caption, text, icon);
}

DeckWriteResult DeckWriteGate::enter()
{
    if (gateObserver())
        gateObserver()(m_kind, m_deckPath);
    const QString deck = shownPath(m_deckPath);

    // A twin's side files are this deck's too: another deck's pairs would get these pictures.
    if (touchesSideFiles(m_kind)) {
        if (const QStringList twins = DeckTwins(m_deckPath); !twins.isEmpty())
            return refused(DeckWriteRefusal::Twin, DeckTwinCaption(),
                           DeckTwinText(m_deckPath, twins, twinRefused(m_kind)));
    }

    // One writer of a deck's files at a time, across copies of the program and computers sharing
    // the folder.
    m_lock = std::make_unique<PairEditLock>(m_deckPath);
    QString why;
    PairEditLock::State state = m_lock->take(&why);
    // A copy saving holds the lock for a moment, and says nothing while it holds it: waited for,
    // the window answering meanwhile, rather than refusing (a close would lose a session). A lock
    // nothing here can prove left over may be a live copy on another computer: waited for too.
    const auto mustWait = [&] {
        return state == PairEditLock::State::HeldElsewhere || state == PairEditLock::State::Unproven;
    };
    // The wait lets events run: nothing of this copy may close the deck or grade a pair under the
    // write that is waiting.
    std::shared_ptr<void> heldStill;
    if (mustWait() && AppHooks.holdStillWhileWaiting)
        heldStill = AppHooks.holdStillWhileWaiting();
    for (int step = 0; step < kit::LockFile::WaitSteps && mustWait(); ++step) {
        kit::LockFile::pauseBeforeRetry();
        state = m_lock->take(&why);
    }
    switch (state) {
    case PairEditLock::State::Taken:
        break;
    case PairEditLock::State::HeldElsewhere:
        release();
        if (m_kind == DeckWriteKind::PairEdit)
            return refused(DeckWriteRefusal::LockHeld, QStringLiteral("Deck Being Edited"),
                           QStringLiteral("Another copy of the program (") + why +
                               QStringLiteral(") is inserting, deleting, copying or moving pairs of ") + deck +
                               QStringLiteral(".  Try again when that edit is done."));
        return refused(DeckWriteRefusal::LockHeld, QStringLiteral("Deck Being Edited"),
                       QStringLiteral("Another copy of the program (") + why + QStringLiteral(") is changing ") +
                           deck + QStringLiteral(".  ") + nothingDone(m_kind));
    case PairEditLock::State::Unproven:
        release();
        if (m_kind == DeckWriteKind::PairEdit)
            return refused(DeckWriteRefusal::LockUnproven, QStringLiteral("Deck Being Edited"),
                           QStringLiteral("Another copy of the program may be inserting, deleting, copying or "
                                          "moving pairs of ") +
                               deck + QStringLiteral(": ") + why + QLatin1Char('.'));
        return refused(DeckWriteRefusal::LockUnproven, QStringLiteral("Deck Being Edited"),
                       QStringLiteral("Another copy of the program may be changing ") + deck + QStringLiteral(": ") +
                           why + QStringLiteral(".  ") + nothingDone(m_kind));
    case PairEditLock::State::Failed:
        // A structural edit renames files beside the deck: without a lock there it cannot start.
        // Any other write goes on to its checks: a lock that cannot be made (a folder that cannot
        // be written) says nothing about another copy, and the write itself reports its failure.
        if (m_kind == DeckWriteKind::PairEdit) {
            release();
            return refused(DeckWriteRefusal::WriteFailed, QStringLiteral("Side Files Not Renumbered"),
                           QStringLiteral("The pictures, sounds and text files of the pairs could not be "
                                          "renumbered: ") +
                               why + QStringLiteral(".  The pairs and their files were left as they were."));
        }
        break;
    }

    // An interrupted edit's side files wait under temporary names: whatever is written now would
    // be rolled back over, or would strand them. An open finishes or undoes it first.
    QString caption;
    QString text;
    if (PairEditBlocked(m_deckPath, &caption, &text)) {
        release();
        if (m_kind != DeckWriteKind::PairEdit)
            text = QStringLiteral("An earlier edit of ") + deck +
                   QStringLiteral(" (inserting, deleting, copying or moving pairs, perhaps by another copy of the "
                                  "program) was interrupted and is not resolved: its note ") +
                   shownPath(PairEditJournalPath(m_deckPath)) + QStringLiteral(" is still beside the deck.  ") +
                   nothingDone(m_kind) +
                   QStringLiteral("  Close the deck and open it again, which finishes or undoes that edit.");
        return refused(DeckWriteRefusal::JournalPending, caption, text);
    }

    // Another copy's deck, saved since this one was loaded, would be written over by this one's
    // rows and progress, and its pictures and sounds given to pairs it no longer has.
    if (FileKind == fkSource && LoadedDeckDisk.known()) {
        QString error;
        switch (CompareDeckOnDisk(&error)) {
        case DeckOnDisk::AsNoted:
            break;
        case DeckOnDisk::Unreadable:
            release();
            return refused(DeckWriteRefusal::Unreadable, QStringLiteral("Cannot Save File"),
                           error + QStringLiteral(".  It could not be read to see whether another copy of the "
                                                  "program changed it, so ") +
                               (m_kind == DeckWriteKind::Save ? QStringLiteral("nothing was saved.")
                                                              : nothingDone(m_kind).toLower()));
        case DeckOnDisk::Missing:
            DeckChangedElsewhere = true;
            if (m_kind == DeckWriteKind::Save)
                return heldForProgress(QStringLiteral("Deck File Missing"),
                                       deck + QStringLiteral(" is no longer there: another copy of the program "
                                                             "removed it or saved it in the other format (.qzs or "
                                                             ".qzu), or it was moved.  It was not made again."));
            release();
            return refused(DeckWriteRefusal::Changed, QStringLiteral("Deck File Missing"),
                           deck +
                               QStringLiteral(" is no longer there: another copy of the program removed it or "
                                              "saved it in the other format (.qzs or .qzu), or it was moved.  ") +
                               nothingDone(m_kind));
        case DeckOnDisk::Changed: {
            DeckChangedElsewhere = true;
            // Progress is never refused: it merges pair by pair into what is on disk, under the lock.
            if (m_kind == DeckWriteKind::Save)
                return heldForProgress(
                    DeckChangedCaption,
                    withSideFilesChanged(m_kind, shownPath(LoadedDeckDisk.path) +
                                                     QStringLiteral(" was changed by another copy of the program "
                                                                    "since you opened it: it was not written "
                                                                    "over.  Reopen it to see those changes.")));
            release();
            QString what;
            switch (m_kind) {
            case DeckWriteKind::Save:
            case DeckWriteKind::PairEdit:
                what = QStringLiteral("; your change was not saved.");
                break;
            case DeckWriteKind::SideFile:
                what = QStringLiteral("; no picture or sound file was written or deleted.");
                break;
            case DeckWriteKind::Backup:
                what = QStringLiteral(", then back it up; no backup was made.");
                break;
            case DeckWriteKind::SaveAs:
                what = QStringLiteral(", then save it under the new name; nothing was copied.");
                break;
            case DeckWriteKind::Delete:
                what = QStringLiteral(", then delete it; nothing was deleted.");
                break;
            }
            return refused(DeckWriteRefusal::Changed, DeckChangedCaption,
                           withSideFilesChanged(m_kind, shownPath(LoadedDeckDisk.path) +
                                                            QStringLiteral(" was changed by another copy of the "
                                                                           "program since you opened it. Reopen it "
                                                                           "to see those changes") +
                                                            what));
        }
        }
    }
    return holding();
}

DeckWriteResult DeckWriteGate::holding()
{
    if (m_lock && !m_holding) {
        m_holding = true;
        ++gatesHolding();
    }
    return {};
}

DeckWriteResult DeckWriteGate::heldForProgress(const QString& caption, const QString& text)
{
    DeckWriteResult result = holding();
    result.deckNotOurs = true;
    result.caption = caption;
    result.text = text;
    return result;
}

DeckWriteResult WriteThroughGate(DeckWriteKind kind, const std::function<bool(QString* error)>& write,
                                 const QString& deckPath)
{
    DeckWriteGate gate(kind, deckPath);
    DeckWriteResult result = gate.enter();
    if (!result.allowed())
        return result;
    QString error;
    if (!write(&error)) {
        gate.release();
        return refused(DeckWriteRefusal::WriteFailed, QString(), error);
    }
    return result;
}

void ShowDeckWriteRefusal(const DeckWriteResult& result, QWidget* parent)
{
    if (result.allowed())
        return;
    QString text = result.text;
    // The pairs this copy could not write: kept in a file that outlives the program. Not on the
    // clipboard: what the user put there (a picture about to be pasted) is theirs.
    const bool cannotSave = result.refusal != DeckWriteRefusal::WriteFailed && result.refusal != DeckWriteRefusal::Twin;
    const QString pairs = DeckModified && cannotSave ? UnsavedPairsText() : QString();
    if (!pairs.isEmpty()) {
        QString error;
        const QString kept = KeepUnsavedPairs(&error);
        if (!kept.isEmpty())
            text += QStringLiteral("  The questions, answers and other fields of the pairs you edited and did not "
                                   "save were written to ") +
                    shownPath(kept) + QLatin1Char('.');
        else
            text += QStringLiteral("  The texts of your unsaved pairs could not be written to ") +
                    shownPath(UnsavedPairsPath()) + QStringLiteral(" (") + error + QStringLiteral(").");
    }
    kit::Dialogs::message(result.caption, text,
                          result.refusal == DeckWriteRefusal::WriteFailed ||
                                  result.refusal == DeckWriteRefusal::Unreadable
                              ? kit::MsgIcon::Error
                              : kit::MsgIcon::Warning,
                          kit::MsgButtons::Ok, parent);
}

void NoteSideFileChanged(const QString& path)
{
    if (!sideFilesChanged().contains(path))
        sideFilesChanged().append(path);
}

void NoteUnsavedPair(int pairNo)
{
    if (pairNo >= 1)
        unsavedPairs().insert(pairNo);
}

void ForgetUnsavedPairs()
{
    unsavedPairs().clear();
    keptPairsFile().clear();
    sideFilesChanged().clear();
}

QString UnsavedPairsText()
{
    if (!DeckTable || !DeckModified)
        return {};
    const kit::RichTable& table = *DeckTable;
    std::set<int> pairs = unsavedPairs();
    if (pairs.empty())
        for (int r = 1; r <= table.rows; ++r)
            pairs.insert(r);
    static const char* const names[] = {
        "Question category", "Question", "Question picture", "Question sound", "Hint 1", "Hint 2", "Hint 3",
        "Choice 1", "Choice 2", "Choice 3", "Choice 4", "Choice 5", "Choice 6", "Fill-in kind", "Answer category",
        "Answer", "Answer picture", "Answer sound", "Comment 1", "Comment 2", "Comment 3", "Fill-in 1",
        "Fill-in 2", "Fill-in 3", "Fill-in 4", "Fill-in 5", "Fill-in 6", "Answer code"};
    constexpr int named = int(sizeof(names) / sizeof(names[0]));
    QString text;
    for (int pair : pairs) {
        if (pair > table.rows)
            continue;
        // The clipboard's earlier form ("Q2: ...") leads each pair, so either is recognised.
        text += QStringLiteral("Q%1: ").arg(pair) + table.cell(pair - 1, colQuestion).content.plainText() +
                QStringLiteral("\nA%1: ").arg(pair) + table.cell(pair - 1, colAnswer).content.plainText() +
                QLatin1Char('\n');
        for (int c = 0; c < table.columns && c < named; ++c) {
            if (c == colQuestion || c == colAnswer)
                continue;
            const QString value = table.cell(pair - 1, c).content.plainText();
            if (!value.isEmpty())
                text += QStringLiteral("  ") + QLatin1String(names[c]) + QStringLiteral(": ") + value +
                        QLatin1Char('\n');
        }
        text += QLatin1Char('\n');
    }
    if (text.isEmpty())
        return {};
    return QStringLiteral("Unsaved pairs of ") + shownPath(DeckPath) + QStringLiteral(", kept ") +
           QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("\n\n") + text;
}

QString UnsavedPairsPath()
{
    if (!keptPairsFile().isEmpty())
        return keptPairsFile();
    // Beside the settings: the user's own folder, which a shared deck folder is not.
    const QString folder = !ProgramSettingsPath.isEmpty() ? QFileInfo(ProgramSettingsPath).absolutePath()
                                                          : kit::Folders::applicationData();
    // The deck's name, cut so that the whole name fits any folder, and when it was kept.
    const QString deck = QFileInfo(DeckPath).completeBaseName().left(100);
    const QString stem = folder + QStringLiteral("/Unsaved pairs of ") + deck + QStringLiteral(" ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString path = stem + QStringLiteral(".txt");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = stem + QStringLiteral(" (%1).txt").arg(n);
    return path;
}

QString KeepUnsavedPairs(QString* error)
{
    const QString text = UnsavedPairsText();
    if (text.isEmpty())
        return {};
    const QString path = UnsavedPairsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!kit::AtomicFile::write(path, text.toUtf8(), kit::FileLimits::RichDeck, error))
        return {};
    keptPairsFile() = path;
    return path;
}

QString ProgressLockDeck()
{
    if (FileKind == fkSource) {
        const QString deck = LoadedDeckDisk.known() ? LoadedDeckDisk.path : DeckPath;
        if (!deck.isEmpty())
            return deck;
    }
    return DeckSettingsPath;
}

bool SaveWhileOpening(kit::IniFile& file, const QByteArray& asRead, QString* error)
{
    // With no deck named yet, the lock goes beside the file written: an empty name would put it
    // in the root folder, one lock for every deck of every copy.
    const QString lockDeck = ProgressLockDeck();
    DeckWriteGate gate(DeckWriteKind::Save, lockDeck.isEmpty() ? file.path() : lockDeck);
    if (const DeckWriteResult entered = gate.enter(); !entered.allowed())
        return true; // held for good: the next save writes it
    if (kit::IniFile(file.path()).toBytes() != asRead)
        return true; // another copy saved meanwhile: the next save merges
    return file.save(error);
}

void SetDeckWriteGateObserverForTests(std::function<void(DeckWriteKind, const QString&)> observer)
{
    gateObserver() = std::move(observer);
}

} // namespace qm

#include "main/TFMain.h"

#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckSetCopy.h"
#include "core/DeckWriteGate.h"
#include "core/EditorDeckSave.h"
#include "core/Globals.h"
#include "core/PairRows.h"
#include "core/PlainSource.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/WarningSlots.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Paths.h"
#include "kit/widgets/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

int TFMain::CheckSaveAsQZS()
{
    const kit::MsgResult answer = kit::Dialogs::message(
        QStringLiteral("Warning"),
        QStringLiteral("This file was in .QZS format (old source format) when it was opened.  If it is  saved using "
                       "this format any mixed font, font styles and Unicode characters used in this editing session "
                       "will be lost.  Click \"Yes\" to save the edits in .QZS format, \"No\" to save the edits in "
                       ".QZU Format (new Unicode source format) or \"Cancel\" to return to the currently-open file"),
        kit::MsgIcon::Warning, kit::MsgButtons::YesNoCancel, this);
    if (answer == kit::MsgResult::Yes)
        return 1;
    if (answer == kit::MsgResult::No)
        return 2;
    return 3;
}

void TFMain::DeckFileRenamed()
{
    // Closing checks that the opened file still exists: it is now the converted one.
    m_openedPath = DeckPath;
    // The plain message boxes' caption, not Qt's display name: the platform appends that one to
    // every window title.
    kit::Dialogs::setApplicationTitle(QFileInfo(DeckPath).fileName());
    UpdateUsedFileMenu();
}

namespace {

const QString NewFilter = QStringLiteral("Rich Text Source files (*.qzu);;Plain Text Source files (*.qzs)");
const QString RichOnlyFilter = QStringLiteral("Rich Text Source files (*.qzu)");

bool hasExtension(const QString& path, const char* ext)
{
    return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

/// A name without extension takes the format of the file type chosen in the picker (the first
/// is rich text, the second plain text); a name ending in "." the same way.
QString completeExtension(const QString& path, int filterIndex)
{
    const QString ext = filterIndex == 1 ? QStringLiteral("qzs") : QStringLiteral("qzu");
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('.')))
        return path + ext;
    if (info.suffix().isEmpty())
        return path + QLatin1Char('.') + ext;
    return path;
}

QString withExtension(const QString& path, const QString& ext)
{
    return path.left(path.size() - 4) + ext;
}

bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool sameRoot(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath().chopped(4).compare(QFileInfo(b).absoluteFilePath().chopped(4),
                                                              Qt::CaseInsensitive) == 0;
}

void writeProtected(const QString& name, const QString& last)
{
    kit::Dialogs::message(QStringLiteral("Write-Protected Disk Warning"),
                          name + QStringLiteral(" would be located on a write-protected or read-only disk (perhaps a CDROM).") + last,
                          kit::MsgIcon::Information);
}

void reportFailure(const QString& caption, const QString& error)
{
    kit::Dialogs::message(caption, error, kit::MsgIcon::Error);
}

/// The sources of this root that exist, either extension, any letter case, named as they are on
/// disk.
QStringList existingSources(const QString& path)
{
    QStringList found;
    for (const QString& ext : {QStringLiteral(".qzs"), QStringLiteral(".qzu")}) {
        const QString file = kit::Paths::findExisting(withExtension(path, ext));
        if (!file.isEmpty() && QFileInfo(file).isFile())
            found.append(file);
    }
    return found;
}

bool sourceExists(const QString& path)
{
    return !existingSources(path).isEmpty();
}

/// The files a Yes deletes before the copy: every file of the replaced decks' sets, counted as
/// the delete finds them (a .qzs and a .qzu deck of one name share their other files).
qsizetype filesReplaced(const QStringList& replaced, const QString& current)
{
    QStringList files;
    for (const QString& old : replaced) {
        if (sameFile(old, current))
            continue;
        for (const QString& file : StudyFilesOf(old))
            if (!files.contains(file))
                files.append(file);
    }
    return files.size();
}

/// The question before a Save As replaces a deck: it names the sources that go, which need not
/// carry the new name (a .qzs deck makes way for the new .qzu one), and says how many files of
/// that deck the answer Yes deletes.
QString replaceQuestionText(const QString& name, const QStringList& replaced, const QString& current)
{
    const qsizetype deleted = filesReplaced(replaced, current);
    const QString deletes =
        QStringLiteral("  \"Yes\" first deletes ") +
        (deleted == 1 ? QStringLiteral("1 file") : QString::number(deleted) + QStringLiteral(" files")) +
        QStringLiteral(" of that deck: the source, its .QZD and .INT files, its numbered .RTF, picture (.JPG) and "
                       "sound (.WAV) files and its .~ZS and .~ZD backups.");
    if (replaced.size() == 1 && QFileInfo(replaced.first()).fileName() == QFileInfo(name).fileName())
        return QStringLiteral("The file ") + replaced.first() + QStringLiteral(" already exists.  Replace the contents of") +
               QStringLiteral(" this file (and update its companion .QZD, .INT And .RTF Files) with") +
               QStringLiteral(" the current file - ") + current + QStringLiteral("??") + deletes;
    const bool one = replaced.size() == 1;
    return (one ? QStringLiteral("The file ") : QStringLiteral("The files ")) +
           replaced.join(QStringLiteral(" and ")) +
           (one ? QStringLiteral(" already exists.  It is deleted") : QStringLiteral(" already exist.  They are deleted")) +
           QStringLiteral(" with the companion .QZD, .INT And .RTF Files of that name, and the current file - ") +
           current + QStringLiteral(" - is saved as ") + name + QStringLiteral(".  Replace ") +
           (one ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral("??") + deletes;
}

/// What the plain format cannot keep of a rich deck, said before anything is written.
QString droppedPicturesText()
{
    if (!DeckTable)
        return {};
    const QList<int> pairs = PairsWithPicturesInText(*DeckTable, PairCount);
    if (pairs.isEmpty())
        return {};
    return QStringLiteral("Pictures inside the text of ") + QString::number(pairs.size()) +
           (pairs.size() == 1 ? QStringLiteral(" pair (pair ") : QStringLiteral(" pairs (the first is pair ")) +
           QString::number(pairs.first()) +
           QStringLiteral(") cannot be kept in a .qzs file and will be dropped.  ");
}

/// Whether the open deck's set may be copied or deleted now: its gate shows why not.
bool deckSetMayBeCopied(DeckWriteKind kind, const QString& path)
{
    DeckWriteGate gate(kind, path);
    const DeckWriteResult entered = gate.enter();
    ShowDeckWriteRefusal(entered);
    return entered.allowed();
}

/// After the close before a copy or delete: a save the close could not make (another copy holds
/// or changed the deck) leaves the deck on disk as this copy does not know it, so the command
/// stops there.
bool closeWasRefused(const QString& caption, const QString& path)
{
    if (LastDeckWriteRefusal == DeckWriteRefusal::None)
        return false;
    reportFailure(caption, QStringLiteral("The deck ") + QDir::toNativeSeparators(path) +
                               QStringLiteral(" could not be saved when it was closed (see the message before), so "
                                              "nothing was copied or deleted."));
    return true;
}

/// Refuses `what` with the twin message when the deck at path shares its side files with another
/// deck of its folder.
bool refusedForTwins(const QString& path, const QString& what, QWidget* parent)
{
    const QStringList twins = DeckTwins(path);
    if (twins.isEmpty())
        return false;
    kit::Dialogs::message(DeckTwinCaption(), DeckTwinText(path, twins, what), kit::MsgIcon::Warning,
                          kit::MsgButtons::Ok, parent);
    return true;
}

/// The text for a new name whose side files would be those of decks already there.
QString collidingNameText(const QString& name, const QStringList& decks)
{
    QStringList shownDecks;
    for (const QString& deck : decks)
        shownDecks.append(QDir::toNativeSeparators(deck));
    return QStringLiteral("A deck cannot be named ") + QDir::toNativeSeparators(name) +
           QStringLiteral(": its pictures, sounds and text files would have the same names as those of ") +
           shownDecks.join(QStringLiteral(", ")) +
           QStringLiteral(" in the same folder (names that are the same in capitals name the same files).  Nothing "
                          "was written.  Choose a name that differs from theirs in more than letter case, or "
                          "rename that deck together with its files first.");
}

} // namespace

void TFMain::FileNewClick(QObject* /*sender*/)
{
    if (!closeOpenDeck())
        return;
    const QString folder = openDialogFolder();
    QString name;
    for (;;) {
        int filter = 0;
        // An existing deck is refused below with the program's own message, not the picker's.
        name = kit::Dialogs::saveFileName(QStringLiteral("Create New Quizmark Source File"), folder, NewFilter, this,
                                          &filter, false);
        if (name.isEmpty())
            return;
        name = completeExtension(name, filter);
        if (hasExtension(name, ".qzs") && WarningSlotEnabled(wsNewFileType)) {
            ShowWarningSlot(
                wsNewFileType,
                QStringLiteral("While Quizmark continues to work with the older .qzs file format, this format does not "
                               "support the new Unicode and mixed font capabilities that were added starting with v10.0. "
                               "We recommend using the newer .qzu format in order to take advantage of this increased "
                               "flexibility. The dialog that follows will ask you which format you wish to use in "
                               "creating your new file. If you wish to be able to create .qzs files without receiving "
                               "this reminder, check the \"Don't display this information again\" box below"),
                QStringLiteral("File Type Recommendation for New Files"));
            const kit::MsgResult answer = kit::Dialogs::message(
                QStringLiteral("Create New-Style .QZU File?"),
                QStringLiteral("If you wish to create the new file in .qzu format, click \"Yes\".") +
                    QStringLiteral(" If you wish to create it in .qzs format, click \"No\""),
                kit::MsgIcon::Question, kit::MsgButtons::YesNoCancel, this);
            if (answer == kit::MsgResult::Yes)
                name = withExtension(name, QStringLiteral(".qzu"));
            else if (answer != kit::MsgResult::No)
                return;
        }
        if (!IsFolderWritable(QFileInfo(name).absolutePath())) {
            writeProtected(name, QStringLiteral(" New files cannot be written to read-only media"));
            return;
        }
        // A deck whose side files would be another's (kıt beside KIT) is no new deck.
        if (const QStringList twins = DeckTwins(name); !sourceExists(name) && !twins.isEmpty()) {
            kit::Dialogs::message(DeckTwinCaption(), collidingNameText(name, twins), kit::MsgIcon::Error,
                                  kit::MsgButtons::Ok, this);
            return;
        }
        // Any file of the set counts: a stale companion or side file would otherwise be taken
        // over by the new deck.
        if (sourceExists(name) || DeckNameTaken(name)) {
            if (kit::Dialogs::message(QStringLiteral("File Already Exists"),
                                      QStringLiteral("Creating a new source file with the same name and path as an "
                                                     "existing file (either .QZS OR .QZU) is not allowed"),
                                      kit::MsgIcon::Error, kit::MsgButtons::OkCancel, this) == kit::MsgResult::Ok)
                continue;
            return;
        }
        if (!hasExtension(name, ".qzs") && !hasExtension(name, ".qzu")) {
            if (kit::Dialogs::message(QStringLiteral("Invalid Source File Extension"),
                                      QStringLiteral("Source files must have either a .QZS or .QZU extension"),
                                      kit::MsgIcon::Error, kit::MsgButtons::OkCancel, this) == kit::MsgResult::Ok)
                continue;
            return;
        }
        break;
    }

    ShowForAllQ = 0;
    ShowForAllA = 0;
    AllQGraphic.clear();
    AllAGraphic.clear();
    QString error;
    if (!ForgetBackupMark(name, &error) || !WriteNewDeck(name, hasExtension(name, ".qzu"), &error)) {
        reportFailure(QStringLiteral("Cannot Create File"), error);
        return;
    }
    DeckPath = name;
    AddUsedFile(DeckPath);
    UpdateUsedFileMenu();
    LowRange = 1;
    HighRange = 3;
    RangeName.clear();
    IncludedCategories.clear();
    RangeKind = rkEntireFile;
    openDeckFile(name);
    if (DeckOpen)
        EditFileInQMClick();
}

void TFMain::FileSaveAsClick(QObject* /*sender*/)
{
    if (!DeckOpen || FileKind != fkSource)
        return;
    const bool rich = RichTextSource;
    const QString current = DeckPath;
    if (refusedForTwins(current, QStringLiteral("Save As"), this))
        return;
    QString name;
    enum class Mode { Reopen, Copy, ToRich, ToPlain, InPlace } mode = Mode::Copy;
    bool replace = false;
    for (;;) {
        int filter = 0;
        name = kit::Dialogs::saveFileName(QStringLiteral("Save Current File to New Source File"), openDialogFolder(),
                                          rich ? RichOnlyFilter : NewFilter, this, &filter, false);
        if (name.isEmpty())
            return;
        name = completeExtension(name, filter);
        const bool toPlain = hasExtension(name, ".qzs");
        if (!toPlain && !hasExtension(name, ".qzu"))
            continue;
        const bool root = sameRoot(name, current);
        if (rich && toPlain) {
            if (root) {
                kit::Dialogs::show(QStringLiteral("Source files with the same root name - e.g. \"MyDeck\" cannot co-exist in "
                                                  "the same directory.  Either save the new file to a different directory "
                                                  "or change the root name - e.g. to MyDeck1. "),
                                   this);
                continue;
            }
            const kit::MsgResult answer = kit::Dialogs::message(
                QStringLiteral("Save as Plain Text .qzs File?"),
                QStringLiteral("The current source file is a Unicode (.qzu) format file. "
                               "The target plain text (.qzs) format file will not contain any "
                               "of the font effects used in the main sections of the program "
                               "and all fonts will be translated to the two "
                               "default fonts used for the Q's and A's that are set in Options|Fonts "
                               "& Colors.  ") +
                    droppedPicturesText() +
                    QStringLiteral("Click \"Yes\" to continue with creating the new .qzs file, "
                                   "\"No\" to create the new file in Unicode (.qzu) format or \"Cancel\" to "
                                   "exit the File|Save As operation"),
                kit::MsgIcon::Question, kit::MsgButtons::YesNoCancel, this);
            if (answer == kit::MsgResult::Yes) {
                mode = Mode::ToPlain;
            } else if (answer == kit::MsgResult::No) {
                name = withExtension(name, QStringLiteral(".qzu"));
                mode = Mode::Copy;
            } else {
                return;
            }
        } else if (!rich && !toPlain && root) {
            const kit::MsgResult answer = kit::Dialogs::message(
                QStringLiteral("Replace Plain Text .qzs File With Unicode .qzu File?"),
                QStringLiteral("Source files with the same root name - e.g. \"MyDeck\" cannot "
                               "co-exist in the same directory. If you wish to permanently convert "
                               "the currently-open .qzs file to the new Unicode (.qzu) format "
                               "you can continue and the existing .qzs file will be deleted and "
                               "replaced by the new Unicode (.qzu) format file. "
                               "Click \"Yes\" to continue with deleting the existing .qzs file and replacing "
                               "it with the new .qzu file. "
                               "Click \"No\" or \"Cancel\" to "
                               "exit the File|Save As operation"),
                kit::MsgIcon::Question, kit::MsgButtons::YesNoCancel, this);
            if (answer != kit::MsgResult::Yes)
                return;
            mode = Mode::InPlace;
        } else if (root) {
            mode = Mode::Reopen;
        } else {
            mode = (!rich && !toPlain) ? Mode::ToRich : Mode::Copy;
        }

        if (mode == Mode::Reopen)
            break;
        // The open deck stays as it was: a folder that cannot be written is the target's, not
        // the deck's.
        if (!IsFolderWritable(QFileInfo(name).absolutePath())) {
            writeProtected(name, QStringLiteral(" Files cannot be saved to read-only media"));
            return;
        }
        const QStringList replaced = existingSources(name);
        if (mode != Mode::InPlace && !replaced.isEmpty()) {
            // Another deck's files go on Yes: Enter means No.
            const kit::MsgResult answer =
                kit::Dialogs::question(QStringLiteral("Replace Existing File?"),
                                       replaceQuestionText(name, replaced, current), kit::MsgResult::No, this,
                                       kit::MsgButtons::YesNoCancel);
            if (answer == kit::MsgResult::No)
                continue;
            if (answer != kit::MsgResult::Yes)
                return;
            replace = true;
        }
        // The new set must not share its side files with a deck that stays: the one open now
        // (unless it is converted in place), or another whose name is the same in capitals.
        QStringList twins;
        for (const QString& twin : DeckTwins(name)) {
            const bool goes = (replace && std::any_of(replaced.cbegin(), replaced.cend(),
                                                      [&twin](const QString& r) { return sameFile(r, twin); })) ||
                              (mode == Mode::InPlace && sameFile(twin, current));
            if (!goes)
                twins.append(twin);
        }
        if (!twins.isEmpty()) {
            kit::Dialogs::message(DeckTwinCaption(), collidingNameText(name, twins), kit::MsgIcon::Error,
                                  kit::MsgButtons::Ok, this);
            return;
        }
        break;
    }

    if (mode == Mode::Reopen) {
        if (!closeOpenDeck())
            return;
        openDeckFile(current);
        return;
    }
    if (mode == Mode::InPlace) {
        // The rich-text file is written and checked before the plain-text one goes.
        DeckModified = true;
        if (!SaveDeckFromEditor([] { return PlainSaveChoice::ConvertToRich; })) {
            kit::Dialogs::show(QStringLiteral("The deck was not converted; it stays open as ") + current +
                                   QStringLiteral("."),
                               this);
            return;
        }
        DeckFileRenamed();
        const QString converted = DeckPath;
        if (!closeOpenDeck())
            return;
        openDeckFile(converted);
        return;
    }

    // A copy of a deck another copy changed would hold that deck as it is on disk, but only this
    // copy's count of pairs' pictures and sounds: it is not made.
    if (!deckSetMayBeCopied(DeckWriteKind::SaveAs, current))
        return;
    // Asked before the copy: no question is shown while the deck's lock is held.
    bool students = false;
    if (!StudentStatsIDs(current).isEmpty())
        students = kit::Dialogs::message(
                       QStringLiteral("Copy Multi-user .QZD Files?"),
                       QStringLiteral("The source file ") + current +
                           QStringLiteral(" has companion multi-user .QZD files containing statistics for these") +
                           QStringLiteral(" users. Do you want to copy these files over to the newly-named file set?"),
                       kit::MsgIcon::Question, kit::MsgButtons::YesNo, this) == kit::MsgResult::Yes;
    const int pairs = PairCount;
    const QString companion = DeckSettingsPath;
    LastDeckWriteRefusal = DeckWriteRefusal::None;
    if (!closeOpenDeck())
        return;
    if (closeWasRefused(QStringLiteral("Save As Failed"), current)) {
        openDeckFile(current);
        return;
    }
    // A conversion first copies the deck as it is, then converts that copy where it lies.
    const QString sourceName = mode == Mode::ToRich    ? withExtension(name, QStringLiteral(".qzs"))
                               : mode == Mode::ToPlain ? withExtension(name, QStringLiteral(".qzu"))
                                                       : name;
    // The copy runs through the open deck's gate, and the decks it replaces through theirs: another
    // copy's edit of either, or an edit cut short beside either, stops it before anything goes.
    SetCopyEnd end = SetCopyEnd::Failed;
    const DeckWriteResult copied = WriteThroughGate(
        DeckWriteKind::SaveAs,
        [&](QString* error) {
            std::vector<std::unique_ptr<DeckWriteGate>> replacedGates;
            if (replace) {
                for (const QString& old : existingSources(name)) {
                    if (sameFile(old, current))
                        continue;
                    replacedGates.push_back(std::make_unique<DeckWriteGate>(DeckWriteKind::Save, old));
                    const DeckWriteResult entered = replacedGates.back()->enter();
                    if (!entered.allowed()) {
                        *error = entered.text;
                        return false;
                    }
                }
            }
            // A link under the new name is left as it is: the copy never goes through it or
            // replaces it.
            if (kit::Paths::isSymLink(sourceName)) {
                *error = QStringLiteral("The file ") + sourceName + QStringLiteral(" could not be written: ") +
                         sourceName + QStringLiteral(" is a symbolic link");
                return false;
            }
            kit::Progress progress(QStringLiteral("Save As"), 100, this);
            end = CopyDeckSetAs(current, sourceName, companion, pairs, students,
                                [&](int done, int total) {
                                    return (done % 32 != 0 && done != total) ||
                                           progress.update(int(qint64(done) * 100 / qMax(1, total)),
                                                           QStringLiteral("Copying file %1 of %2").arg(done).arg(total));
                                },
                                error);
            return end == SetCopyEnd::Done;
        },
        current);
    if (!copied.allowed()) {
        if (end == SetCopyEnd::Stopped)
            kit::Dialogs::show(QStringLiteral("Save As was stopped: nothing was copied.  The deck ") + current +
                                   QStringLiteral(" is unchanged."),
                               this);
        else if (copied.refusal == DeckWriteRefusal::WriteFailed)
            reportFailure(QStringLiteral("Save As Failed"), copied.text + QStringLiteral("\nThe deck ") + current +
                                                                QStringLiteral(" is unchanged."));
        else
            ShowDeckWriteRefusal(copied, this);
        openDeckFile(current);
        return;
    }
    AddUsedFile(sourceName);
    UpdateUsedFileMenu();
    openDeckFile(sourceName);
    if (mode == Mode::ToRich && DeckOpen) {
        // The copy is converted where it lies; the plain-text copy goes once the rich one is whole.
        DeckModified = true;
        if (SaveDeckFromEditor([] { return PlainSaveChoice::ConvertToRich; })) {
            DeckFileRenamed();
            const QString converted = DeckPath;
            if (closeOpenDeck())
                openDeckFile(converted);
        }
    } else if (mode == Mode::ToPlain && DeckOpen) {
        // The plain-text file is written from the open copy; the rich-text copy goes only once
        // the plain one was written whole.
        const QString richCopy = DeckPath;
        DeckPath = name;
        RichTextSource = false;
        DeckModified = true;
        DeckSourceEncoding = kit::TextEncoding::Utf8;  // the rich text's characters all survive
        // Until the rich-text copy is gone, the next open knows it for the old side of this
        // conversion rather than a second deck of the name.
        MarkConversion(richCopy);
        if (!SaveDeckFromEditor([] { return PlainSaveChoice::KeepPlain; }) || DeckModified) {
            ForgetConversion(richCopy);
            DeckPath = richCopy;
            RichTextSource = true;
            DeckModified = false;
            kit::Dialogs::show(QStringLiteral("The deck was not saved as plain text; it stays open as ") + richCopy +
                                   QStringLiteral("."),
                               this);
            return;
        }
        if (!QFile::remove(richCopy))
            kit::Dialogs::message(QStringLiteral("Old File Kept"),
                                  QStringLiteral("The deck was saved as ") + name + QStringLiteral(", but the file ") +
                                      richCopy + QStringLiteral(" could not be removed."),
                                  kit::MsgIcon::Warning);
        else
            ForgetConversion(richCopy);
        RemoveUsedFile(richCopy);
        AddUsedFile(name);
        DeckFileRenamed();
        if (closeOpenDeck())
            openDeckFile(name);
    }
}

void TFMain::TutrBackupCurrentFileClick(QObject* /*sender*/)
{
    if (!DeckOpen || FileKind != fkSource)
        return;
    if (ReadOnlyDeck == 1 || !IsFolderWritable(QFileInfo(DeckPath).absolutePath())) {
        writeProtected(DeckPath, QStringLiteral(" Files cannot be saved to read-only media"));
        return;
    }
    const QString path = DeckPath;
    const bool rich = RichTextSource;
    if (refusedForTwins(path, QStringLiteral("The backup"), this))
        return;
    const QString backup = BackupPathFor(path, rich);
    // Checked before anything is copied: a backup cut short by a name the folder does not take
    // would be half a set.
    if (const QString tooLong = BackupNameTooLong(path, PairCount); !tooLong.isEmpty()) {
        reportFailure(QStringLiteral("Backup Not Made"),
                      QStringLiteral("The backup of ") + path + QStringLiteral(" would need the file name ") +
                          tooLong +
                          QStringLiteral(", which is longer than the folder allows for a file name.  Nothing was "
                                         "copied.  Give the deck (and its files) a shorter name to back it up."));
        return;
    }
    // A deck of the user's that happens to carry the backup's name is never overwritten.
    if (BackupNameTakenByUser(path)) {
        reportFailure(QStringLiteral("Backup Not Made"),
                      QStringLiteral("A deck named ") + backup +
                          QStringLiteral(" exists that was not made by a backup. It is left alone; rename it to back "
                                         "up this deck."));
        return;
    }
    // A backup of a deck another copy changed would hold that deck as it is on disk, but only
    // this copy's count of pairs' pictures and sounds: it is not made.
    if (!deckSetMayBeCopied(DeckWriteKind::Backup, path))
        return;
    const int pairs = PairCount;
    LastDeckWriteRefusal = DeckWriteRefusal::None;
    if (!closeOpenDeck())
        return;
    if (closeWasRefused(QStringLiteral("Backup Not Made"), path)) {
        openDeckFile(path);
        return;
    }
    SetCopyEnd end = SetCopyEnd::Failed;
    const DeckWriteResult copied = WriteThroughGate(
        DeckWriteKind::Backup,
        [&](QString* error) {
            kit::Progress progress(QStringLiteral("Backup"), 100, this);
            end = BackupDeckFiles(path, rich, pairs, error, [&](int done, int total) {
                return (done % 32 != 0 && done != total) ||
                       progress.update(int(qint64(done) * 100 / qMax(1, total)),
                                       QStringLiteral("Copying file %1 of %2").arg(done).arg(total));
            });
            return end == SetCopyEnd::Done;
        },
        path);
    if (end == SetCopyEnd::Stopped)
        kit::Dialogs::show(QStringLiteral("The backup was stopped: nothing was copied, and an earlier backup of ") +
                               path + QStringLiteral(" is as it was."),
                           this);
    else if (copied.refusal == DeckWriteRefusal::WriteFailed)
        reportFailure(QStringLiteral("Backup Failed"),
                      copied.text + QStringLiteral("\nThe backup of ") + path + QStringLiteral(" is not complete."));
    else if (!copied.allowed())
        ShowDeckWriteRefusal(copied, this);
    else
        // The names as they are on disk: the file system tells letter cases apart.
        kit::Dialogs::show(QStringLiteral("Source file ") + path + QStringLiteral(" and all associated files have ") +
                               QStringLiteral("been successfully backed up under the name ") + backup,
                           this);
    openDeckFile(path);
}

void TFMain::TutrDeleteCurrentFileClick(QObject* /*sender*/)
{
    if (!DeckOpen || FileKind != fkSource)
        return;
    if (ReadOnlyDeck == 1) {
        writeProtected(DeckPath, QStringLiteral(" Files cannot be deleted from read-only media"));
        return;
    }
    const QString path = DeckPath;
    const bool rich = RichTextSource;
    if (refusedForTwins(path, QStringLiteral("Deleting the deck"), this))
        return;
    // Nothing brings a deleted deck back: Enter means No.
    if (kit::Dialogs::question(QStringLiteral("Confirm"),
                               QStringLiteral("This operation will delete the source file ") + path +
                                   QStringLiteral(" and its .QZD file along with any .RTF files, direct-recorded .WAV "
                                                  "files and .INT files") +
                                   QStringLiteral(" associated with it AND ANY BACKUPS MADE BY QUIZMARK. ARE YOU SURE??"),
                               kit::MsgResult::No, this) != kit::MsgResult::Yes)
        return;
    if (!deckSetMayBeCopied(DeckWriteKind::Delete, path))
        return;
    LastDeckWriteRefusal = DeckWriteRefusal::None;
    if (!closeOpenDeck())
        return;
    if (closeWasRefused(QStringLiteral("Delete Failed"), path)) {
        openDeckFile(path);
        return;
    }
    const DeckWriteResult deleted = WriteThroughGate(
        DeckWriteKind::Delete, [&](QString* error) { return DeleteDeckFileSet(path, rich, error); }, path);
    if (!deleted.allowed() && deleted.refusal != DeckWriteRefusal::WriteFailed) {
        ShowDeckWriteRefusal(deleted, this);
        openDeckFile(path);
        return;
    }
    if (!deleted.allowed()) {
        reportFailure(QStringLiteral("Delete Failed"), deleted.text);
        if (!QFileInfo::exists(path))
            RemoveUsedFile(path);
        UpdateUsedFileMenu();
        return;
    }
    RemoveUsedFile(path);
    UpdateUsedFileMenu();
    kit::Dialogs::show(QStringLiteral("Source file ") + path + QStringLiteral(" and all associated files have ") +
                           QStringLiteral("been successfully deleted"),
                       this);
}

} // namespace qm

#include "core/EditorDeckSave.h"

#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckWriteGate.h"
#include "core/DeckSetCopy.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

QString RichPathForPlain(const QString& plainPath)
{
    const qsizetype dot = plainPath.size() - 4;
    if (dot < 0 || !plainPath.endsWith(QStringLiteral(".qzs"), Qt::CaseInsensitive))
        return plainPath;
    QString rich = plainPath;
    const QChar s = rich[dot + 3];
    rich[dot + 3] = s.isUpper() ? QLatin1Char('U') : QLatin1Char('u');
    return rich;
}

namespace {

void notSaved()
{
    kit::Dialogs::show(QStringLiteral("Edits have not yet been saved."));
}

bool convertToRich(kit::IniFile& companion)
{
    const QString plainPath = DeckPath;
    const QString richPath = RichPathForPlain(plainPath);
    if (richPath == plainPath) {
        notSaved();
        return false;
    }
    const QString existing = kit::Paths::findExisting(richPath);
    if (!existing.isEmpty()) {
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("Replace Existing File?"),
            QStringLiteral("The file ") + existing +
                QStringLiteral(" already exists.  Replace its contents with the current file - ") + plainPath +
                QStringLiteral("??"),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo);
        if (answer != kit::MsgResult::Yes) {
            notSaved();
            return false;
        }
    }

    // With no rich-text file there before, the mark lets the next open know a plain-text file
    // beside the new one for the old side of a conversion cut short (and finish it) rather than a
    // second deck of the name.
    const bool marked = existing.isEmpty() && MarkConversion(plainPath);
    if (marked && SetCopyStopsAt(SetCopyStep::ConversionMarked))
        return false;
    DeckPath = existing.isEmpty() ? richPath : existing;
    RichTextSource = true;
    // DeckModified still set after the save means the source was not written (a deck that cannot
    // be written): the plain-text file must then stay.
    if (!SaveQZSFile(true, companion) || DeckModified) {
        // The plain-text file was not touched: the deck stays what it was, edits unsaved.
        DeckPath = plainPath;
        RichTextSource = false;
        DeckModified = true;
        if (marked)
            ForgetConversion(plainPath);
        return false;
    }
    if (marked && SetCopyStopsAt(SetCopyStep::ConversionWritten))
        return false;
    if (QFileInfo(plainPath).absoluteFilePath() != QFileInfo(DeckPath).absoluteFilePath() &&
        !QFile::remove(plainPath)) {
        kit::Dialogs::message(QStringLiteral("Old File Kept"),
                              QStringLiteral("The deck was saved as ") + DeckPath + QStringLiteral(", but the file ") +
                                  plainPath + QStringLiteral(" could not be removed."),
                              kit::MsgIcon::Warning);
    } else if (marked && !SetCopyStopsAt(SetCopyStep::ConversionRemoved)) {
        ForgetConversion(plainPath);
    }
    RemoveUsedFile(plainPath);
    AddUsedFile(DeckPath);
    StatsDeckPath = DeckPath;
    return true;
}

} // namespace

bool SaveDeckFromEditor(const std::function<PlainSaveChoice()>& askFormat)
{
    if (FileKind == fkTest)
        return true;
    // Options and progress are composed in memory and written with the source in one companion
    // write: nothing is truncated before the question below is answered.
    kit::IniFile companion = NewCompanionFile(false);
    if (!DeckModified)
        return SaveQZSFile(RichTextSource, companion);
    if (RichTextSource)
        return SaveQZSFile(true, companion);

    // The format question is for a deck that can be saved: one another copy changed, converted or
    // removed meanwhile is refused first, before a question whose answer could not be kept.
    if (FileKind == fkSource && LoadedDeckDisk.known()) {
        DeckWriteGate gate(DeckWriteKind::Save);
        DeckWriteResult entered = gate.enter();
        // Another copy changed or removed the deck: no text of this copy is written, whatever the
        // answer would be, so nothing is asked; the save keeps the pair texts in their file and
        // merges the progress pair by pair, and says so.
        if (entered.deckNotOurs) {
            gate.release();
            return SaveQZSFile(false, companion);
        }
        // A deck that is gone was converted, renamed or removed by another copy: saving would
        // make it again beside that copy's, with this copy's older pairs.
        if (entered.allowed() && !QFileInfo::exists(LoadedDeckDisk.path) && !QFileInfo(LoadedDeckDisk.path).isSymLink()) {
            gate.release();
            entered.refusal = DeckWriteRefusal::Changed;
            entered.caption = DeckChangedCaption;
            entered.text = QDir::toNativeSeparators(LoadedDeckDisk.path) +
                           QStringLiteral(" is no longer there: another copy of the program converted, renamed or "
                                          "removed it since you opened it. Open the deck under its new name to "
                                          "see those changes; your change was not saved.");
        }
        if (!entered.allowed()) {
            LastDeckWriteRefusal = entered.refusal;
            ShowDeckWriteRefusal(entered);
            return false;
        }
    }
    switch (askFormat ? askFormat() : PlainSaveChoice::KeepPlain) {
    case PlainSaveChoice::KeepPlain:
        return SaveQZSFile(false, companion);
    case PlainSaveChoice::ConvertToRich:
        return convertToRich(companion);
    case PlainSaveChoice::Cancel:
        break;
    }
    notSaved();
    return false;
}

} // namespace qm

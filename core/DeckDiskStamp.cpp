#include "core/DeckDiskStamp.h"

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/Dialogs.h"
#include "kit/FileLimits.h"
#include "kit/Paths.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace qm {

namespace {

/// The pairs as this copy holds them, as text: what the user would lose.
QString pairsAsText()
{
    if (!DeckTable)
        return {};
    QString text;
    const kit::RichTable& table = *DeckTable;
    for (int r = 0; r < table.rows; ++r) {
        text += QStringLiteral("Q%1: ").arg(r + 1) + table.cell(r, colQuestion).content.plainText() +
                QStringLiteral("\nA%1: ").arg(r + 1) + table.cell(r, colAnswer).content.plainText() +
                QStringLiteral("\n\n");
    }
    return text;
}

} // namespace

void NoteDeckOnDisk(const QString& path, const QByteArray& bytes, bool rich)
{
    LoadedDeckDisk.path = QFileInfo(path).absoluteFilePath();
    LoadedDeckDisk.size = bytes.size();
    LoadedDeckDisk.hash = DeckBytesStamp(bytes);
    LoadedDeckDisk.rich = rich;
}

void NoteDeckOnDisk(const QString& path, const QByteArray& bytes)
{
    NoteDeckOnDisk(path, bytes, RichTextSource);
}

void ForgetDeckOnDisk()
{
    LoadedDeckDisk = DeckDiskStamp{};
    DeckChangedElsewhere = false;
}

DeckOnDisk CompareDeckOnDisk(QString* error)
{
    if (!LoadedDeckDisk.known())
        return DeckOnDisk::AsNoted;
    // The deck on disk is still of the kind it was noted as: a rich deck being saved as plain text
    // is larger than any plain one may be.
    const kit::FileLimit limit = LoadedDeckDisk.rich ? kit::FileLimits::RichDeck : kit::FileLimits::PlainDeck;
    const kit::Paths::FileRead file = kit::Paths::read(LoadedDeckDisk.path, limit);
    if (file.status == kit::Paths::ReadStatus::Missing)
        return DeckOnDisk::AsNoted;
    if (!file) {
        if (error)
            *error = file.error;
        return DeckOnDisk::Unreadable;
    }
    // A change of the same length is still a change: the bytes decide.
    if (file.bytes.size() != LoadedDeckDisk.size || DeckBytesStamp(file.bytes) != LoadedDeckDisk.hash)
        return DeckOnDisk::Changed;
    return DeckOnDisk::AsNoted;
}

bool DeckStillAsLoaded(const std::function<void()>& beforeMessage)
{
    if (FileKind != fkSource)
        return true;
    QString error;
    switch (CompareDeckOnDisk(&error)) {
    case DeckOnDisk::AsNoted:
        return true;
    case DeckOnDisk::Unreadable:
        if (beforeMessage)
            beforeMessage();
        kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                              error + QStringLiteral(".  It could not be read to see whether another copy of the "
                                                     "program changed it, so nothing was saved."),
                              kit::MsgIcon::Error);
        return false;
    case DeckOnDisk::Changed:
        DeckChangedElsewhere = true;
        break;
    }
    if (beforeMessage)
        beforeMessage();
    QString text = QDir::toNativeSeparators(LoadedDeckDisk.path) +
                   QStringLiteral(" was changed by another copy of the program since you opened it. Reopen it to see "
                                  "those changes; your change was not saved.");
    // The progress lines go with it: they are numbered by pair, and the other copy's deck may
    // number its pairs differently now.
    const QString pairs = DeckModified ? pairsAsText() : QString();
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!pairs.isEmpty() && clipboard) {
        clipboard->setText(pairs);
        text += QStringLiteral("  The questions and answers of your unsaved edits were put on the clipboard as "
                               "text: paste them somewhere to keep them before you copy anything else.");
    }
    kit::Dialogs::message(DeckChangedCaption, text, kit::MsgIcon::Warning);
    return false;
}

} // namespace qm

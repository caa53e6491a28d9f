#include "core/DeckFiles.h"

#include "core/CompanionMerge.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckWriteGate.h"
#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "core/PairEditJournal.h"
#include "core/PairStats.h"
#include "core/PlainSource.h"
#include "core/QZSDataObj.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/Dialogs.h"
#include "kit/base/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cstring>

namespace qm {

namespace {

bool isProgressLine(const QString& line)
{
    if (!line.startsWith(QStringLiteral("Q&A"), Qt::CaseInsensitive))
        return false;
    qsizetype i = 3;
    while (i < line.size() && line[i].isDigit())
        ++i;
    return i > 3 && i < line.size() && line[i] == QLatin1Char('=');
}

/// Drops the old progress block, so that a companion file saved twice does not carry two.
void removeProgressLines(kit::IniFile& file)
{
    QStringList& lines = file.mutableLines();
    lines.removeIf([](const QString& line) { return isProgressLine(line); });
}

/// The bytes of the source as the save will write them, and the stamp they carry; false (after
/// a message) when the deck cannot be written as a source. Composed before any file is written,
/// so that a refused save changes neither file.
bool composeSource(bool rich, int pairLimit, QByteArray& bytes, QString& stamp)
{
    if (rich) {
        qint64 cost = 0;
        bytes = DeckDocument.toNative(&cost);
        // A file the reader would refuse is never written over the deck: the user could not open
        // the deck again.
        QString why;
        if (bytes.isEmpty())
            why = QStringLiteral("there is not enough memory to compose it");
        else if (cost > kit::ContentLimits::current().deckBudget(bytes.size()))
            why = QStringLiteral("it would hold more paragraphs, text pieces and table cells (%1 MB worth) than a deck "
                                 "file of its size can be opened with")
                      .arg(cost / 1'000'000);
        if (!why.isEmpty()) {
            SayAfterGate(QStringLiteral("Cannot Save File"),
                         DeckPath + QStringLiteral(" was not saved: ") + why +
                             QStringLiteral(". The file was not changed. Shorten the longest texts (a text "
                                            "of many short lines, pasted from elsewhere), then save again."),
                         kit::MsgIcon::Error);
            return false;
        }
        stamp = DeckBytesStamp(bytes);
        return true;
    }
    if (DeckSourceCut) {
        SayAfterGate(QStringLiteral("Cannot Save File"),
                     DeckPath +
                         QStringLiteral(" holds more than 5000 pairs and only the first 5000 were loaded. It is not "
                                        "rewritten, since the pairs past 5000 would be lost; save the deck under a "
                                        "new name to keep the edits."),
                     kit::MsgIcon::Error);
        return false;
    }
    int failedPair = 0;
    QString text = ComposePlainSource(*DeckTable, PairCount, IntroAudio, pairLimit, &failedPair);
    if (failedPair > 0) {
        SayAfterGate(QStringLiteral("Cannot Save File"),
                     QStringLiteral("Pair ") + QString::number(failedPair) +
                         QStringLiteral(" is too long to be stored in the plain-text file ") + DeckPath +
                         (pairLimit < PlainPairLimit ? QStringLiteral(" under its limit of 2000 characters a pair")
                                                     : QString()) +
                         QStringLiteral(". The file was not changed. Shorten the pair, or save the deck as a rich-text "
                                        "(.qzu) file."),
                     kit::MsgIcon::Error);
        return false;
    }
    // The stamp is a checksum of the text without it, in the header: a save without edits writes
    // the same file, and an edit by hand (which keeps the line) still belongs to its progress.
    const auto* raw = reinterpret_cast<const char*>(text.constData());
    stamp = DeckBytesStamp(QByteArray::fromRawData(raw, text.size() * qsizetype(sizeof(QChar))));
    const QString escapesLine = SourceEscapesKey + QStringLiteral("=2\r\n");
    const qsizetype at = text.indexOf(escapesLine);
    text.insert(at < 0 ? 0 : at + escapesLine.size(), DeckStampKey + QLatin1Char('=') + stamp + QStringLiteral("\r\n"));
    bytes = EncodeSourceText(text, DeckSourceEncoding);
    return true;
}

} // namespace

void ReportDeckWriteFailure(const QString& path, const QString& error)
{
    SayAfterGate(QStringLiteral("Cannot Save File"),
                 QStringLiteral("The file ") + path + QStringLiteral(" could not be written (") + error +
                     QStringLiteral("). The previous version of the file was kept."),
                 kit::MsgIcon::Error);
}

void ReportCompanionRefusal(const QString& why)
{
    // Nothing of this session can reach a file that cannot be read, and no room on the disk mends
    // that: the texts of the pairs edited go to their file, and a close goes on.
    DeckChangedElsewhere = true;
    QString text = why + QStringLiteral(".  It may hold what another copy of the program saved, so it was not "
                                        "written over: the progress and options of this session were not saved, "
                                        "and neither was the deck.");
    if (DeckModified) {
        QString error;
        const QString kept = KeepUnsavedPairs(&error);
        if (!kept.isEmpty())
            text += QStringLiteral("  The questions, answers and other fields of the pairs you edited were written "
                                   "to ") +
                    QDir::toNativeSeparators(kept) + QLatin1Char('.');
        else
            text += QStringLiteral("  The texts of your unsaved pairs could not be written to ") +
                    QDir::toNativeSeparators(UnsavedPairsPath()) + QStringLiteral(" (") + error + QStringLiteral(").");
    }
    SayAfterGate(QStringLiteral("Cannot Save File"), text, kit::MsgIcon::Error);
}

QString DeckBytesStamp(const QByteArray& bytes)
{
    // A fast 64-bit mix of the bytes, eight at a time: it tells versions of a file apart; it is no
    // protection against anyone.
    quint64 h = 0x9E3779B97F4A7C15ULL ^ quint64(bytes.size());
    const char* p = bytes.constData();
    qsizetype n = bytes.size();
    auto mix = [&h](quint64 w) {
        h ^= w;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
    };
    for (; n >= 8; n -= 8, p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, size_t(n));
    mix(tail);
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 29;
    return QString::number(h, 16).rightJustified(16, QLatin1Char('0'));
}

bool SaveQZSFile(bool rich)
{
    kit::IniFile companion(DeckSettingsPath);
    return SaveQZSFile(rich, companion);
}

bool ComposeDeckSave(bool rich, kit::IniFile& companion, DeckSaveBytes& save, bool deckNotOurs)
{
    save = DeckSaveBytes{};
    bool ok = true;

    // The source is rewritten only when it was changed: an unchanged deck may have been loaded
    // with losses (pairs past 5000, cut values, dropped comment lines) that must not reach the
    // file. The unpacked source of a compiled or test deck is never written.
    const bool rewriteSource =
        !deckNotOurs && ReadOnlyDeck != 1 && FileKind == fkSource && DeckModified && (rich || DeckTable);
    save.stamp = DeckFileStamp;
    if (rewriteSource) {
        // The limit the next open applies: the one of the companion file written here.
        const int twoK = companion.readInt(SettingsSection, QStringLiteral("TwoKLimit"), 0);
        QString newStamp;
        save.writeSource = composeSource(rich, twoK == 1 ? PlainPairLimit2K : PlainPairLimit, save.source, newStamp);
        if (save.writeSource)
            save.stamp = newStamp;
        else
            ok = false;
    }

    // A twin deck beside this one (a.qzu beside a.qzs) reads the same companion: it holds at most
    // one of the two decks' progress, and this deck writes none of it (the open said so).
    if (CompanionSharedByTwin)
        return ok;

    const QString today = QString::number(Today).rightJustified(8, QLatin1Char('0'));
    companion.writeString(SettingsSection, QStringLiteral("LastDayUsed"), today);
    if (rich)
        companion.writeString(SettingsSection, QStringLiteral("IntroAudio"), IntroAudio);

    // The file with the progress lines names the deck version they belong to.
    const QString& stamp = save.stamp;
    auto stampInto = [&stamp](kit::IniFile& file) {
        if (stamp.isEmpty())
            file.removeKey(SettingsSection, DeckStampKey);
        else
            file.writeString(SettingsSection, DeckStampKey, stamp);
    };
    const bool ownStats = MultiUser == 1 &&
                          QFileInfo(StatsFilePath).absoluteFilePath() != QFileInfo(DeckSettingsPath).absoluteFilePath();
    // Another copy studying the same deck may have saved since this one read these files: what it
    // studied and the options it changed are kept, not written over.
    QString unreadable;
    if (MergeCompanionChanges(companion, ownStats ? StatsFilePath : DeckSettingsPath, &unreadable) ==
        CompanionMerge::Unreadable) {
        save.companionRefusal = unreadable;
        save.writeSource = false;
        return false;
    }
    const QString progressPath = ownStats ? StatsFilePath : DeckSettingsPath;
    bool writeProgress = true;
    bool writeCompanion = true;
    if (deckNotOurs) {
        // The deck on disk is another copy's: its numbering and its version stamp stay, and this
        // copy's records go to its pairs. Files that went with the deck are not made again.
        const kit::IniFile disk(progressPath);
        writeProgress = disk.existed();
        writeCompanion = QFileInfo::exists(DeckSettingsPath);
        save.progressLines = ProgressInDiskOrder(disk);
        save.stamp = disk.readString(SettingsSection, DeckStampKey);
    } else {
        save.progressLines = BuildPairStatsBlock();
    }
    if (ownStats) {
        kit::IniFile stats = kit::IniFile::replacing(StatsFilePath);
        stats.writeString(SettingsSection, QStringLiteral("LastDayUsed"), today);
        stampInto(stats);
        ReplacePairStatsBlock(stats, save.progressLines);
        if (writeProgress)
            save.progressFiles.emplace_back(StatsFilePath, stats.toBytes());
        removeProgressLines(companion);
        companion.removeKey(SettingsSection, DeckStampKey);
    } else {
        stampInto(companion);
        ReplacePairStatsBlock(companion, save.progressLines);
    }
    if (writeCompanion)
        save.progressFiles.emplace_back(DeckSettingsPath, companion.toBytes());
    return ok;
}

void NoteDeckSourceWritten(bool rich, const DeckSaveBytes& save)
{
    DeckModified = false;
    DeckFileStamp = save.stamp;
    NoteDeckOnDisk(DeckPath, save.source, rich);
    ForgetUnsavedPairs();
    if (!rich)
        DeckSourceEscapes = 2;
}

bool SaveQZSFile(bool rich, kit::IniFile& companion)
{
    const bool showCursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (showCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    // Through the gate (under the edit lock, so that another copy's structural edit is not under
    // way meanwhile): the deck must still be the one loaded, with no interrupted edit beside it.
    // One another copy changed or removed is not written; the progress still is, pair by pair
    // into what is on disk. Every message of the save waits until the lock is released.
    // A compiled study file's progress is guarded by the lock of its companion beside the archive:
    // two students of one archive merge their progress as two of one source deck do.
    DeckWriteGate gate(DeckWriteKind::Save, ProgressLockDeck());
    LastDeckWriteRefusal = DeckWriteRefusal::None;
    LastSaveMergedProgress = false;
    DeckWriteResult entered;
    if ((FileKind == fkSource && LoadedDeckDisk.known()) || FileKind == fkStudy) {
        entered = gate.enter();
        if (!entered.allowed()) {
            LastDeckWriteRefusal = entered.refusal;
            if (showCursor)
                QGuiApplication::restoreOverrideCursor();
            ShowDeckWriteRefusal(entered);
            return false;
        }
    }
    const bool notOurs = entered.deckNotOurs;
    if (notOurs)
        LastDeckWriteRefusal = DeckWriteRefusal::Changed;

    DeckSaveBytes save;
    bool ok = ComposeDeckSave(rich, companion, save, notOurs);
    QString error;
    if (!save.companionRefusal.isEmpty()) {
        ReportCompanionRefusal(save.companionRefusal);
        gate.release();
        if (showCursor)
            QGuiApplication::restoreOverrideCursor();
        return false;
    }

    // Deck and progress are two writes: the deck goes first. A save cut short between them leaves
    // the edits on disk with the progress of before (the next open reports the stamps that
    // differ); the other order would leave edit times for edits that were never written.
    if (save.writeSource) {
        if (kit::AtomicFile::write(DeckPath, save.source, rich ? kit::FileLimits::RichDeck : kit::FileLimits::PlainDeck,
                                   &error)) {
            NoteDeckSourceWritten(rich, save);
        } else {
            ReportDeckWriteFailure(DeckPath, error);
            ok = false;
        }
    } else if (!notOurs && ReadOnlyDeck != 1 && FileKind == fkSource && DeckModified && !rich && !DeckTable) {
        DeckModified = false;  // nothing to write
    }

    bool progressWritten = true;
    for (const auto& [path, bytes] : save.progressFiles) {
        if (kit::AtomicFile::write(path, bytes, kit::FileLimits::Settings, &error)) {
            NoteCompanionWritten(path, bytes);
        } else {
            ReportDeckWriteFailure(path, error);
            ok = false;
            progressWritten = false;
        }
    }
    if (progressWritten && !save.progressFiles.empty()) {
        // What the next merge compares with: this copy's records, in its own numbering.
        NoteCompanionSaved(notOurs ? BuildPairStatsBlock() : save.progressLines);
        LastSaveMergedProgress = notOurs;
    }

    gate.release();
    if (showCursor)
        QGuiApplication::restoreOverrideCursor();
    if (!notOurs)
        return ok;

    // Said after the lock is released: what was kept and what was not. A copy that only studied
    // lost nothing, and is told nothing.
    const bool progressKept = progressWritten && !save.progressFiles.empty();
    if (!DeckModified && progressKept)
        return true;
    DeckWriteResult said = entered;
    said.refusal = DeckWriteRefusal::Changed;
    if (DeckModified)
        said.text += QStringLiteral("  Your edits of its pairs were not saved.");
    if (progressKept)
        said.text += QStringLiteral("  Your progress (the Q&A status of each pair) and option settings were saved, "
                                    "pair by pair, into ") +
                     QDir::toNativeSeparators(save.progressFiles.front().first) + QLatin1Char('.');
    else if (progressWritten)
        said.text += QStringLiteral("  Its companion file is gone too, so your progress (the Q&A status of each "
                                    "pair) and option settings were not saved.");
    else
        said.text += QStringLiteral("  Your progress (the Q&A status of each pair) and option settings could not be "
                                    "saved either (see the message before).");
    ShowDeckWriteRefusal(said);
    return false;
}

void FreePairData()
{
    DeckModified = false;
    ForgetDeckOnDisk();
    ForgetCompanionFiles();
    ForgetUnsavedPairs();
    ForgetComposedRows();
    ParsedSide = TPairSideText{};
    CurrentSide = TPairSide{};
    AnswerWork = TAnswerWork{};
    FreePairArrays();
    IncludedCategories.clear();
    PairTextStore.reset();
    FreeTestAnswers();
}

} // namespace qm

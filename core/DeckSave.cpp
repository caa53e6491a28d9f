#include "core/DeckFiles.h"

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "core/PairStats.h"
#include "core/PlainSource.h"
#include "core/QZSDataObj.h"
#include "kit/AtomicFile.h"
#include "kit/Dialogs.h"
#include "kit/TextCodec.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>

namespace qm {

namespace {

void reportWriteFailure(const QString& path, const QString& error)
{
    kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                          QStringLiteral("The file ") + path + QStringLiteral(" could not be written (") + error +
                              QStringLiteral("). The previous version of the file was kept."),
                          kit::MsgIcon::Error);
}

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

bool writeSource(bool rich, int pairLimit)
{
    QString error;
    if (rich) {
        if (!kit::AtomicFile::write(DeckPath, DeckDocument.toNative(), &error)) {
            reportWriteFailure(DeckPath, error);
            return false;
        }
        return true;
    }
    if (!DeckTable)
        return true;
    if (DeckSourceCut) {
        kit::Dialogs::message(
            QStringLiteral("Cannot Save File"),
            DeckPath + QStringLiteral(" holds more than 5000 pairs and only the first 5000 were loaded. It is not "
                                      "rewritten, since the pairs past 5000 would be lost; save the deck under a "
                                      "new name to keep the edits."),
            kit::MsgIcon::Error);
        return false;
    }
    int failedPair = 0;
    const QString text = ComposePlainSource(*DeckTable, PairCount, IntroAudio, pairLimit, &failedPair);
    if (failedPair > 0) {
        kit::Dialogs::message(
            QStringLiteral("Cannot Save File"),
            QStringLiteral("Pair ") + QString::number(failedPair) +
                QStringLiteral(" is too long to be stored in the plain-text file ") + DeckPath +
                (pairLimit < PlainPairLimit ? QStringLiteral(" under its limit of 2000 characters a pair")
                                            : QString()) +
                QStringLiteral(". The file was not changed. Shorten the pair, or save the deck as a rich-text "
                               "(.qzu) file."),
            kit::MsgIcon::Error);
        return false;
    }
    if (!kit::AtomicFile::write(DeckPath, EncodeSourceText(text, DeckSourceEncoding), &error)) {
        reportWriteFailure(DeckPath, error);
        return false;
    }
    DeckSourceEscapes = 2;
    return true;
}

} // namespace

bool SaveQZSFile(bool rich)
{
    kit::IniFile companion(DeckSettingsPath);
    return SaveQZSFile(rich, companion);
}

bool SaveQZSFile(bool rich, kit::IniFile& companion)
{
    const bool showCursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (showCursor)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));

    const QString today = QString::number(Today).rightJustified(8, QLatin1Char('0'));
    companion.writeString(SettingsSection, QStringLiteral("LastDayUsed"), today);
    if (rich)
        companion.writeString(SettingsSection, QStringLiteral("IntroAudio"), IntroAudio);

    bool ok = true;
    QString error;
    const bool ownStats = MultiUser == 1 &&
                          QFileInfo(StatsFilePath).absoluteFilePath() != QFileInfo(DeckSettingsPath).absoluteFilePath();
    if (ownStats) {
        kit::IniFile stats;
        stats.load(StatsFilePath);
        stats.mutableLines().clear();
        stats.writeString(SettingsSection, QStringLiteral("LastDayUsed"), today);
        ReplacePairStatsBlock(stats);
        if (!stats.saveAs(StatsFilePath, &error)) {
            reportWriteFailure(StatsFilePath, error);
            ok = false;
        }
        removeProgressLines(companion);
    } else {
        ReplacePairStatsBlock(companion);
    }
    if (!companion.saveAs(DeckSettingsPath, &error)) {
        reportWriteFailure(DeckSettingsPath, error);
        ok = false;
    }

    // The source is rewritten only when it was changed: an unchanged deck may have been loaded
    // with losses (pairs past 5000, cut values, dropped comment lines) that must not reach the
    // file. The unpacked source of a compiled or test deck is never written.
    if (ReadOnlyDeck != 1 && FileKind == fkSource && DeckModified) {
        // The limit the next open applies: the one of the companion file written just now.
        const int twoK = companion.readInt(SettingsSection, QStringLiteral("TwoKLimit"), 0);
        if (writeSource(rich, twoK == 1 ? PlainPairLimit2K : PlainPairLimit))
            DeckModified = false;
        else
            ok = false;
    }

    if (showCursor)
        QGuiApplication::restoreOverrideCursor();
    return ok;
}

void FreePairData()
{
    DeckModified = false;
    ParsedSide = TPairSideText{};
    CurrentSide = TPairSide{};
    AnswerWork = TAnswerWork{};
    FreePairArrays();
    IncludedCategories.clear();
    PairTextStore.reset();
    FreeTestAnswers();
}

} // namespace qm

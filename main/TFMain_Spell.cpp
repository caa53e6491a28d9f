#include "main/TFMain.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/SpellDialogs.h"
#include "main/HelpMenu.h"
#include "main/ProductTexts.h"
#include "study/StudyTimerGuard.h"

#include <QAction>
#include <QUrl>

namespace qm {

namespace {

/// Whether pair n holds a word the check would stop at, read from the deck table. A pair without
/// one is passed over without loading it into the editor, which makes a large deck's check take
/// moments instead of minutes; what the editor would show is the same text.
bool pairNeedsCheck(kit::Speller& speller, int n)
{
    static constexpr int Columns[] = {colQuestion, colChoice1,  colChoice2,  colChoice3,  colChoice4,  colChoice5,
                                      colChoice6,  colHint1,    colHint2,    colHint3,    colAnswer,   colFillIn1,
                                      colFillIn2,  colFillIn3,  colFillIn4,  colFillIn5,  colFillIn6,  colComment1,
                                      colComment2, colComment3};
    if (!DeckTable || n < 1 || n > DeckTable->rows)
        return false;
    for (const int column : Columns) {
        const QString text = DeckTable->cell(n - 1, column).content.plainText();
        // The kind text of a true/false or yes/no pair is no text of the user's.
        if (column == colChoice1 && (text == QStringLiteral("TrueFalse Pair") || text == QStringLiteral("YesNo Pair")))
            continue;
        if (speller.hasMisspelt(text))
            return true;
    }
    return false;
}

/// A page listing Hunspell dictionaries by language, each a ".aff" and ".dic" pair named after
/// its language, ready for the dictionaries folder.
const QString DictionariesPage = QStringLiteral("https://github.com/LibreOffice/dictionaries");

} // namespace

void TFMain::setupSpellCommands()
{
    connect(LrnSpellCheckCurrentDeck, &QAction::triggered, this, &TFMain::TutrSpellCheckCurrentDeckClick);
    connect(LrnConfigureSpellChecker, &QAction::triggered, this, &TFMain::TutrConfigureSpellCheckerClick);
    connect(LrnDownloadDictionaries, &QAction::triggered, this, &TFMain::TutrDownloadDictionariesClick);
}

void TFMain::TutrSpellCheckCurrentDeckClick()
{
    if (!DeckOpen || !EditorPrologue())
        return;
    AddingPair = false;
    FEditor->SetupSpeller();
    kit::Speller& speller = *FEditor->Speller;
    SpellStartPage = TFEditor::pgQuickDeck;
    speller.beginSequence();
    SpellFirstPage = true;
    if (speller.reportMissingDictionary(this)) {
        speller.endSequence(this);
        return;
    }
    // Showing and hiding the editor for every pair writes its window settings: once for the run.
    SettingsWriteBatch batch;
    bool keepEditor = false;
    try {
        for (int n = 1; n <= PairCount; ++n) {
            if (!pairNeedsCheck(speller, n))
                continue;
            CurrentPairNo = n;
            FEditor->show();
            FEditor->SpellCheckQ();
            FEditor->SpellCheckA();
            FEditor->SpellCheckHC();
            // Only a pair the check changed is stored, so that a deck without spelling mistakes
            // stays unmodified and keeps its edit dates. A store a limit refused leaves the editor
            // on that pair with its corrections, for the user to finish.
            if (FEditor->isVisible() && (PairEdited || FEditor->IntroChanged) && !FEditor->SavePair(0)) {
                keepEditor = true;
                speller.setCancelled(true);
                break;
            }
            FEditor->hide();
            if (speller.cancelled())
                break;
        }
    } catch (...) {
        // The editor goes and the sequence ends before the error is reported.
        FEditor->hide();
        speller.setCancelled(true);
        speller.endSequence();
        throw;
    }
    if (keepEditor) {
        speller.endSequence(FEditor);
        FEditor->raise();
        FEditor->activateWindow();
        return;
    }
    if (FEditor->isVisible())
        FEditor->hide();
    speller.endSequence(this);
    CurrentPairNo = SavedPairNo;
    showQuestionWindow();
    ResumeStudyTimers();
}

void TFMain::TutrConfigureSpellCheckerClick()
{
    if (!FEditor)
        SetupEditor();
    FEditor->SetupSpeller();
    kit::ConfigureSpeller(*FEditor->Speller, this);
}

void TFMain::TutrDownloadDictionariesClick()
{
    if (!ShellOpenUrl(QUrl(DictionariesPage)))
        kit::Dialogs::show(QStringLiteral("Quizmark cannot automatically access your web browser.  Please visit us on "
                                          "the web at ") +
                               MakerWebAddress,
                           this);
}

} // namespace qm

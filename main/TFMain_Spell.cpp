#include "main/TFMain.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "kit/Dialogs.h"
#include "kit/SpellDialogs.h"
#include "main/HelpMenu.h"
#include "main/ProductTexts.h"

#include <QAction>
#include <QUrl>

namespace qm {

namespace {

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
    // Showing and hiding the editor for every pair writes its window settings: once for the run.
    SettingsWriteBatch batch;
    bool keepEditor = false;
    try {
        for (int n = 1; n <= PairCount; ++n) {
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

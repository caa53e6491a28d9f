/*
 * Forwards TFMain's menu work to free functions of the qm namespace, and builds the Help menu.
 * Most Help items run through HelpContentsClick, which hands the item's object name to
 * HelpMenuCommand. The startup tips and the warning reset are handled here instead.
 */
#include "main/TFMain.h"

#include "core/Globals.h"
#include "core/WarningSlots.h"
#include "main/HelpMenu.h"
#include "main/MenuState.h"
#include "main/ProductTexts.h"
#include "main/TFStats.h"
#include "main/TFTips.h"
#include "main/UsedFileMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace qm {

void TFMain::SetProductStrings()
{
    // The qm:: qualifier calls the namespace function; an unqualified call would find this member
    // and recurse.
    qm::SetProductStrings();
}

void TFMain::UpdateUsedFileMenu()
{
    qm::UpdateUsedFileMenu(File1);
}

void TFMain::InitMenus()
{
    // The question and answer windows carry the same pair commands; they are found by name.
    QList<QObject*> roots{this};
    // The question and answer windows are found among the top-level windows by object name. Each
    // one found is added to the roots and given this window's shortcuts; if none exists yet, only
    // this window is set up.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("TFQuestion") || top->objectName() == QLatin1String("TFAnswer")) {
            roots.append(top);
            ShareShortcutsWith(top);
        }
    }
    qm::InitMenus(roots);
}

void TFMain::setupHelpMenu()
{
    // HelpMenuCommand dispatches on the object name, so each name must match the command it
    // expects.
    auto item = [this](const char* name, const QString& text) {
        QAction* action = Help1->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, action] { HelpContentsClick(action); });
        return action;
    };
    HelpContents = item("HelpContents", QStringLiteral("&Contents"));
    HelpTutorial = item("HelpTutorial", QStringLiteral("&Tutorial"));
    HelpImproveEffectiveness = item("HelpImproveEffectiveness", QStringLiteral("&Make Study More Efficient"));
    HelpOtherProducts = item("HelpOtherProducts", QStringLiteral("&Other Northgrove Products"));
    Help1->addSeparator();
    HelpOpenStartupTips = item("HelpOpenStartupTips", QStringLiteral("Open &Startup Tips Dialog..."));
    // This item has its own handler and never reaches HelpMenuCommand.
    HelpReenableWarnings = Help1->addAction(QStringLiteral("&Reenable All Disabled Warning Dialogs"));
    HelpReenableWarnings->setObjectName(QStringLiteral("HelpReenableWarnings"));
    connect(HelpReenableWarnings, &QAction::triggered, this, [] { ReenableAllWarningDialogs(); });
    Help1->addSeparator();
    HelpVisitWebSite = item("HelpVisitWebSite", QStringLiteral("&Visit Northgrove's Web Site..."));
    HelpTechSupport = item("HelpTechSupport", QStringLiteral("&E-mail Tech Support..."));
    HelpCheckVersion = item("HelpCheckVersion", QStringLiteral("Check &For Latest Version..."));
    HelpUpdateEmail = item("HelpUpdateEmail", QStringLiteral("&Update My Email Address..."));
    HelpDownloadStudyDecks = item("HelpDownloadStudyDecks", QStringLiteral("&Download Free Study Decks..."));
    HelpDownloadAdditionalSkins = item("HelpDownloadAdditionalSkins", QStringLiteral("Download Additional S&kins..."));
    Help1->addSeparator();
    HelpAbout = item("HelpAbout", QStringLiteral("&About..."));
}

bool TFMain::ShowStartupTips()
{
    TFTips tips(this);
    // True only when the dialog was accepted.
    return tips.ShowModal() == QDialog::Accepted;
}

void TFMain::FileStatisticsClick()
{
    if (!DeckOpen)
        return;
    TFStats stats(this);
    stats.ShowModal();
}

void TFMain::HelpContentsClick(QAction* sender)
{
    if (!sender)
        return;
    // The startup tips dialog is run here; every other item goes to HelpMenuCommand by name.
    if (sender == HelpOpenStartupTips) {
        ShowStartupTips();
        return;
    }
    HelpMenuCommand(sender->objectName(), this);
}

void TFMain::FileTellAFriendClick()
{
    qm::FileTellAFriend();
}

} // namespace qm

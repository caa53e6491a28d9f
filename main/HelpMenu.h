#pragma once

// The Help menu and "Tell a Friend" of the main window. TFMain.HelpContentsClick
// passes the clicked item's objectName to HelpMenuCommand.

#include <QString>

class QUrl;
class QWidget;

namespace qm {

// HelpCtxTutorial (6) and HelpCtxOtherProducts (24) are globals of core/Globals.h; the other
// contexts are in main/HelpTopics.h.

/// Opens a web page or a new mail through the desktop; false when that failed.
bool ShellOpenUrl(const QUrl& url);

/// "&Visit Northgrove's Web Site..." (also the About box's icons); a plain message when it fails.
void VisitWebSite();
/// "Tell a Friend About &Quizmark..." (TFMain.FileTellAFriendClick).
void FileTellAFriend();

/// Runs the Help menu item named itemName (HelpContents, HelpTutorial, HelpImproveEffectiveness,
/// HelpOtherProducts, HelpAbout, HelpVisitWebSite, HelpTechSupport, HelpCheckVersion,
/// HelpUpdateEmail, HelpDownloadStudyDecks, HelpDownloadAdditionalSkins). Returns false for an
/// item it does not handle (HelpOpenStartupTips belongs to the tips window).
bool HelpMenuCommand(const QString& itemName, QWidget* parent = nullptr);

} // namespace qm

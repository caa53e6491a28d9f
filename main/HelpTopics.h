#pragma once

// Help topics by context number, for every window's help button and F1 key: the pages live in
// the shared files folder's "Help Files" (installed from data/Help Files).

class QWidget;

namespace qm {

/// Help contexts of the windows that open help.
enum THelpContext : int {
    hcContents = 0,
    hcPairOrder = 3,
    hcTutorial = 6,
    hcOptions = 9,
    hcEditor = 10,
    hcPrintTables = 11,
    hcQuestionWindow = 16,
    hcOtherProducts = 24,
    hcOptionsColors = 29,
    hcOptionsView = 39,
    hcStudyModes = 40,
    hcOptionsFolders = 41,
    hcImproveEffectiveness = 51,
    hcFindReplace = 66,
    hcPrintCards = 79,
    hcFolderPicker = 1000,
};

/// Points the help window at the shared files folder's help pages. Called at start-up, once the
/// program's folders are known, so that every window's Help button and F1 find their page.
void SetHelpFolder();

/// Shows the topic of context in the help window, on top of asker's window; false when its page
/// is missing.
bool ShowHelpTopic(int context, QWidget* asker = nullptr);

} // namespace qm

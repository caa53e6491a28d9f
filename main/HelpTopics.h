#pragma once

// Help topics by context number, for every window's help button and F1 key: the pages live in
// the shared files folder's "Help Files" (installed from data/Help Files).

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

/// Shows the topic of context in the help window; false when its page is missing.
bool ShowHelpTopic(int context);

} // namespace qm

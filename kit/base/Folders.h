#pragma once

#include <QString>

namespace qm::kit {

/// The program's special folders on Linux (in place of the Windows shell folders).
/// Tests point HOME and the XDG variables at a temporary folder before asking.
class Folders {
public:
    /// Where the program settings live: $XDG_CONFIG_HOME/Northgrove Software/QMLEARNER_100 (not created here).
    static QString applicationData();
    /// $XDG_DATA_HOME/Quizmark/Shared Quizmark Files (not created here).
    static QString sharedFiles();
    /// The user's documents folder + "/My Quizmark Files" (not created here).
    static QString userFiles();
    /// The user's documents folder itself.
    static QString documents();
    /// The folder holding what the program installs (examples, tutorial, cheers, skins, help,
    /// dictionaries): the build tree's data/ when run from there, else the installed share folder.
    static QString installedData();
    /// Files the build makes (the compiled demo archives): the build tree's generated-data/ when run
    /// from there, else the same folder as installedData().
    static QString generatedData();
    /// Tests: installedData() answers path instead (an empty path restores the rule above).
    static void setInstalledDataForTests(const QString& path);
};

} // namespace qm::kit

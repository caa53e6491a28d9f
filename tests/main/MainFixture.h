#pragma once

#include "core/Globals.h"
#include "core/Settings.h"
#include "tests/TestFiles.h"
#include "tests/main/StudyWindows.h"

#include <memory>

namespace qm::test {

/// What a case of the whole program starts with: its own home (also the current folder), the
/// program's state and settings cache reset, and the main, question and answer windows. All of it
/// is undone in reverse order when it goes, so the next case starts from nothing of this one.
class MainFixture {
public:
    /// WindowsLater: a case that sets something up first (a file the start reads, a fake player)
    /// makes windows itself when it is ready.
    enum class Start { WithWindows, WindowsLater };

    explicit MainFixture(Start start = Start::WithWindows) : current(home.path())
    {
        ResetProgramState();
        ResetSettingsCache();
        if (start == Start::WithWindows)
            windows = std::make_unique<StudyWindows>();
    }
    ~MainFixture()
    {
        windows.reset();
        ResetSettingsCache();
    }
    MainFixture(const MainFixture&) = delete;
    MainFixture& operator=(const MainFixture&) = delete;

    bool isValid() const { return home.isValid(); }
    /// The folder name in the home, made when missing.
    QString folder(const QString& name) const
    {
        const QString path = home.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    PrivateHome home;
    CurrentFolderGuard current;
    std::unique_ptr<StudyWindows> windows;
};

} // namespace qm::test

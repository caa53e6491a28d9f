#pragma once

// The study-window tests' common start: a fixed day and seed, and the small "cycle" deck copied
// into a fresh folder and loaded the way opening it would, with the fake media player and empty
// hooks. What each test needs beyond that, it sets after the call.

#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "tests/TestFiles.h"
#include "tests/fakes/FakeMediaBackend.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace qm::test {

/// Opens the fixture deck in dir as the open deck (no window is made). extraFiles are created
/// beside the deck first (sounds and pictures the deck names): a sound holds the first bytes of a
/// wave file, anything else nothing. A failure is a test failure.
inline void openCycleDeck(const QTemporaryDir& dir, const QStringList& extraFiles = {})
{
    SharedFilesDir = dir.path() + QStringLiteral("/shared");
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    SetFixedRandomSeedForTests(20240107u);
    const QString deckPath = dir.filePath(QStringLiteral("cycle.qzs"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/study/cycle.qzs"), deckPath));
    QFile(deckPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& name : extraFiles) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (name.endsWith(QLatin1String(".WAV"), Qt::CaseInsensitive))
            file.write(soundBytes());
    }
    DeckPath = deckPath;
    DeckDir = dir.path() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deckPath);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    WriteFileOptions(false);
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    DeckOpen = true;
    QAMode = qaEqual;
    FakeMediaBackend::install();
    SelectionHooks = {};
    SelectionHooks.ExitDeckCommand = [] { DeckOpen = false; };
    StudyHooks = {};
}

} // namespace qm::test

#pragma once

// The rules of opening a deck that need no window: which files are decks, where a student's
// statistics file lives, what a student ID may be.

#include <QString>

namespace qm {

/// The file kind of a deck path by its extension (any letter case): fkSource for .qzs and .qzu,
/// fkTest for .qzt, fkStudy for .qzz; -1 for any other extension.
int DeckFileKindFor(const QString& deckPath);

/// The introduction file of a deck: the path with its last three characters replaced by "int".
QString IntroFileFor(const QString& deckPath);

enum class StudentIDCheck { Empty, WrongLength, BadCharacters, Ok };
/// A typed student ID: exactly four letters or digits (it becomes part of a file name).
StudentIDCheck CheckStudentID(const QString& id);

/// The per-student statistics file of multi-user mode. id: the upper-cased 4-character ID;
/// companionPath: the deck's companion file as already placed (below QMStats for a read-only deck).
QString PerStudentStatsPath(const QString& deckPath, const QString& companionPath, const QString& id, int storeLocal,
                            bool readOnlyDeck, const QString& sharedFilesDir);

} // namespace qm

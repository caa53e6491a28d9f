#pragma once

// The recent-file list: the nine deck files used last, most recent first, kept in
// the program settings file under "UsedFilePath1".."UsedFilePath9".

// UsedFiles (entry 1 the most recent, an empty entry is free) and UsedFileCount (the highest used
// entry, 0 when all are empty) are globals of core/Globals.h.

#include "core/Globals.h"

#include <QString>

namespace qm {

/// The settings key of entry n: "UsedFilePath" + n.
QString UsedFileKey(int n);
/// Reads the nine keys into UsedFiles and sets UsedFileCount.
void CountUsedFiles();
/// Whether a listed path names the deck at path: the same spelling, or a spelling in other capitals
/// of the same file (a FAT stick or an SMB share finds either).
bool SameDeckFile(const QString& listed, const QString& path);
/// Makes path entry 1 (a path already listed as the same deck file moves to the top in the new
/// letter case; otherwise entry 9 drops off) and writes the entries that are not empty.
void AddUsedFile(const QString& path);
/// Removes path (exact match, last occurrence), moves later entries up and writes all nine keys.
void RemoveUsedFile(const QString& path);
/// Empties all nine entries and writes all nine keys ("Clear Used File List").
void ClearUsedFiles();
/// Menu caption of entry index + 1: "&" + number + two blanks + path; empty for an empty entry.
QString UsedFileCaption(int index);
/// The shortened display form of a path or of a whole menu caption.
QString ShortenFilePath(const QString& text);
/// A deck's name or path as shown to the user, spelled as on disk (a name in capitals names another
/// file here). A compiled study file or a test is studied from the source unpacked out of it: the
/// extension's last letter becomes the archive's ("z" or "t"), in the case of the letter before it.
QString ShownDeckName(const QString& text, int fileKind);

} // namespace qm

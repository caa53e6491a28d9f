#include "core/DeckDiskStamp.h"

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/FileLimits.h"
#include "kit/base/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace qm {

void NoteDeckOnDisk(const QString& path, const QByteArray& bytes, bool rich)
{
    LoadedDeckDisk.path = QFileInfo(path).absoluteFilePath();
    LoadedDeckDisk.size = bytes.size();
    LoadedDeckDisk.hash = DeckBytesStamp(bytes);
    LoadedDeckDisk.rich = rich;
}

void NoteDeckOnDisk(const QString& path, const QByteArray& bytes)
{
    NoteDeckOnDisk(path, bytes, RichTextSource);
}

void ForgetDeckOnDisk()
{
    LoadedDeckDisk = DeckDiskStamp{};
    DeckChangedElsewhere = false;
}

DeckOnDisk CompareDeckOnDisk(QString* error)
{
    if (!LoadedDeckDisk.known())
        return DeckOnDisk::AsNoted;
    // The deck on disk is still of the kind it was noted as: a rich deck being saved as plain text
    // is larger than any plain one may be.
    const kit::FileLimit limit = LoadedDeckDisk.rich ? kit::FileLimits::RichDeck : kit::FileLimits::PlainDeck;
    const kit::Paths::FileRead file = kit::Paths::read(LoadedDeckDisk.path, limit);
    if (file.status == kit::Paths::ReadStatus::Missing)
        return DeckOnDisk::Missing;
    if (!file) {
        if (error)
            *error = file.error;
        return DeckOnDisk::Unreadable;
    }
    // A change of the same length is still a change: the bytes decide.
    if (file.bytes.size() != LoadedDeckDisk.size || DeckBytesStamp(file.bytes) != LoadedDeckDisk.hash)
        return DeckOnDisk::Changed;
    return DeckOnDisk::AsNoted;
}

} // namespace qm

#include "main/TFMain.h"

#include "core/Globals.h"
#include "kit/Dialogs.h"

#include <QApplication>
#include <QFileInfo>

namespace qm {

int TFMain::CheckSaveAsQZS()
{
    const kit::MsgResult answer = kit::Dialogs::message(
        QStringLiteral("Warning"),
        QStringLiteral("This file was in .QZS format (old source format) when it was opened.  If it is  saved using "
                       "this format any mixed font, font styles and Unicode characters used in this editing session "
                       "will be lost.  Click \"Yes\" to save the edits in .QZS format, \"No\" to save the edits in "
                       ".QZU Format (new Unicode source format) or \"Cancel\" to return to the currently-open file"),
        kit::MsgIcon::Warning, kit::MsgButtons::YesNoCancel, this);
    if (answer == kit::MsgResult::Yes)
        return 1;
    if (answer == kit::MsgResult::No)
        return 2;
    return 3;
}

void TFMain::DeckFileRenamed()
{
    // Closing checks that the opened file still exists: it is now the converted one.
    m_openedPath = DeckPath;
    QApplication::setApplicationDisplayName(QFileInfo(DeckPath).fileName());
    UpdateUsedFileMenu();
}

} // namespace qm

/*
 * Builds and refreshes the recent-file entries at the end of a menu. EnsureUsedFileItems appends
 * the separators, the clear item and UsedFileMax numbered items once, all hidden, and later finds
 * them by object name. UpdateUsedFileMenu calls it and has the recent files counted. It then
 * captions and shows one item for each non-empty caption, and shows the separators and the clear
 * item only when at least one entry is visible.
 */
#include "main/UsedFileMenu.h"

#include "core/RecentFiles.h"

#include <QAction>
#include <QMenu>

namespace qm {

namespace {

// A linear search over the menu's own actions by object name, returning null when no action has
// that name.
QAction* child(QMenu* menu, const QString& name)
{
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

QString usedFileName(int n)
{
    return QStringLiteral("UsedFile") + QString::number(n);
}

} // namespace

QAction* EnsureUsedFileItems(QMenu* menu)
{
    // The clear item marks a menu that is already built, so repeated calls add nothing.
    if (QAction* clear = child(menu, QStringLiteral("ClearUsedFile")))
        return clear;
    QAction* n20 = menu->addSeparator();
    n20->setObjectName(QStringLiteral("N20"));
    n20->setVisible(false);
    QAction* clear = menu->addAction(QStringLiteral("Clear Used File List"));
    clear->setObjectName(QStringLiteral("ClearUsedFile"));
    clear->setVisible(false);
    QAction* n21 = menu->addSeparator();
    n21->setObjectName(QStringLiteral("N21"));
    n21->setVisible(false);
    for (int n = 1; n <= UsedFileMax; ++n) {
        // The text "&n" makes the digit the item's shortcut, and the data holds the 1-based entry
        // number the owner reads.
        QAction* item = menu->addAction(QLatin1Char('&') + QString::number(n));
        item->setObjectName(usedFileName(n));
        item->setData(n);
        item->setVisible(false);
    }
    return clear;
}

void UpdateUsedFileMenu(QMenu* menu)
{
    EnsureUsedFileItems(menu);
    CountUsedFiles();
    bool anyShown = false;
    for (int n = 1; n <= UsedFileMax; ++n) {
        QAction* item = child(menu, usedFileName(n));
        // The captions are 0-based, so item n shows caption n-1, and an empty caption hides the
        // item.
        const QString caption = UsedFileCaption(n - 1);
        if (caption.isEmpty()) {
            item->setVisible(false);
        } else {
            // The caption's own "&" marks the entry's digit; one in the path is a letter of its name.
            const QString shown = ShortenFilePath(caption);
            // The first two characters are kept as they are, and each later "&" is doubled so Qt
            // draws it as a letter. For example, "&3 a&b.qzs" becomes "&3 a&&b.qzs".
            item->setText(shown.left(2) + QString(shown.mid(2)).replace(QLatin1Char('&'), QStringLiteral("&&")));
            item->setVisible(true);
            anyShown = true;
        }
    }
    for (const char* name : {"N20", "ClearUsedFile", "N21"})
        child(menu, QLatin1String(name))->setVisible(anyShown);
}

} // namespace qm

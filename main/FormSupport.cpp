/*
 * Gives the small forms the main window's look: that window is found by object name among the
 * top-level widgets, and its font and panel colour are used when it exists, the application's
 * defaults before. The settings font and colour are built straight from the global settings
 * values, and ApplyChosenSkin applies the configured skin and warns about one that was refused.
 */
#include "main/FormSupport.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>
#include <QWidget>

namespace qm {

QWidget* FindMainWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    // The first top-level widget with that name wins.
    for (QWidget* w : tops) {
        if (w->objectName() == QLatin1String("TFMain"))
            return w;
    }
    return nullptr;
}

QFont MainWindowFont()
{
    if (QWidget* main = FindMainWindow())
        return main->font();
    return QApplication::font();
}

QFont SettingsMainFont()
{
    QFont font(WFontName);
    // A size of zero or below becomes 8 points. The style bits combine: 1 bold, 2 italic, 4
    // underline, 8 strike-out, so 5 is bold and underlined.
    font.setPointSize(WFontSize > 0 ? WFontSize : 8);
    font.setBold(WFontStyle & 1);
    font.setItalic(WFontStyle & 2);
    font.setUnderline(WFontStyle & 4);
    font.setStrikeOut(WFontStyle & 8);
    return font;
}

QColor SettingsMainFontColor()
{
    const int number = WFontColor.trimmed().toInt();
    // Example: 255 gives pure red and 65280 pure green; text that is not a number reads as 0,
    // black.
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QColor MainPanelColor()
{
    if (QWidget* main = FindMainWindow()) {
        if (auto* panel = main->findChild<QWidget*>(QStringLiteral("Panel1")))
            return panel->palette().color(panel->backgroundRole());
        return main->palette().color(QPalette::Window);
    }
    return QApplication::palette().color(QPalette::Window);
}

kit::Skin ApplyChosenSkin()
{
    QString why;
    const kit::Skin skin = kit::Skins::apply(SharedFilesDir, MainSkin, &why);
    // Holds the last skin and reason reported, so the same pair met twice in a row warns once;
    // another skin or another reason warns again.
    static QString told;
    // A skin whose file is gone stands for the plain style without a word, as at start-up; one
    // that is there and refused is said so.
    const bool there = QFileInfo::exists(kit::Skins::skinPath(SharedFilesDir, MainSkin));
    if (!why.isEmpty() && there && told != MainSkin + QLatin1Char('\n') + why) {
        told = MainSkin + QLatin1Char('\n') + why;
        kit::Dialogs::message(QStringLiteral("Skin Not Used"),
                              QStringLiteral("The skin \"") + MainSkin + QStringLiteral("\" is not used: ") + why +
                                  QStringLiteral(". The plain style is used instead; choose another skin in Options."),
                              kit::MsgIcon::Warning);
    }
    return skin;
}

} // namespace qm

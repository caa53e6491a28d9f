#include "main/FormSupport.h"

#include "core/Globals.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace qm {

QWidget* FindMainWindow()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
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

} // namespace qm

#include "main/FormSupport.h"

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

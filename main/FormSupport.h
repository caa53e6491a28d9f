#pragma once

// What the small forms take from the main window: its font and its toolbar panel's colour.
// The main window is the top-level widget named "TFMain"; before it exists the application's
// font and palette stand in.

#include <QColor>
#include <QFont>

class QWidget;

namespace qm {

QWidget* FindMainWindow();
QFont MainWindowFont();
/// The background colour of the main window's toolbar panel Panel1.
QColor MainPanelColor();

} // namespace qm

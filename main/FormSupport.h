#pragma once

// What the small forms take from the main window: its font and its toolbar panel's colour.
// The main window is the top-level widget named "TFMain"; before it exists the application's
// font and palette stand in.

#include "kit/widgets/Skins.h"

#include <QColor>
#include <QFont>

class QWidget;

namespace qm {

QWidget* FindMainWindow();
QFont MainWindowFont();
/// The main font as the program settings give it ("WFontName", "WFontSize", "WFontStyle"), which
/// the main window takes when it shows; the start-up tips take it before that window has it.
QFont SettingsMainFont();
/// The colour of that font ("WFontColor": a decimal number, red in the low byte).
QColor SettingsMainFontColor();
/// The background colour of the main window's toolbar panel Panel1.
QColor MainPanelColor();
/// Applies the skin MainSkin names. A skin whose file is there but is not used is said so, with
/// the reason, once for each skin and reason (the start-up tips and the main window both apply
/// it); the plain style stands in. A skin whose file is gone stands for the plain style unsaid,
/// as the start-up rule has it.
kit::Skin ApplyChosenSkin();

} // namespace qm

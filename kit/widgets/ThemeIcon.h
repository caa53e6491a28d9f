#pragma once

#include <QIcon>
#include <QStyle>

class QString;

namespace qm::kit {

/// An icon by its freedesktop name (e.g. "document-open"): the desktop's icon theme when it can
/// draw it, else the Tango theme the program's packages install (PNG files in every category and
/// size), else the style's standard icon fallback. Never null while the style has the fallback.
QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback);

/// Whether ThemeIcon(name, ...) finds the icon in a theme rather than falling back to the style.
bool HasThemeIcon(const QString& name);

} // namespace qm::kit

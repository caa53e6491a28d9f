#include "kit/widgets/ThemeIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QString>

namespace qm::kit {

namespace {

QIcon findThemeIcon(const QString& name)
{
    // The desktop's theme first, when it can draw the icon: a theme of SVG-only symbolic icons
    // cannot without the SVG plugin, and then reports no sizes.
    QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    // Tango keeps its names in a handful of categories; a toolbar wants 22 or 24 pixels, a
    // larger screen font the bigger sizes.
    static const char* const categories[] = {"actions", "apps", "places", "mimetypes", "status", "devices"};
    static const char* const sizes[] = {"16x16", "22x22", "24x24", "32x32"};
    icon = QIcon();
    for (const QString& root : QIcon::themeSearchPaths())
        for (const char* category : categories) {
            bool found = false;
            for (const char* size : sizes) {
                const QString file = root + QStringLiteral("/Tango/") + QLatin1String(size) + QLatin1Char('/') +
                                     QLatin1String(category) + QLatin1Char('/') + name + QStringLiteral(".png");
                if (QFileInfo::exists(file)) {
                    icon.addFile(file);
                    found = true;
                }
            }
            if (found)
                return icon;
        }
    return {};
}

} // namespace

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    const QIcon icon = findThemeIcon(name);
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    return QApplication::style()->standardIcon(fallback);
}

bool HasThemeIcon(const QString& name)
{
    const QIcon icon = findThemeIcon(name);
    return !icon.isNull() && !icon.availableSizes().isEmpty();
}

} // namespace qm::kit

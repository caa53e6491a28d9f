/*
 * Finds skin files under the shared files folder, parses each one's panel colour line and the
 * style sheet after it, and rewrites the sheet's relative image urls to point into the skin's own
 * folder. apply() loads a skin, falling back to the plain one, and sets its sheet on the whole
 * application. It also stores the result in one function-local skin that current() returns.
 * chooseMainSkin() decides the start-up name from the stored setting, before anything is applied.
 */
#include "kit/Skins.h"

#include "kit/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qm::kit {

namespace {

// Built on first use and starting as the plain skin: the "None" name, an invalid colour and an
// empty sheet. apply() overwrites it and current() reads it.
Skin& currentSkin()
{
    static Skin skin{Skins::none(), QColor(), QString()};
    return skin;
}

} // namespace

QString Skins::skinPath(const QString& sharedFilesDir, const QString& name)
{
    return sharedFilesDir + QStringLiteral("/Skins/") + name + QStringLiteral(".skn");
}

// Example: "panelcolor= #336699\r\nQWidget{...}" gives a first line of "panelcolor= #336699" once
// trimmed (the CR goes too). The key matches whatever its case, the colour is "#336699", and the
// sheet is everything after the first LF. A file with no LF gives an empty sheet.
std::optional<Skin> Skins::parse(const QString& name, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QString first = (end < 0 ? text : text.left(end)).trimmed();
    static const QString key = QStringLiteral("PanelColor=");
    if (!first.startsWith(key, Qt::CaseInsensitive))
        return std::nullopt;
    const QColor colour = QColor::fromString(first.mid(key.size()).trimmed());
    if (!colour.isValid())
        return std::nullopt;
    return Skin{name, colour, end < 0 ? QString() : text.mid(end + 1)};
}

// Only rewritten matches move `last` forward; a skipped match stays inside the untouched span
// copied on the next rewrite or at the end. Example: url('Arrows/up.png') with skinFolder
// "/s/Skins" becomes url("/s/Skins/Arrows/up.png").
QString Skins::resolveImages(const QString& styleSheet, const QString& skinFolder)
{
    // url(path), url("path") or url('path'); a resource (":/...") or absolute path stays as it is.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(["']?)([^"')]*)\1\s*\))"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = url.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString path = m.captured(2).trimmed();
        if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(path))
            continue;
        out += QStringView(styleSheet).mid(last, m.capturedStart() - last);
        out += QStringLiteral("url(\"") + QDir(skinFolder).filePath(path) + QStringLiteral("\")");
        last = m.capturedEnd();
    }
    return out + QStringView(styleSheet).mid(last);
}

std::optional<Skin> Skins::load(const QString& sharedFilesDir, const QString& name)
{
    const QString path = skinPath(sharedFilesDir, name);
    const std::optional<QByteArray> bytes = Paths::readRegular(path, FileLimits::Skin);
    if (!bytes)
        return std::nullopt;
    std::optional<Skin> skin = parse(name, *bytes);
    // A style sheet names its images relative to the current folder, which the program moves to
    // each deck's folder: a skin's images are found beside the skin file instead.
    if (skin)
        skin->styleSheet = resolveImages(skin->styleSheet, QFileInfo(path).absolutePath());
    return skin;
}

// The noskins.txt check comes first, so it wins over any stored value. A stored "None" is kept
// without looking for a file.
MainSkinChoice Skins::chooseMainSkin(const QString& stored, const QString& sharedFilesDir, const QString& currentDir)
{
    if (QFileInfo::exists(QDir(currentDir).filePath(QStringLiteral("noskins.txt"))))
        return {none(), false};
    if (!stored.isEmpty()) {
        if (stored != none() && !QFileInfo::exists(skinPath(sharedFilesDir, stored)))
            return {none(), false};
        return {stored, false};
    }
    return {QStringLiteral("Blue Glow"), true};
}

// A name that fails to load leaves the plain skin in place, so the application's sheet is cleared
// rather than keeping the previous skin's.
Skin Skins::apply(const QString& sharedFilesDir, const QString& name)
{
    Skin skin{none(), QColor(), QString()};
    if (name != none())
        if (auto loaded = load(sharedFilesDir, name))
            skin = *loaded;
    // qobject_cast yields null when only a QCoreApplication exists; the sheet is then not set, but
    // the skin is still recorded as current.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(skin.styleSheet);
    currentSkin() = skin;
    return skin;
}

const Skin& Skins::current()
{
    return currentSkin();
}

} // namespace qm::kit

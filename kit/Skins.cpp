#include "kit/Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::kit {

namespace {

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

std::optional<Skin> Skins::load(const QString& sharedFilesDir, const QString& name)
{
    QFile file(skinPath(sharedFilesDir, name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(name, file.readAll());
}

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

Skin Skins::apply(const QString& sharedFilesDir, const QString& name)
{
    Skin skin{none(), QColor(), QString()};
    if (name != none())
        if (auto loaded = load(sharedFilesDir, name))
            skin = *loaded;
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

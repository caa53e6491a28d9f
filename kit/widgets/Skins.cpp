#include "kit/widgets/Skins.h"

#include "kit/base/Paths.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPalette>
#include <QPixmapCache>
#include <QSet>

#include <algorithm>
#include <climits>

namespace qm::kit {

namespace {

Skin& currentSkin()
{
    static Skin skin{Skins::none(), QColor(), QString()};
    return skin;
}

/// The menu and dialog text setMainText gave, if it was given.
struct MainText {
    QFont font;
    QColor colour;
    bool given = false;
};

MainText& mainText()
{
    static MainText text;
    return text;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool isCssSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

/// Whether path, found at its canonical place canonical, is a picture Qt may open: a regular file
/// inside the skin folder, within the size limit, whose header names a size it can show; size
/// takes that size.
bool checkedImage(const QString& canonical, const QString& folder, QSize* shown = nullptr)
{
    if (canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
        return false;
    const Paths::FileRead read = Paths::read(canonical, FileLimits::SkinImage);
    if (!read)
        return false;
    QBuffer buffer;
    buffer.setData(read.bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (shown)
        *shown = size;
    return reader.canRead() && size.isValid() && size.width() <= Skins::MaxImageSide &&
           size.height() <= Skins::MaxImageSide;
}

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

/// The canonical path of the picture a skin names by path, or an empty text when it names
/// anything but a checked picture of the skin folder. pixels takes its pixels and those of its
/// larger versions.
QString confinedImage(const QString& path, const QString& skinFolder, qint64& pixels)
{
    pixels = 0;
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char(':')) ||
        path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\'')) || hasControlCharacter(path))
        return {};
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
    const QString folder = QFileInfo(skinFolder).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    const QString canonical = QFileInfo(QDir(skinFolder).filePath(path)).canonicalFilePath();
    QSize size;
    if (!checkedImage(canonical, folder, &size) || canonical.contains(QLatin1Char('"')) ||
        hasControlCharacter(canonical))
        return {};
    qint64 found = pixelsOf(size);
    // On a screen of more than one device pixel a pixel, Qt looks for "<name>@2x.<ext>" (and up)
    // beside the picture and opens it unasked: such a file, when there is one, must pass too.
    const QFileInfo info(canonical);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = canonical.left(canonical.size() - suffix.size());
    for (int ratio = 2; ratio <= 9; ++ratio) {
        const QString larger = stem + QLatin1Char('@') + QString::number(ratio) + QLatin1Char('x') + suffix;
        const QFileInfo largerInfo(larger);
        if (largerInfo.exists() || largerInfo.isSymLink()) {
            QSize largerSize;
            if (!checkedImage(largerInfo.canonicalFilePath(), folder, &largerSize))
                return {};
            found += pixelsOf(largerSize);
        }
    }
    pixels = found;
    return canonical;
}

/// The properties a skin may set on the program's widgets through "qproperty-": flags and
/// choices among a widget's own values. Any other property may take text, markup, a file or a
/// whole style sheet, which Qt would read or open unchecked (a label's text may name a picture
/// anywhere, a browser's source any file), or a size that grows without bound.
bool allowedProperty(QStringView name)
{
    static const char* const allowed[] = {"alignment", "wordWrap", "flat", "frameShape", "frameShadow", "autoRaise"};
    return std::any_of(std::begin(allowed), std::end(allowed),
                       [name](const char* known) { return name == QLatin1String(known); });
}

/// Whether every "qproperty-" the sheet spells anywhere (in a rule, a comment or a string alike)
/// names an allowed property.
bool onlyAllowedProperties(const QString& styleSheet)
{
    static const QString prefix = QStringLiteral("qproperty-");
    for (qsizetype at = styleSheet.indexOf(prefix, 0, Qt::CaseInsensitive); at >= 0;
         at = styleSheet.indexOf(prefix, at + 1, Qt::CaseInsensitive)) {
        qsizetype end = at + prefix.size();
        while (end < styleSheet.size() && (styleSheet[end].isLetterOrNumber() || styleSheet[end] == QLatin1Char('_') ||
                                          styleSheet[end] == QLatin1Char('-')))
            ++end;
        if (!allowedProperty(QStringView(styleSheet).mid(at + prefix.size(), end - at - prefix.size())))
            return false;
    }
    return true;
}

QString sheetWithMainText(const Skin& skin)
{
    if (skin.name == Skins::none())
        return skin.styleSheet;
    const QString fitted = skin.styleSheet + QLatin1Char('\n') +
                           Skins::groupBoxTitleRule(mainText().given ? mainText().font : QApplication::font());
    if (!mainText().given)
        return fitted;
    return fitted + Skins::mainTextRule(mainText().colour);
}

} // namespace

bool Skins::validName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1String("..")) && !hasControlCharacter(name);
}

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

std::optional<QString> Skins::resolveImages(const QString& styleSheet, const QString& skinFolder, QString* why,
                                           qint64* pixels)
{
    auto refuse = [why](const QString& reason) -> std::optional<QString> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Qt's style sheet reader takes CSS escapes: "\75rl(" is a url( as well. A skin has no use
    // for them, and without them every url( is spelt with its three letters.
    if (styleSheet.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("its style sheet holds a backslash, which a skin may not use"));
    if (!onlyAllowedProperties(styleSheet))
        return refuse(QStringLiteral("its style sheet sets a widget property (\"qproperty-\") other than alignment, "
                                     "wordWrap, flat, frameShape, frameShadow and autoRaise"));
    const QString unreadable = QStringLiteral("a url( of its style sheet is not closed or cannot be read safely");
    QSet<QString> counted;
    qint64 total = 0;
    static const QString opening = QStringLiteral("url(");
    QString out;
    qsizetype last = 0;
    for (qsizetype at = styleSheet.indexOf(opening, 0, Qt::CaseInsensitive); at >= 0;
         at = styleSheet.indexOf(opening, last, Qt::CaseInsensitive)) {
        qsizetype i = at + opening.size();
        while (i < styleSheet.size() && isCssSpace(styleSheet[i]))
            ++i;
        QString path;
        if (i < styleSheet.size() && (styleSheet[i] == QLatin1Char('"') || styleSheet[i] == QLatin1Char('\''))) {
            const qsizetype close = styleSheet.indexOf(styleSheet[i], i + 1);
            if (close < 0)
                return refuse(unreadable);
            path = styleSheet.mid(i + 1, close - i - 1);
            if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\f')))
                return refuse(unreadable);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < styleSheet.size() && styleSheet[i] != QLatin1Char(')') && !isCssSpace(styleSheet[i])) {
                if (styleSheet[i] == QLatin1Char('(') || styleSheet[i] == QLatin1Char('"') ||
                    styleSheet[i] == QLatin1Char('\''))
                    return refuse(unreadable);
                ++i;
            }
            path = styleSheet.mid(start, i - start);
        }
        while (i < styleSheet.size() && isCssSpace(styleSheet[i]))
            ++i;
        if (i >= styleSheet.size() || styleSheet[i] != QLatin1Char(')'))
            return refuse(unreadable);
        qint64 imagePixels = 0;
        const QString image = confinedImage(path.trimmed(), skinFolder, imagePixels);
        if (!image.isEmpty() && !counted.contains(image)) {
            counted.insert(image);
            total += imagePixels;
            if (total > MaxPicturePixels)
                return refuse(QStringLiteral("its pictures have more than %1 pixels together (\"%2\" has %3), more "
                                             "than a skin's pictures may have")
                                  .arg(MaxPicturePixels)
                                  .arg(path.trimmed())
                                  .arg(imagePixels));
        }
        out += QStringView(styleSheet).mid(last, at - last);
        out += image.isEmpty() ? QStringLiteral("none") : QStringLiteral("url(\"") + image + QStringLiteral("\")");
        last = i + 1;
    }
    if (pixels)
        *pixels = total;
    return out + QStringView(styleSheet).mid(last);
}

std::optional<Skin> Skins::load(const QString& sharedFilesDir, const QString& name, QString* why)
{
    auto refuse = [why](const QString& reason) -> std::optional<Skin> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!validName(name))
        return refuse(QStringLiteral("its name cannot name a file of the Skins folder"));
    const QString path = skinPath(sharedFilesDir, name);
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return refuse(path + QStringLiteral(" does not exist"));
    // A link in the Skins folder to a file elsewhere is no skin of the folder's.
    if (folder.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
        return refuse(path + QStringLiteral(" is a link to a file outside the Skins folder"));
    QString error;
    const std::optional<QByteArray> bytes = Paths::readRegular(canonical, FileLimits::Skin, &error);
    if (!bytes)
        return refuse(path + QStringLiteral(" cannot be read: ") + error);
    std::optional<Skin> skin = parse(name, *bytes);
    if (!skin)
        return refuse(path + QStringLiteral(" does not begin with a line \"PanelColor=\" and a colour"));
    // A style sheet names its images relative to the current folder, which the program moves to
    // each deck's folder: a skin's images are found beside the skin file instead.
    const std::optional<QString> sheet = resolveImages(skin->styleSheet, folder, why, &skin->picturePixels);
    if (!sheet)
        return std::nullopt;
    skin->styleSheet = *sheet;
    return skin;
}

MainSkinChoice Skins::chooseMainSkin(const QString& stored, const QString& sharedFilesDir, const QString& currentDir)
{
    if (QFileInfo::exists(QDir(currentDir).filePath(QStringLiteral("noskins.txt"))))
        return {none(), false};
    if (!stored.isEmpty()) {
        if (stored != none() && (!validName(stored) || !QFileInfo::exists(skinPath(sharedFilesDir, stored))))
            return {none(), false};
        return {stored, false};
    }
    return {QStringLiteral("Blue Glow"), true};
}

Skin Skins::apply(const QString& sharedFilesDir, const QString& name, QString* why)
{
    Skin skin{none(), QColor(), QString()};
    if (name != none())
        if (auto loaded = load(sharedFilesDir, name, why))
            skin = *loaded;
    // Room in Qt's picture cache for every picture of the skin besides what the program keeps
    // there itself: a picture that does not fit is decoded again for each widget its rule reaches.
    static const int plainLimit = QPixmapCache::cacheLimit();
    QPixmapCache::setCacheLimit(int(std::min<qint64>(plainLimit + skin.picturePixels * 4 / 1024 + 1024, INT_MAX)));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheetWithMainText(skin));
    currentSkin() = skin;
    return skin;
}

QString Skins::mainTextRule(const QColor& colour)
{
    // After the skin's rules, so that it outweighs the skin's own "QWidget { color: ... }"; a
    // skin's rules for parts of a control (a menu bar's items, a selected menu item) stay the
    // skin's. "*:disabled" outweighs "QWidget" and yields to a skin's own "QWidget:disabled".
    return QStringLiteral("QWidget { color: %1; }\n*:disabled { color: #8C8C8C; }\n").arg(colour.name());
}

QString Skins::groupBoxTitleRule(const QFont& font)
{
    // A skin gives its group boxes a fixed room above the frame for the title, enough for a
    // small font only: a large one ran over the frame's top line and into the first control.
    // The title gets a line of the font in use, wholly above the frame, and the contents start
    // below the frame. It starts at the box's left edge: a box is made as wide as its title, and
    // a skin's indent of the title is not counted in that, so a narrow box cut the title's end.
    const int line = QFontMetrics(font).height();
    return QStringLiteral("QGroupBox { margin-top: %1px; padding-top: 2px; }\n"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; "
                          "left: 0px; padding: 0px; }\n")
        .arg(line + 1);
}

void Skins::setMainText(const QFont& font, const QColor& colour)
{
    mainText() = MainText{font, colour, true};
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QApplication::setFont(font);
    // The plain style has no style sheet to carry the colour: the palette carries it, its
    // disabled colours left as the style has them.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, colour);
    QApplication::setPalette(palette);
    // A style sheet fixes the font of each widget it has polished: the new application font
    // reaches the windows already open only when the sheet is applied again, even the same one.
    const QString sheet = sheetWithMainText(currentSkin());
    if (!sheet.isEmpty() || !app->styleSheet().isEmpty())
        app->setStyleSheet(sheet);
}

const Skin& Skins::current()
{
    return currentSkin();
}

} // namespace qm::kit

#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace qm::kit {

/// A skin: a Qt style sheet for the whole application and the colour of the main window's panel.
/// A skin file "Skins/<name>.skn" holds, on its first line, "PanelColor=#RRGGBB", and the style
/// sheet on the lines after it. The name "None" is the plain style.
struct Skin {
    QString name;
    QColor panelColor;
    QString styleSheet;
    /// The pixels of the pictures the style sheet names.
    qint64 picturePixels = 0;
};

/// Which skin the main window starts with, and whether the settings file gets it written back.
struct MainSkinChoice {
    QString name;
    bool writeBack = false;
};

class Skins {
public:
    static QString none() { return QStringLiteral("None"); }
    /// Whether name can name a skin file in the Skins folder: not empty, no folder separator, no
    /// "..", no control character. Any other name is the plain style.
    static bool validName(const QString& name);
    /// "<sharedFilesDir>/Skins/<name>.skn".
    static QString skinPath(const QString& sharedFilesDir, const QString& name);
    /// The largest picture, in pixels each way, a skin may name.
    static constexpr int MaxImageSide = 4096;
    /// The most pixels a skin's pictures may have together (each counted once, its larger
    /// versions for fine screens with it): 16 MiB decoded, a full-screen background and its
    /// borders. Qt decodes a style sheet's picture for every widget the rule reaches unless the
    /// decoded picture fits its picture cache (10 MiB): apply() makes room there for all of a
    /// skin's pictures, so that each is decoded once (a 4096 x 4096 border picture decoded for
    /// each of 40 buttons took a minute, once 0.2 s).
    static constexpr qint64 MaxPicturePixels = 2048 * 2048;
    /// Parses a skin file; nullopt when it cannot be read or has no "PanelColor=" first line.
    static std::optional<Skin> parse(const QString& name, const QByteArray& bytes);
    /// Loads a skin file of the Skins folder (nullopt for a name validName refuses, a file that is
    /// not a regular file inside that folder, or a style sheet resolveImages refuses); the images
    /// its style sheet names by relative paths (url(Arrows/up.png)) are taken from that folder.
    /// A skin refused gives the reason in why, to tell the user.
    static std::optional<Skin> load(const QString& sharedFilesDir, const QString& name, QString* why = nullptr);
    /// styleSheet with every url(...) made an absolute, quoted path of a picture inside
    /// skinFolder that is a regular file within FileLimits::SkinImage and MaxImageSide, or made
    /// "none" when it names anything else (an absolute path, "..", a resource, a pipe, a file too
    /// large). Qt opens a style sheet's pictures itself, outside the program's bounded reader:
    /// only what was checked here reaches it. nullopt for a sheet whose url()s cannot be told
    /// apart safely (a backslash escape, a url( left open), for one that sets a widget
    /// property ("qproperty-...") other than a few flags and choices (alignment, wordWrap, flat,
    /// frameShape, frameShadow, autoRaise): the others take text, markup or a file that Qt
    /// would read or open itself; and for one whose pictures have more than MaxPicturePixels
    /// together. why, when given, takes the reason; pixels the pictures' pixels.
    static std::optional<QString> resolveImages(const QString& styleSheet, const QString& skinFolder,
                                                QString* why = nullptr, qint64* pixels = nullptr);

    /// The menu and dialog font and its colour, for every window of the program whatever the skin:
    /// the application's font, and a rule of the program's after the skin's own (a skin's rules
    /// outweigh the palette and a window's font stops at its children under a style sheet). The
    /// plain style takes the colour through the application's palette. Applied at once and kept
    /// for every later apply().
    static void setMainText(const QFont& font, const QColor& colour);
    /// The rule setMainText adds after a skin's style sheet: the text colour, and a greyed colour
    /// for disabled controls of a skin that has none of its own.
    static QString mainTextRule(const QColor& colour);
    /// The rule every skin's sheet ends with so that a group box's title fits font: a line of it
    /// above the frame, and the box's contents below that.
    static QString groupBoxTitleRule(const QFont& font);

    /// The start-up rule: a file "noskins.txt" in currentDir gives "None" whatever was stored;
    /// a stored name whose skin file is missing gives "None"; both without writing anything.
    /// An empty stored value gives "Blue Glow", written back, without looking for its file.
    static MainSkinChoice chooseMainSkin(const QString& stored, const QString& sharedFilesDir,
                                         const QString& currentDir);

    /// Applies the skin to the application ("None", or a skin that cannot be loaded: the plain
    /// style, and why says why when given). Returns the skin applied.
    static Skin apply(const QString& sharedFilesDir, const QString& name, QString* why = nullptr);
    /// The skin applied last (the plain one before any).
    static const Skin& current();
};

} // namespace qm::kit

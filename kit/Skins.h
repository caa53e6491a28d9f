#pragma once

#include <QColor>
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
};

/// Which skin the main window starts with, and whether the settings file gets it written back.
struct MainSkinChoice {
    QString name;
    bool writeBack = false;
};

class Skins {
public:
    static QString none() { return QStringLiteral("None"); }
    /// "<sharedFilesDir>/Skins/<name>.skn".
    static QString skinPath(const QString& sharedFilesDir, const QString& name);
    /// Parses a skin file; nullopt when it cannot be read or has no "PanelColor=" first line.
    static std::optional<Skin> parse(const QString& name, const QByteArray& bytes);
    /// Loads a skin file; the images its style sheet names by relative paths (url(Arrows/up.png))
    /// are taken from the skin file's folder.
    static std::optional<Skin> load(const QString& sharedFilesDir, const QString& name);
    /// styleSheet with every relative url(...) made an absolute, quoted path below skinFolder.
    static QString resolveImages(const QString& styleSheet, const QString& skinFolder);

    /// The start-up rule: a file "noskins.txt" in currentDir gives "None" whatever was stored;
    /// a stored name whose skin file is missing gives "None"; both without writing anything.
    /// An empty stored value gives "Blue Glow", written back, without looking for its file.
    static MainSkinChoice chooseMainSkin(const QString& stored, const QString& sharedFilesDir,
                                         const QString& currentDir);

    /// Applies the skin to the application ("None", or a skin that cannot be loaded: the plain
    /// style). Returns the skin applied.
    static Skin apply(const QString& sharedFilesDir, const QString& name);
    /// The skin applied last (the plain one before any).
    static const Skin& current();
};

} // namespace qm::kit

/*
 * Builds the program's per-user and installed folder paths on Linux from Qt's standard locations,
 * and creates none of them. The installed-data and generated-data answers depend on where the
 * executable runs: from inside the build tree they point into the source or build tree, elsewhere
 * at the share folder beside the install prefix. A non-empty test override held in one static
 * string replaces both answers.
 */
#include "kit/base/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qm::kit {

namespace {

QString& installedDataOverride()
{
    // One string shared by installedData, generatedData and the test setter; empty means no
    // override.
    static QString path;
    return path;
}

QString writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString Folders::applicationData()
{
    return writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Northgrove Software/QMLEARNER_100");
}

QString Folders::sharedFiles()
{
    return writable(QStandardPaths::GenericDataLocation) + QStringLiteral("/Quizmark/Shared Quizmark Files");
}

QString Folders::documents()
{
    QString docs = writable(QStandardPaths::DocumentsLocation);
    // writableLocation can return an empty string, so the home folder's Documents is used then.
    if (docs.isEmpty())
        docs = QDir::homePath() + QStringLiteral("/Documents");
    return docs;
}

QString Folders::userFiles()
{
    return documents() + QStringLiteral("/My Quizmark Files");
}

QString Folders::installedData()
{
    if (!installedDataOverride().isEmpty())
        return installedDataOverride();
    // Without a QCoreApplication instance the executable's folder cannot be asked, so the current
    // folder stands in.
    const QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
#ifdef QM_SOURCE_DATA_DIR
    // A program run from the build tree uses the source tree's data/, so that a developer sees
    // edits to the shipped files without installing.
    const QString buildTree = QDir::cleanPath(QStringLiteral(QM_BUILD_TREE_DIR));
    const QString cleanExe = QDir::cleanPath(exeDir);
    // The added slash keeps a sibling such as /src/build-release from matching a build tree
    // /src/build, while /src/build/bin matches.
    if (cleanExe == buildTree || cleanExe.startsWith(buildTree + QLatin1Char('/')))
        return QDir::cleanPath(QStringLiteral(QM_SOURCE_DATA_DIR));
#endif
    // An executable in /usr/bin gives /usr/share/quizmark-learner/data once cleaned.
    return QDir::cleanPath(exeDir + QStringLiteral("/../share/quizmark-learner/data"));
}

QString Folders::generatedData()
{
    if (!installedDataOverride().isEmpty())
        return installedDataOverride();
#ifdef QM_SOURCE_DATA_DIR
    const QString exeDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString buildTree = QDir::cleanPath(QStringLiteral(QM_BUILD_TREE_DIR));
    const QString cleanExe = QDir::cleanPath(exeDir);
    if (cleanExe == buildTree || cleanExe.startsWith(buildTree + QLatin1Char('/')))
        return buildTree + QStringLiteral("/generated-data");
#endif
    // Outside the build tree, generated files sit with the installed data.
    return installedData();
}

void Folders::setInstalledDataForTests(const QString& path)
{
    installedDataOverride() = path;
}

} // namespace qm::kit

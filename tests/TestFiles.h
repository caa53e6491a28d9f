#pragma once

// Small file helpers for tests that set up folders of files and look at them afterwards.

#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <list>

namespace qm::test {

/// Points HOME and the XDG folders the program uses at home, so that a test never touches the
/// real user's settings, decks or running copies.
inline void usePrivateHome(const QString& home)
{
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
}

/// The program shows its tips window at start-up while "EnableStartupTips" is 1, its default; a
/// test that creates the main window and is not about the tips switches them off in the private
/// home's program settings first (call after usePrivateHome).
inline void switchOffStartupTips()
{
    const QString folder = kit::Folders::applicationData();
    QDir().mkpath(folder);
    kit::IniFile settings(folder + QStringLiteral("/QUIZMARK.INI"));
    settings.writeInt(QStringLiteral("QUIZMARK"), QStringLiteral("EnableStartupTips"), 0);
    QVERIFY(settings.save());
}

/// Sets an environment variable for as long as it lives and puts back the old value (or its
/// absence) when it goes: a check that fails returns early, and the next case must not inherit a
/// folder that is already gone.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

/// One case's own home: a temporary folder with HOME and the XDG folders pointed into it while it
/// lives (put back when it goes), a user-only runtime folder for the single-instance sockets, and
/// program settings with the start-up tips switched off (a modal tips window would stand in the
/// way of every test that is not about the tips).
class PrivateHome {
public:
    PrivateHome()
    {
        if (!m_dir.isValid())
            return;
        set("HOME", path());
        set("XDG_CONFIG_HOME", filePath(QStringLiteral(".config")));
        set("XDG_DATA_HOME", filePath(QStringLiteral(".local/share")));
        set("XDG_CACHE_HOME", filePath(QStringLiteral(".cache")));
        set("XDG_RUNTIME_DIR", filePath(QStringLiteral("run")));
        const QString run = filePath(QStringLiteral("run"));
        if (!QDir().mkpath(run) ||
            !QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return;
        const QString settingsFolder = kit::Folders::applicationData();
        if (!settingsFolder.startsWith(path() + QLatin1Char('/')) || !QDir().mkpath(settingsFolder))
            return;
        kit::IniFile settings(settingsFolder + QStringLiteral("/QUIZMARK.INI"));
        settings.writeInt(QStringLiteral("QUIZMARK"), QStringLiteral("EnableStartupTips"), 0);
        m_ready = settings.save();
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    /// False when the folder, its runtime folder or its settings could not be made.
    bool isValid() const { return m_ready; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    /// The environment for the program started as a process of its own in this home.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private:
    void set(const char* name, const QString& value) { m_env.emplace_back(name, value.toUtf8()); }

    QTemporaryDir m_dir;
    std::list<EnvironmentGuard> m_env;  // destroyed before m_dir
    bool m_ready = false;
};

/// Makes folder the current one while it lives (a relative path a test writes stays in its home).
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const QString& folder) : m_old(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~CurrentFolderGuard() { QDir::setCurrent(m_old); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString m_old;
};

/// Writes bytes to path directly (not atomically: tests use it to play another program).
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

/// The first bytes of a wave file: what a sound played through a fake media backend holds, since
/// the player hands the framework only files that begin as a sound or film it plays.
inline QByteArray soundBytes()
{
    return QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0data\0\0\0\0",
                      44);
}

/// The bytes of path, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void setModificationTime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

/// A rectangle as "x,y wxh", for test messages.
inline QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

/// Empty when frame stands centred in area (to a pixel), else what is wrong, for a test message.
inline QString notCentred(const QRect& frame, const QRect& area)
{
    if (qAbs(frame.center().x() - area.center().x()) <= 1 && qAbs(frame.center().y() - area.center().y()) <= 1)
        return QString();
    return QStringLiteral("window at ") + rectText(frame) + QStringLiteral(", not centred in ") + rectText(area);
}

} // namespace qm::test

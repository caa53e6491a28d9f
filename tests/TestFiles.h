#pragma once

// Small file helpers for tests that set up folders of files and look at them afterwards.

#include "kit/Folders.h"
#include "kit/IniFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRect>
#include <QTest>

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

/// Writes bytes to path directly (not atomically: tests use it to play another program).
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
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

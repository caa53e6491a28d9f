#pragma once

#include "kit/base/TextCodec.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qm::kit {

/// An ini file held in memory: read once, looked up many times, written whole and atomically.
/// Section and key names are compared without regard to case; the first of two equal keys wins;
/// values are trimmed. Lines that are not touched (comments, progress lines, keys of other programs)
/// are written back byte for byte. A file that is not UTF-8 as a whole is read line by line: a line
/// that is UTF-8 reads as UTF-8, any other in Windows-1252, and each goes back in its own encoding.
///
/// No value breaks its line: a value holding a control character (a line break, a TAB, any of
/// U+0000..U+001F, U+007F..U+009F, or the Unicode line and paragraph separators) or half of a
/// surrogate pair without its other half (which no encoding holds) is written escaped,
/// as \" + the value with \\, \n, \r, \t, \xHH and \uHHHH escapes + ", and reads back exactly,
/// blanks at its ends included.
/// Every other value is written as it is, so paths with backslashes, quoted texts and the files of
/// earlier versions read and write byte for byte as before. Only a value in that exact form that
/// holds such a character is read as escaped; an ordinary value that would read as one (none the
/// program writes) is written escaped too.
class IniFile {
public:
    IniFile() = default;
    /// Reads path at once; a missing file is an empty one.
    explicit IniFile(const QString& path);

    bool load(const QString& path);
    /// An empty file to be written whole over path, in the encoding of the file there: that is
    /// read for its encoding alone, not split into lines and indexed.
    static IniFile replacing(const QString& path);
    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }
    /// Why a file that is there was not read (it is a pipe, a device or a folder, or cannot be
    /// read); empty when it was read or is missing. Such a file reads as an empty one.
    const QString& readError() const { return m_readError; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    /// The trimmed value (an escaped one decoded), or defaultValue when the key is missing.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    /// Like GetPrivateProfileInt: leading blanks, an optional sign and the leading digits; a value
    /// without digits reads 0; a missing key gives defaultValue.
    int readInt(const QString& section, const QString& key, int defaultValue) const;

    /// Replaces the key's line in place, or appends "key=value" at the end of the section (a new
    /// section goes to the end of the file).
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void removeKey(const QString& section, const QString& key);

    /// Raw access for the progress block: all lines as read (without line ends).
    const QStringList& lines() const { return m_lines; }
    QStringList& mutableLines();
    /// Appends a raw line at the end of the file.
    void appendLine(const QString& line);

    /// Writes the whole file atomically in the encoding it was read in, lines ended by CR LF.
    bool save(QString* error = nullptr) const;
    bool saveAs(const QString& path, QString* error = nullptr) const;
    QByteArray toBytes() const;
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }

    /// Parses an integer the way readInt does.
    static int parseInt(const QString& text);
    /// The line that stores value under key: "key=" and the value, escaped when it must be.
    static QString keyLine(const QString& key, const QString& value);
    /// What readString gives for a value written with writeString: the value itself when it is
    /// escaped, else its trimmed text.
    static QString readsBackAs(const QString& value);

private:
    /// Refuses a file of more lines than a settings file holds (readError says so): true then.
    bool refuseManyLines(const QByteArray& bytes);
    struct SectionIndex {
        int headerLine = -1;   // -1: keys before any section header
        int lastLine = -1;     // last non-empty line belonging to the section
        QHash<QString, int> keys;
    };
    void splitMixedLines(const QByteArray& bytes);
    QByteArray mixedBytes() const;
    void reindex() const;
    /// Keeps the index valid after a line was inserted at `at` for foldedKey in owner.
    void noteLineInserted(int at, SectionIndex& owner, const QString& foldedKey) const;
    const SectionIndex* findSection(const QString& section) const;
    int findKeyLine(const QString& section, const QString& key) const;
    static QString fold(QStringView name);

    QString m_path;
    QString m_readError;
    QStringList m_lines;
    /// In a file that is not UTF-8 as a whole: the lines read as UTF-8 that hold more than ASCII.
    QSet<QString> m_utf8Lines;
    TextEncoding m_encoding = TextEncoding::Utf8;
    bool m_existed = false;
    bool m_trailingNewline = true;
    mutable bool m_indexDirty = true;
    mutable QHash<QString, SectionIndex> m_index;
    mutable QStringList m_sectionOrder;
};

} // namespace qm::kit

#pragma once

// The Subject Outline file ("quizmark.sub"): one line per node in tree order, each node's text
// preceded by one TAB per level of depth, CR LF line ends. Plain functions, no widgets.

#include "kit/base/TextCodec.h"

#include <QList>
#include <QString>

namespace qm {

inline const QString SubjectOutlineFileName = QStringLiteral("quizmark.sub");
inline const QString SubjectOutlineRootText = QStringLiteral("Subjects Outline View");

/// One node of the outline in file order: its depth (0 for a top-level node) and its plain text.
struct OutlineLine {
    int level = 0;
    QString text;
    friend bool operator==(const OutlineLine&, const OutlineLine&) = default;
};

/// The outline file's path in the user's files folder.
QString SubjectOutlineFile();

/// Reads outline text: leading TABs and blanks each count as one level; a line more than one level
/// deeper than the line before it is taken one level deeper (the first line is at level 0), so no
/// line is lost; blank lines are skipped; CR and LF line ends.
QList<OutlineLine> ParseSubjectOutline(const QString& text);
/// The file text of an outline: TABs for the levels, CR LF after every line.
QString SubjectOutlineText(const QList<OutlineLine>& lines);

/// Reads the outline file; false when it cannot be read, with the reason in error (empty when the
/// file is missing). encoding: how it was stored.
bool ReadSubjectOutlineFile(const QString& path, QList<OutlineLine>* lines,
                            kit::TextEncoding* encoding = nullptr, QString* error = nullptr);
/// Writes the outline file in one atomic write, in the given encoding when every text fits it
/// (else UTF-8). False, with a reason in error, when it could not be written; the old file stays.
bool WriteSubjectOutlineFile(const QString& path, const QList<OutlineLine>& lines,
                             kit::TextEncoding encoding = kit::TextEncoding::Utf8, QString* error = nullptr);

/// Whether a node's text names a deck file rather than a subject: a Windows path ("X:\...") or
/// an absolute Linux path ("/...").
bool IsDeckNodeText(const QString& text);

/// The image of a node by its path: 0 subject (no existing file), 1 ".qzs", 2 ".qzz", 3 any other
/// file (".qzt"), 4 ".qzu"; extensions without regard to case.
int OutlineNodeImage(const QString& path);

/// The decoration shown after a deck's path, " - " + last day of use [+ " Review Date: " + date +
/// " (" + due count + ")" in the Leitner mode], from the deck's companion file; empty when the deck
/// has no companion file. dueDate and dueCount give the Leitner review (read by the caller).
QString OutlineDecoration(const QString& lastDayUsed, bool leitner, const QString& dueDate, const QString& dueCount);

/// Where the outline window goes: a left (top) position beyond the screen's width (height) - 50
/// becomes 10.
int OutlineWindowPosition(int position, int screenExtent);

} // namespace qm

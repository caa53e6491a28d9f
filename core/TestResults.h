#pragma once

#include "kit/base/RichDocument.h"

#include <QByteArray>
#include <QString>


namespace qm {

/// The folder the test names for its results (ResultDirectory) when it may be used: an absolute
/// path of a folder that exists; else an empty string.
QString TestResultFolder();
/// Where the running test's results go: TestResultFolder() when there is one, else the folder of
/// the companion file; the file is the student ID in capitals + ".QZR".
QString TestResultPath();

/// The plain member "RESULT.QZR": fonts, test information, then two lines per question.
QByteArray BuildPlainTestResult();
/// The rich member "RESULTU.QZR": one table of marks, questions, given and correct answers.
QByteArray BuildRichTestResult();

/// Writes the student's answers into the result archive (a member of an existing archive of the
/// same name is replaced). The archive is built aside and moved into place whole, so a failure
/// leaves any earlier archive as it was. A file under the result's name that is not such an
/// archive (a link, a pipe, any other file) is refused and left as it is. folder overrides the result folder (a retry elsewhere).
/// Returns false with a reason; the answers stay in memory.
bool WriteTestResultFile(QString* error = nullptr, const QString& folder = QString());

/// What result writes cut short by a kill left in folder. A result file's temporary file that
/// holds a whole result archive is the student's complete answers: it takes the result file's name
/// when nothing holds it, else "<ID>-RECOVERED.QZR" (or "-RECOVERED2" and on), so that the teacher
/// finds it; one cut short in its writing goes. A write still running keeps its file. Returns how
/// many files were named or removed.
int RecoverTestResultLeftovers(const QString& folder);
/// Removes the private folders in which result writes of copies of the program that are no longer
/// running built their archives. Returns how many went.
int RemoveResultScratchLeftovers();
/// The prefix of those folders' names in the system's temporary folder (followed by the process
/// number, "-" and a random part).
inline constexpr char ResultScratchPrefix[] = "quizmark-result-";

/// A paragraph style equal to style number `style` but with the given direction: an equal one is
/// reused, otherwise one is added. mode 2 is right-to-left, anything else left-to-right.
int SetParaBiDiMode(kit::RichStyleSheet& styles, int style, int mode);
/// Gives every paragraph of the content (tables included) its style in the given direction.
void SetResultBiDiMode(kit::RichContent& content, kit::RichStyleSheet& styles, int mode);

} // namespace qm

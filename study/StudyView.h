#pragma once

// Small helpers the question and answer windows share for showing a side: colours of status
// panels and views, rich text into a view, pictures, side files, sound and video, counters.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace qm {

namespace kit {
class MediaPlayer;
class RichContent;
} // namespace kit

/// The skin's panel colour, or the button face under the skin "None".
QColor StudyPanelColor();
void SetPanelColour(QLabel* panel, const QColor& colour);
void SetViewBackground(QWidget* view, int bgr);
void SetEditColours(QLineEdit* edit, int bgr);

/// "Question - Leitner Box System Mode - " and the like.
QString QuestionModeText(bool preview, int mode);
QString AnswerModeText(bool preview, int mode);

/// Reads a picture for a study window. A format the picture layer cannot decode (the imaging
/// pack's SCM and CMS, metafiles) gets the cannot-open message; a damaged file is left out quietly.
/// A null image when nothing can be shown.
QImage LoadStudyPicture(const QString& path);
QPixmap ScaledStudyPicture(const QImage& picture, const QSize& area, bool noScale);

/// Loads an RTF side file into view; false when it cannot be read.
bool LoadSideFile(QTextBrowser* view, const QString& path);
/// Shows content of the work document in view, paragraphs centred when centre.
void ShowRichContent(QTextBrowser* view, const kit::RichContent& content, bool centre);

/// Opens path in player (video in videoArea) and plays it at once with AutoPlayAudio 1, leaving
/// only Stop enabled; otherwise enables Play for the user. A file that cannot be opened or played
/// gets the cannot-open message and leaves the buttons disabled.
void PlayStudyMedia(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons, const QString& path,
                    QWidget* videoArea);

/// The answer counters: empty before the first counted answer and in autopilot.
void ShowCounters(QLabel* total, QLabel* correct, QLabel* incorrect, QLabel* percent);

} // namespace qm

#pragma once

// Small helpers the question and answer windows share for showing a side: colours of status
// panels and views, rich text into a view, pictures, side files, sound and video, counters.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace qm {

struct StudyHooksSet;

namespace kit {
class MediaPlayer;
class RichContent;
} // namespace kit

/// widget with its designer name as object name.
template <typename W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
/// The height of a study window's status band at width: one line of 41 pixels where everything
/// fits, more lines where the window is narrower than the row.
int StatusBandHeight(QWidget* band, int width);
/// Keeps a control whose command this build does not have yet disabled, whatever the window's
/// show code enables: a command is never enabled and silent. Remove the call with the command.
void KeepDisabledUntilBuilt(QWidget* control);
/// A context-menu item that runs one of the main window's commands (a StudyHooks member): while the
/// hook is empty (a command the program does not have yet) the item is disabled and stays
/// disabled whatever the menu state enables.
void OfferMainCommand(QAction* item, std::function<void()> StudyHooksSet::*command);
/// A button that runs one of the main window's commands (a StudyHooks member): disabled while
/// the hook is empty, enabled when its window shows with the hook there.
void OfferMainCommand(QAbstractButton* control, std::function<void()> StudyHooksSet::*command);
/// A popup-menu item with its designer name.
QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption);
/// The pair commands both study windows' popup menus end with, from "&Edit Current Q&&A Pair" to
/// "&File Statistics...": the main window's through its hooks, Go To Pair the window's own.
void AddPairCommandItems(QMenu* menu, const std::function<void()>& goToPair);
/// menu pops up on a right click in each of the areas.
void ShowMenuOnRightClick(QMenu* menu, std::initializer_list<QWidget*> areas);
/// The status band's popup menu (PopupMenu3) with its one command.
QMenu* AddStatusBandMenu(QWidget* owner, QWidget* band, const std::function<void()>& reset);
/// A sunken, centred status panel of the study windows' status band.
QLabel* NewStatusLabel(QWidget* parent, const char* name);
/// A study-window button that never becomes the default button by focus (Enter is the windows' own).
QPushButton* NewStudyButton(QWidget* parent, const char* name, const QString& caption);
/// Places a study window: its frame at topLeft with a client area of size, kept on the screen and
/// below the main window, so that the main window's menus and status line stay visible; the
/// height gives way down to minHeight where the screen is too short.
void PlaceStudyWindow(QWidget* window, const QPoint& topLeft, const QSize& size, int minHeight);
/// The smallest client size of the question and answer windows: larger on a screen of more than
/// 107 pixels per inch.
QSize StudyWindowMinimumSize(const QWidget* window);
/// The frame place of a shown study window, as PlaceStudyWindow takes it.
QPoint StudyWindowPlace(const QWidget* window);

/// Enter or Return in a study window (key preview): clicks the focused push button, else the
/// shown panel's default button. False when the key is another one or no button takes it.
bool ClickDefaultButton(QWidget* window, int key);
/// Gives control the focus and lets its window show the focus outline at once, as after a Tab:
/// the study windows move the focus themselves at every pair.
void FocusStudyControl(QWidget* control);
/// The icon of media button 0 (Play), 1 (Stop) or 2 (Prev): from the icon theme, else the style's.
QIcon MediaButtonIcon(int button);
/// The Play, Stop and Prev buttons of a window's media player, named prefix + "Play" and so on;
/// buttons receives them. A click calls click(0 Play, 1 Stop, 2 Prev), which sets the buttons' states
/// and then runs the player's own action (RunMediaButton). Returns the strip, named prefix.
QWidget* NewMediaStrip(QWidget* parent, const char* prefix, std::array<QToolButton*, 3>& buttons,
                       const std::function<void(int button)>& click);
/// The button states after a click of the player's button 0 (Play: only Stop), 1 (Stop: Play and
/// Prev) or 2 (Prev: only Play), then the player's action: play, stop, or back to the start.
/// Any other button changes nothing.
void RunMediaButton(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons, int button);

/// The blink of the hint and comment buttons: a lit button is drawn highlighted (dynamic property
/// "blinkLit" for style sheets, and the palette's highlight), but stays enabled, so that every
/// click on a blinking button is taken.
void SetBlinkLit(QToolButton* button, bool lit);
bool BlinkLit(const QToolButton* button);
/// Lays out a side's text box and picture box (side by side when both show) in the band from top,
/// width wide and height high, with the text, picture and side-file views inside them.
void LayoutSideArea(int top, int width, int height, QWidget* textBox, QWidget* pictureBox, QWidget* text,
                    QWidget* picture, QWidget* sideFile);

/// The skin's panel colour, or the button face under the skin "None".
QColor StudyPanelColor();
/// Colours a status panel: its background, and black or white text, whichever reads better on it.
void SetPanelColour(QLabel* panel, const QColor& colour);
/// Black or white, whichever has the larger contrast with background.
QColor ReadableTextOn(const QColor& background);
void SetViewBackground(QWidget* view, int bgr);
void SetEditColours(QLineEdit* edit, int bgr);
/// The deck's text styles for question text and for answer text (style 0 is the menu font).
constexpr int QuestionTextStyle = 1;
constexpr int AnswerTextStyle = 2;
/// A one-line answer box that types in a text style of the deck (1 the question's, 2 the answer's):
/// its font and colour, on the background bgr.
void SetEditTyping(QLineEdit* edit, int bgr, int textStyle);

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
/// only Stop enabled; otherwise enables Play for the user. A file that cannot be opened gets the
/// cannot-open message and leaves the buttons disabled; one that cannot be played is reported
/// when the player finds out (FollowStudyMedia).
void PlayStudyMedia(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons, const QString& path,
                    QWidget* videoArea);

/// A study window's player and its strip: a file played to its end leaves Play and Prev enabled,
/// as Stop does. A file that opened but turns out not to play (no decoder for it) gets the
/// cannot-open message, with the study timers held, and leaves every button disabled, as a file
/// that did not open does. A cause that is the system's (no sound device) is said once per
/// window: every pair's sound plays as its question shows, and would say it at every question.
void FollowStudyMedia(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons);

/// The answer counters: empty before the first counted answer and in autopilot.
void ShowCounters(QLabel* total, QLabel* correct, QLabel* incorrect, QLabel* percent);

} // namespace qm

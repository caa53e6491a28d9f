/*
 * Supplies the shared building blocks of the question and answer study windows: colours for
 * panels, views and edit boxes, captions, loading of pictures, side files and pair content, the
 * media strip and its player, counters, menus, the status band, button focus and window placement.
 * Colours go into both the palette and the widget's own style sheet. Main-window commands are
 * reached through pointers to members of StudyHooks, read again each time they run, and the
 * controls offering them are kept disabled while the hook is empty. Media buttons are indexed 0
 * Play, 1 Stop and 2 back to the start throughout.
 */
#include "study/StudyView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "core/DeckDocument.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/Picture.h"
#include "kit/widgets/ThemeIcon.h"
#include "kit/base/RtfReader.h"
#include "kit/widgets/WindowPlace.h"
#include "study/AnswerPanels.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"

namespace qm {

QColor StudyPanelColor()
{
    // The hook's colour is used only under a skin other than "None" and when the hook is set;
    // otherwise the palette's button colour is used.
    if (MainSkin != QLatin1String("None") && StudyHooks.PanelColor)
        return StudyHooks.PanelColor();
    return QApplication::palette().color(QPalette::Button);
}

QColor ReadableTextOn(const QColor& background)
{
    // Contrast of black and of white against the colour's relative luminance: the larger wins.
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(background.redF()) + 0.7152 * linear(background.greenF()) + 0.0722 * linear(background.blueF());
    // Black's contrast is (L+0.05)/0.05 and white's is 1.05/(L+0.05). For mid grey (0.5 per
    // channel), L is about 0.214, giving 5.28 for black and 3.98 for white, so black wins; a tie
    // also goes to black.
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

void SetPanelColour(QLabel* panel, const QColor& colour)
{
    // A missing panel is ignored, so callers may pass a label that has not been created.
    if (!panel)
        return;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
    // A skin's text colour suits its windows, not every panel colour (dark grey on slate): the
    // panel's own sheet, which wins over the skin's, gives the text the colour that reads best. A
    // widget with a sheet draws the background the sheet gives, so the sheet carries the colour too.
    const QString sheet = QStringLiteral("background-color: ") + colour.name() + QStringLiteral("; color: ") +
                          ReadableTextOn(colour).name() + QLatin1Char(';');
    // Resetting an identical sheet would re-parse it and re-polish the panel on every call.
    if (panel->styleSheet() != sheet)
        panel->setStyleSheet(sheet);
}

namespace {

/// The view's own colours. A skin is an application style sheet, which wins over the palette: the
/// deck's colours are set the same way on the view itself. Every pair shown sets them again; a
/// sheet set anew is parsed and the view polished again, so an unchanged one is left as it is.
void setViewColours(QWidget* view, const QColor& background, const QColor& text)
{
    QPalette pal = view->palette();
    pal.setColor(QPalette::Base, background);
    // An invalid text colour leaves the view's text colour as it is, and the sheet then carries
    // only the background.
    if (text.isValid())
        pal.setColor(QPalette::Text, text);
    view->setPalette(pal);
    QString sheet = QStringLiteral("background-color: ") + background.name() + QLatin1Char(';');
    if (text.isValid())
        sheet += QStringLiteral(" color: ") + text.name() + QLatin1Char(';');
    if (view->styleSheet() != sheet)
        view->setStyleSheet(sheet);
}

} // namespace

void SetViewBackground(QWidget* view, int bgr)
{
    // Only the background changes; the invalid colour keeps the current text colour.
    setViewColours(view, ColorOfNumber(bgr), QColor());
}

void SetEditColours(QLineEdit* edit, int bgr)
{
    SetViewBackground(edit, bgr);
}

void SetEditTyping(QLineEdit* edit, int bgr, int textStyle)
{
    const QList<kit::RichTextStyle>& styles = DeckDocument.styles.textStyles;
    // A negative index or one past the end of the deck's text styles counts as no style.
    if (textStyle < 0 || textStyle >= styles.size()) {
        // No such style (no deck): the box types in the window's font.
        edit->setFont(QFont());
        SetViewBackground(edit, bgr);
        return;
    }
    const kit::RichTextStyle& style = styles[textStyle];
    edit->setFont(kit::RichDocument::textStyleFormat(style).font());
    // The box takes the style's font and text colour; if the style's colour is invalid, only the
    // background is set.
    setViewColours(edit, ColorOfNumber(bgr), style.color);
}

namespace {

QString modeName(int mode)
{
    switch (mode) {
    case qaEqual:
        return QStringLiteral("Ask All Questions Equally Often Mode - ");
    case qaPriorityList:
        return QStringLiteral("Frequency Based on List Mode - ");
    case qaRange:
        return QStringLiteral("Frequency Based on Range Mode - ");
    case qaHistory:
        return QStringLiteral("Frequency Based on History Mode - ");
    case qaLeitner:
        return QStringLiteral("Leitner Box System Mode - ");
    case qaBrowse:
        return QStringLiteral("Unscored Browse Mode - ");
    case qaFastTimed:
        return QStringLiteral("Unscored Timed Mode - ");
    default:
        // An unknown mode gives an empty name, so the caption reads just "Question - " or "Answer
        // - ".
        return QString();
    }
}

} // namespace

QString QuestionModeText(bool preview, int mode)
{
    // A preview from the editor ignores the mode entirely.
    if (preview)
        return QStringLiteral("Question - Preview from Editor - ");
    return QStringLiteral("Question - ") + modeName(mode);
}

QString AnswerModeText(bool preview, int mode)
{
    if (preview)
        return QStringLiteral("Answer - Preview from Editor - ");
    QString text = modeName(mode);
    // The answer window's caption has always read "Ask all" in lower case.
    if (mode == qaEqual)
        text = QStringLiteral("Ask all Questions Equally Often Mode - ");
    return QStringLiteral("Answer - ") + text;
}

QImage LoadStudyPicture(const QString& path)
{
    QString error;
    bool unreadable = false;
    // Shown in the window or full screen, never larger: a photo costs what a screen shows of it.
    std::optional<QImage> picture = kit::Picture::read(path, &error, &unreadable, kit::Picture::screenSize());
    if (picture && !picture->isNull())
        return *picture;
    // The suffix is upper-cased, so the extension check ignores case. A failure that is not
    // flagged unreadable (and has none of these extensions) returns an empty image with no
    // message.
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("SCM") || ext == QLatin1String("CMS") || ext == QLatin1String("WMF"))
        ShowCannotOpenMedia(path);
    else if (unreadable)
        ShowCannotShowFile(error);
    return QImage();
}

QPixmap ScaledStudyPicture(const QImage& picture, const QSize& area, bool noScale)
{
    const QSize size = kit::Picture::displaySize(picture.size(), area, noScale);
    // When the display size equals the picture's size, no scaled copy is made.
    if (size == picture.size())
        return QPixmap::fromImage(picture);
    // The aspect ratio is not kept here because displaySize has already chosen the exact target
    // size.
    return QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool LoadSideFile(QTextBrowser* view, const QString& path)
{
    QString error;
    bool unreadable = false;
    std::optional<kit::RichDocument> doc = kit::ReadRtfFile(path, &error, &unreadable);
    // A file that cannot be read returns false; a message appears only when the reader flagged it
    // unreadable.
    if (!doc) {
        if (unreadable)
            ShowCannotShowFile(error);
        return false;
    }
    // Laying a long document out would hold the window (and a logout) for minutes: its beginning
    // is shown, with a note that says so.
    kit::LayoutBudget::cut(doc->content, 0, kit::LayoutBudget::ShownUnits, &doc->styles);
    doc->toTextDocument(*view->document());
    // The view's caret has moved along with the inserted text: a long side file opens at its top.
    view->moveCursor(QTextCursor::Start);
    // A picture that cannot be shown is reported, but the file still counts as loaded and the call
    // returns true.
    const QString problem = kit::RichDocument::pictureProblem(*view->document());
    if (!problem.isEmpty())
        ShowCannotShowFile(QStringLiteral("A picture in the file %1 cannot be shown: %2").arg(path, problem));
    return true;
}

void ShowRichContent(QTextBrowser* view, const kit::RichContent& content, bool centre)
{
    QTextDocument* doc = view->document();
    constexpr qint64 budget = kit::LayoutBudget::ShownUnits;
    // The cost is measured only up to the budget, and the content is copied only when it must be
    // cut, so the common short pair is converted without a copy.
    if (kit::LayoutBudget::cost(content, budget, &WorkDocument.styles) > budget) {
        kit::RichContent shown = content;
        kit::LayoutBudget::cut(shown, 0, budget, &WorkDocument.styles);
        kit::RichDocument::contentToTextDocument(shown, WorkDocument.styles, *doc);
    } else {
        kit::RichDocument::contentToTextDocument(content, WorkDocument.styles, *doc);
    }
    const QString problem = kit::RichDocument::pictureProblem(*doc);
    if (!problem.isEmpty())
        ShowCannotShowFile(QStringLiteral("A picture of this pair cannot be shown: %1").arg(problem));
    if (!centre)
        return;
    // Centring merges horizontal alignment into every block of the whole document, leaving each
    // block's other formatting as it is.
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
}

void PlayStudyMedia(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons, const QString& path,
                    QWidget* videoArea)
{
    // All three buttons stay off while the file opens, so no button can act on a half-opened
    // player.
    for (QToolButton* b : buttons)
        b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = player->open(path, videoArea);
    // With autoplay on, only Stop is offered while playing; otherwise only Play is offered.
    if (ok && AutoPlayAudio == 1) {
        buttons[1]->setEnabled(true);
        player->play();
    } else if (ok) {
        buttons[0]->setEnabled(true);
    }
    QApplication::restoreOverrideCursor();
    // The cursor is restored before the message, so the prompt does not show the wait cursor.
    if (!ok) {
        for (QToolButton* b : buttons)
            b->setEnabled(false);
        ShowCannotOpenMedia(path);
    }
}

void FollowStudyMedia(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons)
{
    // At the end of playback, Play and back-to-start become available and Stop does not.
    QObject::connect(player, &kit::MediaPlayer::ended, player, [buttons] {
        buttons[0]->setEnabled(true);
        buttons[1]->setEnabled(false);
        buttons[2]->setEnabled(true);
    });
    QObject::connect(player, &kit::MediaPlayer::failed, player, [player, buttons](const QString& fileName) {
        for (QToolButton* b : buttons)
            b->setEnabled(false);
        const QString cause = player->systemCannotPlay();
        // The player remembers the last system cause it reported. The same cause is shown once per
        // player, while a failure with no system cause is reported every time.
        static const char* const SaidProperty = "qmSystemCauseSaid";
        if (!cause.isEmpty()) {
            if (player->property(SaidProperty).toString() == cause)
                return;
            player->setProperty(SaidProperty, cause);
        }
        // The message box runs a local event loop, and the guard stops the study timers while it
        // is up.
        StudyTimerGuard guard;
        ShowCannotOpenMedia(fileName, cause);
    });
}

void ShowCounters(QLabel* total, QLabel* correct, QLabel* incorrect, QLabel* percent)
{
    // The counters are blank until at least one answer is graded, and blank under any autopilot
    // setting.
    if (StatusCorrect + StatusIncorrect < 1 || AutoPilot != 0) {
        for (QLabel* l : {total, correct, incorrect, percent})
            l->clear();
        return;
    }
    total->setText(QString::number(StatusCorrect + StatusIncorrect));
    correct->setText(QString::number(StatusCorrect));
    incorrect->setText(QString::number(StatusIncorrect));
    percent->setText(PercentText(StatusCorrect, StatusIncorrect));
}

namespace {

class NotBuiltGate : public QObject {
public:
    using QObject::QObject;

protected:
    // Any change that enables the control is undone at once, so it stays disabled for as long as
    // this filter is installed. Disabling it again raises another EnabledChange, but the control
    // is then not enabled, so the filter does nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isEnabled())
                w->setEnabled(false);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepDisabledUntilBuilt(QWidget* control)
{
    // One gate is shared by every control; it is created on the first call and owned by the
    // application object.
    static NotBuiltGate* gate = new NotBuiltGate(QCoreApplication::instance());
    control->setEnabled(false);
    control->installEventFilter(gate);
}

void OfferMainCommand(QAction* item, std::function<void()> StudyHooksSet::*command)
{
    // The member pointer is read from StudyHooks at each check, so hooks installed or removed
    // later are seen.
    auto available = [command] { return static_cast<bool>(StudyHooks.*command); };
    QObject::connect(item, &QAction::triggered, item, [command] {
        // A copy: the command may reinstall the hooks (a reopened deck) while it runs.
        const std::function<void()> run = StudyHooks.*command;
        if (!run)
            return;
        // Statistics and options are modal: no study tick while they are up.
        StudyTimerGuard guard;
        run();
    });
    // Whoever enables the action while the hook is empty gets it disabled again. The changed
    // signal that this raises finds the action disabled, so nothing recurs.
    QObject::connect(item, &QAction::changed, item, [item, available] {
        if (item->isEnabled() && !available())
            item->setEnabled(false);
    });
    if (!available())
        item->setEnabled(false);
}

namespace {

/// Keeps a control disabled while its main-window command is missing, and enabled while it is
/// there, each time its window shows.
class MainCommandGate : public QObject {
public:
    // The gate is a child of the control, so it is deleted along with it.
    MainCommandGate(QWidget* control, std::function<void()> StudyHooksSet::*command)
        : QObject(control), m_command(command)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        const bool available = static_cast<bool>(StudyHooks.*m_command);
        // On each showing, the control's state follows the hook both ways. Between showings, only
        // an enable while the hook is empty is reverted, so a control disabled on purpose stays
        // off until the next show.
        if (event->type() == QEvent::Show || (event->type() == QEvent::EnabledChange && !available))
            if (control->isEnabled() != available)
                control->setEnabled(available);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> StudyHooksSet::*m_command;
};

} // namespace

void OfferMainCommand(QAbstractButton* control, std::function<void()> StudyHooksSet::*command)
{
    control->installEventFilter(new MainCommandGate(control, command));
    control->setEnabled(static_cast<bool>(StudyHooks.*command));
    // The hook is copied before it runs, as in the action version, so the hook can be replaced
    // during the call.
    QObject::connect(control, &QAbstractButton::clicked, control, [command] {
        const std::function<void()> run = StudyHooks.*command;
        if (run)
            run();
    });
}

QAction* AddMenuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    // The object name lets each item be found by name, independent of its caption.
    action->setObjectName(QLatin1String(name));
    return action;
}

void AddPairCommandItems(QMenu* menu, const std::function<void()>& goToPair)
{
    OfferMainCommand(AddMenuItem(menu, "EditCurrentPair1", QStringLiteral("&Edit Current Q&&A Pair")),
                     &StudyHooksSet::EditCurrentPair);
    OfferMainCommand(AddMenuItem(menu, "CopyCurrentPair1", QStringLiteral("&Copy Current Q&&A Pair")),
                     &StudyHooksSet::CopyCurrentPair);
    OfferMainCommand(AddMenuItem(menu, "DeleteCurrentPair1", QStringLiteral("&Delete Current Q&&A Pair")),
                     &StudyHooksSet::DeleteCurrentPair);
    // Go To Pair is not gated on a hook; it always calls the given function.
    QObject::connect(AddMenuItem(menu, "GoToPair1", QStringLiteral("&Go To Pair...")), &QAction::triggered, menu,
                     goToPair);
    menu->addSeparator();
    OfferMainCommand(AddMenuItem(menu, "InsertPair1", QStringLiteral("&Insert New Q&&A Pair After This One")),
                     &StudyHooksSet::InsertPair);
    OfferMainCommand(
        AddMenuItem(menu, "InsertNewQAPairAtEndOfDeck1", QStringLiteral("I&nsert New Q&&A Pair At End Of Deck")),
        &StudyHooksSet::InsertPairAtEnd);
    menu->addSeparator();
    OfferMainCommand(AddMenuItem(menu, "FileStatistics1", QStringLiteral("&File Statistics...")),
                     &StudyHooksSet::FileStatistics);
}

void ShowMenuOnRightClick(QMenu* menu, std::initializer_list<QWidget*> areas)
{
    for (QWidget* area : areas) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        // The click position is local to the area and is mapped to global coordinates for the
        // popup.
        QObject::connect(area, &QWidget::customContextMenuRequested, menu,
                         [menu, area](const QPoint& at) { menu->popup(area->mapToGlobal(at)); });
    }
}

QMenu* AddStatusBandMenu(QWidget* owner, QWidget* band, const std::function<void()>& reset)
{
    // The menu is a child of owner and is deleted with it.
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu3"));
    QObject::connect(AddMenuItem(menu, "ResetStatusBarStatistics1", QStringLiteral("Reset Status Bar Statistics")),
                     &QAction::triggered, menu, reset);
    ShowMenuOnRightClick(menu, {band});
    return menu;
}

int StatusBandHeight(QWidget* band, int width)
{
    const int line = 41;
    QLayout* row = band->layout();
    if (!row || !row->hasHeightForWidth())
        return line;
    // The band is at least 41 pixels high and grows when its layout needs more height at this
    // width, for example when the labels wrap onto two rows.
    return std::max(line, row->heightForWidth(width));
}

QLabel* NewStatusLabel(QWidget* parent, const char* name)
{
    auto* label = Named(new QLabel(parent), name);
    label->setMinimumHeight(35);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setMinimumWidth(40);
    return label;
}

QPushButton* NewStudyButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    // Enter is the window's own (ClickDefaultButton): the focused button or the panel's default.
    b->setAutoDefault(false);
    return b;
}

void PlaceStudyWindow(QWidget* window, const QPoint& topLeft, const QSize& size, int minHeight)
{
    const QRect available = kit::AvailableArea(window);
    // The frame's extra size is known once the window has been shown; before that the client
    // size stands in.
    const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
    QSize client = size;
    QPoint place = kit::KeepFrameOnScreen(topLeft, client + frameExtra, available);
    QWidget* main = nullptr;
    // When more than one visible top-level window is named TFMain, the last one listed is used.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("TFMain") && top->isVisible())
            main = top;
    if (main) {
        const QRect mainFrame = main->frameGeometry();
        // The window moves below the main window only if it overlaps it and more than 50 pixels of
        // the available area lie below it.
        if (QRect(place, client + frameExtra).intersects(mainFrame) && mainFrame.bottom() + 1 < available.bottom() - 50) {
            place.setY(mainFrame.bottom() + 1);
            // With an available bottom of 1079, a main-window bottom of 399 and a frame height of
            // 30, the window starts at y 400 with a room of 650. A requested height of 700 becomes
            // 650, but never less than minHeight.
            const int room = available.bottom() + 1 - place.y() - frameExtra.height();
            client.setHeight(std::max(minHeight, std::min(client.height(), room)));
        }
    }
    window->resize(client);
    kit::MoveFrame(window, place);
}

QSize StudyWindowMinimumSize(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    // A screen reporting more than 107 logical dots per inch gets the larger minimum. With no
    // window or no screen, the smaller minimum is used.
    const bool highDpi = screen && screen->logicalDotsPerInch() > 107;
    return highDpi ? QSize(760, 470) : QSize(610, 376);
}

QPoint StudyWindowPlace(const QWidget* window)
{
    return kit::FramePosition(window);
}

bool ClickDefaultButton(QWidget* window, int key)
{
    // Only Return and Enter are handled; for other keys, false lets the caller process them.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // isVisibleTo checks visibility relative to the window, so a button hidden inside a hidden
    // panel is skipped.
    auto usable = [window](const QPushButton* b) { return b && b->isVisibleTo(window) && b->isEnabled(); };
    auto* focused = qobject_cast<QPushButton*>(window->focusWidget());
    if (usable(focused)) {
        focused->click();
        return true;
    }
    // With no usable focused button, the first usable default button in child order is clicked.
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->isDefault() && usable(b)) {
            b->click();
            return true;
        }
    }
    return false;
}

void FocusStudyControl(QWidget* control)
{
    // This attribute makes styles draw the focus indicator as they do after keyboard navigation,
    // so the focused control is visibly marked.
    control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::OtherFocusReason);
}

QIcon MediaButtonIcon(int button)
{
    struct Source {
        const char* themeName;
        QStyle::StandardPixmap standard;
    };
    static const Source sources[] = {{"media-playback-start", QStyle::SP_MediaPlay},
                                     {"media-playback-stop", QStyle::SP_MediaStop},
                                     {"media-skip-backward", QStyle::SP_MediaSkipBackward}};
    // Out-of-range indexes are clamped, so -1 gives Play and 5 gives back-to-start.
    const Source& source = sources[std::clamp(button, 0, 2)];
    return kit::ThemeIcon(QLatin1String(source.themeName), source.standard);
}

QWidget* NewMediaStrip(QWidget* parent, const char* prefix, std::array<QToolButton*, 3>& buttons,
                       const std::function<void(int button)>& click)
{
    auto* strip = Named(new QWidget(parent), prefix);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"Play", "Stop", "Prev"};
    const char* tips[] = {"Play", "Stop", "Back to the start"};
    // Each button starts disabled, is named prefix plus Play, Stop or Prev, and passes its own
    // index, captured by value, to click.
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = new QToolButton(strip);
        buttons[i]->setObjectName(QLatin1String(prefix) + QLatin1String(names[i]));
        buttons[i]->setText(QLatin1String(names[i]));
        buttons[i]->setToolTip(QLatin1String(tips[i]));
        buttons[i]->setIcon(MediaButtonIcon(static_cast<int>(i)));
        buttons[i]->setToolButtonStyle(Qt::ToolButtonIconOnly);
        buttons[i]->setEnabled(false);
        row->addWidget(buttons[i]);
        QObject::connect(buttons[i], &QToolButton::clicked, strip, [click, i] { click(static_cast<int>(i)); });
    }
    return strip;
}

void RunMediaButton(kit::MediaPlayer* player, const std::array<QToolButton*, 3>& buttons, int button)
{
    // Each case sets all three buttons, so the strip's state depends only on the last button
    // pressed.
    auto enable = [&buttons](bool play, bool stop, bool previous) {
        buttons[0]->setEnabled(play);
        buttons[1]->setEnabled(stop);
        buttons[2]->setEnabled(previous);
    };
    switch (button) {
    case 0:
        enable(false, true, false);
        player->play();
        break;
    case 1:
        // After Stop, Play and back-to-start are offered.
        enable(true, false, true);
        player->stop();
        break;
    case 2:
        // Stopping puts the player back at the start; the next Play begins there.
        enable(true, false, false);
        player->stop();
        break;
    default:
        break;
    }
}

void SetBlinkLit(QToolButton* button, bool lit)
{
    // The dynamic property records the state, so repeated calls with the same value leave the
    // style sheet alone.
    if (BlinkLit(button) == lit)
        return;
    button->setProperty("blinkLit", lit);
    // A style sheet of the button's own: the skins style the program through the application's
    // style sheet, which a palette change would not show through.
    if (lit) {
        const QPalette palette = QApplication::palette();
        button->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; color: %2; border: 1px solid %3; "
                                             "border-radius: 3px; }")
                                  .arg(palette.color(QPalette::Highlight).name(),
                                       palette.color(QPalette::HighlightedText).name(),
                                       palette.color(QPalette::Dark).name()));
    } else {
        // Clearing removes any style sheet of the button's own, not just the one set when it was
        // lit.
        button->setStyleSheet(QString());
    }
}

bool BlinkLit(const QToolButton* button)
{
    return button->property("blinkLit").toBool();
}

void LayoutSideArea(int top, int width, int height, QWidget* textBox, QWidget* pictureBox, QWidget* text,
                    QWidget* picture, QWidget* sideFile)
{
    const int m = 6;
    // When only one box is visible, it spans the full width inside the 6-pixel margins. When
    // neither is visible, this first branch sizes the text box.
    if (!pictureBox->isVisible()) {
        textBox->setGeometry(m, top, width - 2 * m, height);
    } else if (!textBox->isVisible()) {
        pictureBox->setGeometry(m, top, width - 2 * m, height);
    } else {
        // With a width of 600, each half is (600 - 18) / 2 = 291; the text box starts at x 6 and
        // the picture box at x 303.
        const int half = (width - 3 * m) / 2;
        textBox->setGeometry(m, top, half, height);
        pictureBox->setGeometry(m + half + m, top, half, height);
    }
    text->setGeometry(m, m, textBox->width() - 2 * m, height - 2 * m);
    picture->setGeometry(m, m, pictureBox->width() - 2 * m, pictureBox->height() - 2 * m);
    // The side file sits exactly over the picture inside the picture box, so the two share that
    // area.
    sideFile->setGeometry(picture->geometry());
}

} // namespace qm

// TFMain: the toolbar's speed buttons on Panel1.

#include "main/TFMain.h"

#include "core/Globals.h"
#include "kit/widgets/ThemeIcon.h"
#include "study/StudyTimerGuard.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace qm {

namespace {

/// The toolbar's hints follow the "ShowHint" switch of the main window (the deck option for
/// control hints); until it is set they show.
class HintSwitch : public QObject {
public:
    explicit HintSwitch(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const QVariant on = m_window->property("ShowHint");
            if (on.isValid() && !on.toBool())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

struct ToolButtonDef {
    QToolButton* TFMain::*button;
    const char* name;
    const char* icon;
    QStyle::StandardPixmap fallback;
    const char* hint;
    void (TFMain::*click)();
    bool enabled;  // at design time, before any deck
    bool groupEnd;  // a little space after it
};

} // namespace

void TFMain::setupToolbar()
{
    static const ToolButtonDef buttons[] = {
        {&TFMain::SBFileNew, "SBFileNew", "document-new", QStyle::SP_FileIcon, "New Q&A file", &TFMain::SBFileNewClick,
         true, false},
        {&TFMain::SBFileOpen, "SBFileOpen", "document-open", QStyle::SP_DialogOpenButton, "Open a Quizmark file",
         &TFMain::SBFileOpenClick, true, false},
        {&TFMain::SBFileSave, "SBFileSave", "document-save-as", QStyle::SP_DialogSaveButton,
         "Save the Q&A file under another name or format", &TFMain::SBFileSaveClick, false, true},
        {&TFMain::SBSubjectOutline, "SBSubjectOutline", "format-indent-more", QStyle::SP_FileDialogListView,
         "Subject Outline", &TFMain::FileSubjectOutlineClick, true, true},
        {&TFMain::SBEditCurrentPair, "SBEditCurrentPair", "accessories-text-editor",
         QStyle::SP_FileDialogContentsView, "Edit the current Q&A pair (Ctrl+A)", &TFMain::EditCurrentPairClick, false,
         false},
        {&TFMain::SBInsertPair, "SBInsertPair", "list-add", QStyle::SP_ArrowRight,
         "Insert a new Q&A pair after the current one (Ctrl+I)", &TFMain::InsertNewPairClick, false, false},
        {&TFMain::SBInsertAtEnd, "SBInsertAtEnd", "go-bottom", QStyle::SP_ArrowDown,
         "Add a new Q&A pair at the end of the deck (Ctrl+L)", &TFMain::AddPairAtEndClick, false, false},
        {&TFMain::SBCopyCurrentPair, "SBCopyCurrentPair", "edit-copy", QStyle::SP_FileLinkIcon,
         "Copy the current Q&A pair to another place in the deck (Ctrl+D)", &TFMain::CopyCurrentQAPair1Click, false,
         true},
        {&TFMain::SBReplayIntro, "SBReplayIntro", "media-seek-backward", QStyle::SP_MediaSeekBackward,
         "Show the deck's introduction again", &TFMain::SBReplayIntroClick, false, false},
    };

    // The study windows are usually the active ones while the toolbar is used: its hints show
    // all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    auto* row = qobject_cast<QHBoxLayout*>(Panel1->layout());
    auto* hints = new HintSwitch(this);
    int at = 0;
    for (const ToolButtonDef& def : buttons) {
        auto* button = new QToolButton(Panel1);
        this->*def.button = button;
        button->setObjectName(QLatin1String(def.name));
        button->setIcon(kit::ThemeIcon(QLatin1String(def.icon), def.fallback));
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Speed buttons: a click leaves the focus where it was (a study window keeps its answer box).
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QLatin1String(def.hint));
        button->setAccessibleName(QLatin1String(def.hint));
        button->setEnabled(def.enabled);
        button->installEventFilter(hints);
        connect(button, &QToolButton::clicked, this, def.click);
        row->insertWidget(at++, button);
        if (def.groupEnd)
            row->insertSpacing(at++, 8);
    }
}

void TFMain::SBFileOpenClick()
{
    if (FileOpen->isEnabled())
        FileOpen->trigger();
}

void TFMain::SBFileNewClick()
{
    if (FileNew->isEnabled())
        FileNew->trigger();
}

void TFMain::SBFileSaveClick()
{
    if (FileSaveAs->isEnabled())
        FileSaveAs->trigger();
}

void TFMain::SBReplayIntroClick()
{
    if (!DeckOpen)
        return;
    {
        // The introduction is modal: no study tick while it is up.
        StudyTimerGuard guard;
        ShowIntro();
    }
    QWidget* window = nullptr;
    if (QuestionIsUp || !FAnswer || !FAnswer->isVisible())
        window = FQuestion;
    else
        window = FAnswer;
    if (!window || !DeckOpen)
        return;
    if (window == FQuestion && !FQuestion->isVisible()) {
        showQuestionWindow();
        return;
    }
    window->raise();
    window->activateWindow();
}

} // namespace qm

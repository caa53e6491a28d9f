// TFQuestion: the hint button, its blink, and the links in the question's rich texts.

#include "study/TFQuestion.h"

#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Paths.h"
#include "study/HintLinks.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFZoom.h"

namespace qm {

namespace {

bool notePresent(const kit::RichContent* note)
{
    // A missing note and one whose plain text is empty both count as no note.
    return note && !note->plainText().isEmpty();
}

} // namespace

void TFQuestion::setupHints()
{
    // Timer1 fires once a second and drives the hint buttons' blink in Timer1Timer.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFQuestion::Timer1Timer);
    connect(SBHint, &QToolButton::clicked, this, &TFQuestion::SBHintClick);
    connect(SBTestHint, &QToolButton::clicked, this, &TFQuestion::SBHintClick);
    SBHint->setToolTip(QStringLiteral("Press to get a hint if the button is enabled."));
    SBTestHint->setToolTip(QStringLiteral("Press to get a hint if the button is enabled."));
    for (QTextBrowser* view : {Memo1, RTFEdit}) {
        // A link is followed only through the program's URL opener, never by the view itself.
        view->setOpenLinks(false);
        view->setOpenExternalLinks(false);
        connect(view, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { FollowRichTextLink(url.toString()); });
    }
    // The picture and the side file open full screen when clicked.
    OnClick(image, [this] { ImageClick(); });
    // A click on the side view zooms QRTFFile only when that file is found and the zoom hook is
    // set; otherwise it does nothing.
    OnClick(RTFEdit->viewport(), [] {
        const QString path = kit::Paths::findExisting(QRTFFile);
        if (!path.isEmpty() && StudyHooks.ZoomSideFile)
            StudyHooks.ZoomSideFile(path);
    });
}

void TFQuestion::giveHint(int h, bool last)
{
    // h counts from 1 while NoteData counts from 0, so hint 1 is NoteData[0].
    const kit::RichContent* note = CurrentSide.NoteData[static_cast<size_t>(h - 1)];
    if (!note)
        return;
    const QString text = note->plainText();
    // The last flag only changes the title: the note viewer says "This is the last Hint", the
    // plain message "That was the last Hint".
    if (OpenHintLink(text, m_player)) {
        ShowNoteViewer(last ? QStringLiteral("This is the last Hint") : QStringLiteral("There are more Hints"), *note,
                       this);
    } else {
        StudyTimerGuard guard;
        kit::Dialogs::message(last ? QStringLiteral("That was the last Hint") : QStringLiteral("There are more Hints"),
                              QString(), kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
    }
}

void TFQuestion::stopHintBlink()
{
    Timer1->stop();
    SBHint->setEnabled(true);
    SBTestHint->setEnabled(true);
    SetBlinkLit(SBHint, false);
    SetBlinkLit(SBTestHint, false);
}

void TFQuestion::SBHintClick()
{
    // Each click looks ahead one note: with notes 1 and 2 present and 3 empty, the first click
    // gives hint 1 as "more", and the second gives hint 2 as the last, stops the blink and starts
    // the count over at 0.
    if (HintsShown == 0) {
        if (notePresent(CurrentSide.NoteData[1])) {
            HintsShown = 1;
            giveHint(1, false);
        } else {
            stopHintBlink();
            giveHint(1, true);
        }
    } else if (HintsShown == 1) {
        if (notePresent(CurrentSide.NoteData[2])) {
            HintsShown = 2;
            giveHint(2, false);
        } else {
            HintsShown = 0;
            stopHintBlink();
            giveHint(2, true);
        }
    } else {
        HintsShown = 0;
        stopHintBlink();
        giveHint(3, true);
    }
}

void TFQuestion::Timer1Timer()
{
    if (!notePresent(CurrentSide.NoteData[0]) || EnableHints != 1)
        return;
    // The blink lights the buttons on and off; they stay enabled, so that no click is lost.
    const bool lit = !BlinkLit(SBHint);
    SetBlinkLit(SBHint, lit);
    SetBlinkLit(SBTestHint, lit);
}

} // namespace qm

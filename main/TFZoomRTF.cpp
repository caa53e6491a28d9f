/*
 * Shows a rich-text or plain-text file across the whole primary screen in a frameless,
 * application-modal window and hides it again on a click or Esc. ShowFile reads the file, sizes
 * the window, colours the view's background, loads the document into the QTextBrowser and shows
 * it. The event filter and keyPressEvent send every closing input to RichView1Click, which only
 * hides the window, so the same instance is reused by the next ShowFile.
 */
#include "main/TFZoomRTF.h"

#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qm {

TFZoomRTF::TFZoomRTF(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFZoomRTF"));
    // Shown from the modal introduction too: as a modal window of its own it stays on top of it
    // and takes the click or Esc that closes it, instead of sitting blocked behind it.
    setWindowModality(Qt::ApplicationModal);
    RichView1 = new QTextBrowser(this);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    // Links are not followed inside the view, so a click on one stays a click that can close the
    // window.
    RichView1->setOpenLinks(false);
    RichView1->setFrameShape(QFrame::NoFrame);
    // Mouse events arrive at the viewport and key events at the browser itself, so the filter sits
    // on both.
    RichView1->viewport()->installEventFilter(this);
    RichView1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichView1);
}

bool TFZoomRTF::ShowFile(const QString& rtfPath, const QColor& background, bool textAllowed)
{
    std::optional<kit::RichDocument> doc = textAllowed ? kit::ReadRtfOrTextFile(rtfPath) : kit::ReadRtfFile(rtfPath);
    // A file that cannot be read returns here, before the window's size, palette or content is
    // touched.
    if (!doc)
        return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window falls back to an 800 by 600 rectangle at the origin.
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 800, 600));
    RichView1->clear();
    QPalette palette = RichView1->palette();
    // An invalid colour, the default argument, takes the application palette's base colour.
    palette.setColor(QPalette::Base, background.isValid() ? background : QApplication::palette().color(QPalette::Base));
    RichView1->setPalette(palette);
    kit::LayoutBudget::cut(doc->content, 0, kit::LayoutBudget::ShownUnits, &doc->styles);  // a long document would hold the window for minutes
    doc->toTextDocument(*RichView1->document());
    // The window is raised and activated after show so that it takes the keyboard and Esc reaches
    // it.
    show();
    raise();
    activateWindow();
    return true;
}

void TFZoomRTF::RichView1Click()
{
    hide();
}

bool TFZoomRTF::eventFilter(QObject* watched, QEvent* event)
{
    // Release rather than press is matched, so the whole click is consumed before the hide.
    const bool click = watched == RichView1->viewport() && event->type() == QEvent::MouseButtonRelease;
    const bool escape = watched == RichView1 && event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (click || escape) {
        RichView1Click();
        // Returning true swallows the event, so the browser neither selects text nor handles Esc
        // itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFZoomRTF::keyPressEvent(QKeyEvent* event)
{
    // Esc also closes the window when the focus is on the window rather than on the browser.
    if (event->key() == Qt::Key_Escape) {
        RichView1Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qm

/*
 * Shows a picture full-screen in a borderless black window and hides it on a mouse press or Esc.
 * It also offers OnClick, which turns left-button releases on any widget into a callback.
 * ShowPicture keeps the original image, sizes the window to the primary screen and scales the
 * image to fit. Every later resize rescales from that kept original, so repeated resizing never
 * blurs the picture. ZoomPicture uses FZoom and creates it on first need.
 */
#include "study/TFZoom.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

namespace {

// Only watches events and never consumes them, so the widget still gets every release it would
// have had.
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_handler)
            m_handler();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

void OnClick(QWidget* widget, std::function<void()> handler)
{
    // The filter's parent is the widget, so it is destroyed with it; calling OnClick twice on one
    // widget installs two filters, and both handlers run.
    widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
}

TFZoom::TFZoom(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFZoom"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PMultiImage1 = new QLabel(this);
    PMultiImage1->setObjectName(QStringLiteral("PMultiImage1"));
    PMultiImage1->setAlignment(Qt::AlignCenter);
    PMultiImage1->setMinimumSize(1, 1);
    layout->addWidget(PMultiImage1);
}

void TFZoom::ShowPicture(const QImage& picture)
{
    m_picture = picture;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Always the primary screen, whichever screen the caller is on; with no screen at all the
    // window falls back to 1024x768.
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    // Called directly as well as from resizeEvent, because an unchanged geometry sends no resize
    // event.
    fit();
    show();
    raise();
    activateWindow();
}

void TFZoom::fit()
{
    if (m_picture.isNull()) {
        PMultiImage1->clear();
        return;
    }
    // Example: a 4000x3000 image on a 1920x1080 screen becomes 1440x1080, centred with black bars
    // at the sides.
    PMultiImage1->setPixmap(
        QPixmap::fromImage(m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFZoom::FormClick()
{
    hide();
}

// Any button hides the window, not only the left one.
void TFZoom::mousePressEvent(QMouseEvent* event)
{
    FormClick();
    event->accept();
}

void TFZoom::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        FormClick();
    else
        QWidget::keyPressEvent(event);
}

void TFZoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void ZoomPicture(const QImage& picture)
{
    // A null image is ignored, and a window already showing keeps its picture.
    if (picture.isNull())
        return;
    if (!FZoom)
        FZoom = new TFZoom(); // lives for the rest of the run, as the one made at start-up does
    FZoom->ShowPicture(picture);
}

} // namespace qm

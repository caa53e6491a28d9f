#include "main/TFZoomRTF.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "study/StudyView.h"
#include "study/TFZoom.h"

namespace qm {

TFZoomRTF::TFZoomRTF(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFZoomRTF"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QTextBrowser(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setOpenLinks(false);
    layout->addWidget(Memo1);
    OnClick(Memo1->viewport(), [this] { hide(); });
}

bool TFZoomRTF::ShowFile(const QString& path)
{
    if (!LoadSideFile(Memo1, path))
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 1024, 768));
    show();
    raise();
    activateWindow();
    return true;
}

void TFZoomRTF::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(event);
}

} // namespace qm

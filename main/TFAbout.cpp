#include "main/TFAbout.h"

#include "core/Globals.h"
#include "kit/Dialogs.h"
#include "main/FormSupport.h"
#include "main/HelpMenu.h"
#include "main/ProductTexts.h"

#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace qm {

namespace {
QLabel* makeImage(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TFAbout::TFAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFAbout"));
    setWindowTitle(QStringLiteral("About"));

    Image1 = makeImage(this, "Image1");
    Image2 = makeImage(this, "Image2");
    Image4 = makeImage(this, "Image4");
    Image5 = makeImage(this, "Image5");
    // The two side images open the web site on a double-click; they show the information icon.
    const QPixmap side = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    for (QLabel* image : {Image1, Image4}) {
        image->setPixmap(side);
        image->setCursor(Qt::PointingHandCursor);
        image->setToolTip(QStringLiteral("Double-click to visit our web site"));
        image->installEventFilter(this);
    }

    LProductTitle = new QLabel(this);
    LProductTitle->setObjectName(QStringLiteral("LProductTitle"));
    QFont titleFont = LProductTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    LProductTitle->setFont(titleFont);
    LProductTitle->setAlignment(Qt::AlignCenter);
    LMakerNotice = new QLabel(this);
    LMakerNotice->setObjectName(QStringLiteral("LMakerNotice"));
    LMakerNotice->setAlignment(Qt::AlignCenter);

    MemoAbout = new QPlainTextEdit(this);
    MemoAbout->setObjectName(QStringLiteral("MemoAbout"));
    MemoAbout->setReadOnly(true);
    MemoAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoAbout->setPlainText(
        QStringLiteral("We welcome your comments and suggestions. Please send them to ") + MakerSupportAddress +
        QStringLiteral(".\n\nDouble-click on either icon to visit Northgrove Software on the web."));

    BBOK = new QPushButton(QStringLiteral("Thank you for using Northgrove's Quizmark!"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    connect(BBOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0);
    grid->addWidget(Image2, 1, 0);
    grid->addWidget(LProductTitle, 0, 1);
    grid->addWidget(LMakerNotice, 1, 1);
    grid->addWidget(Image4, 0, 2);
    grid->addWidget(Image5, 1, 2);
    grid->addWidget(MemoAbout, 2, 0, 1, 3);
    grid->addWidget(BBOK, 3, 0, 1, 3);
    resize(480, 300);

    FormCreate();
}

void TFAbout::FormCreate()
{
    LProductTitle->setText(ProductTitleTM + QStringLiteral("0.04"));
    LMakerNotice->setText(MakerNotice);
    const QPixmap icon = ApplicationIcon().pixmap(32, 32);
    Image2->setPixmap(icon);
    Image5->setPixmap(icon);
}

void TFAbout::FormShow()
{
    setFont(MainWindowFont());
    QPalette palette = MemoAbout->palette();
    palette.setColor(QPalette::Base, MainPanelColor());
    MemoAbout->setPalette(palette);
    // A skin's style sheet outweighs the palette: the box's own rule outweighs the skin's.
    MemoAbout->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; }").arg(MainPanelColor().name()));
    setWindowTitle(QStringLiteral("About ") + ProductTitleTM.left(std::max<qsizetype>(0, ProductTitleTM.size() - 10)));
}

void TFAbout::Image4DblClick()
{
    VisitWebSite();
}

int TFAbout::ShowModal()
{
    FormShow();
    return kit::Dialogs::execModal(this);
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Image1 || watched == Image4) && event->type() == QEvent::MouseButtonDblClick) {
        Image4DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm

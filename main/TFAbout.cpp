/*
 * Builds the About dialog in code and fills it in two steps. The constructor lays out the labels,
 * a read-only text box and the OK button, then calls FormCreate for the product title and
 * application icons. ShowModal runs FormShow on each showing to apply the current font, panel
 * colour and title before the modal run. The two top corner images carry an information icon and
 * are watched by this dialog's event filter, which turns a double-click into a visit to the web
 * site.
 */
#include "main/TFAbout.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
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

#include <cmath>

namespace qm {

namespace {
QLabel* makeImage(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Fixed 40×40 cells hold the 32×32 pixmaps with room around them.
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
    // Only these two images get the event filter; Image2 and Image5 show the application icon set
    // in FormCreate and ignore double-clicks.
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
    // The title is four points larger than the label's default font.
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
    // OK only accepts; the dialog keeps no result of its own.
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

namespace {

// Uses the sRGB relative-luminance and contrast-ratio formulas. The text colour is kept when its
// contrast reaches 3; otherwise white or black is returned, whichever contrasts more with the
// background. Example: navy (0,0,128) on blue (0,0,255) gives about 1.9, below 3; white scores
// about 8.6 against blue and black about 2.4, so white is returned.
QColor ReadableOn(const QColor& text, const QColor& background)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    if (contrast(text, background) >= 3.0)
        return text;
    return contrast(Qt::white, background) >= contrast(Qt::black, background) ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

void TFAbout::FormShow()
{
    // Font and colours are applied on every showing, so changes to the main window's settings
    // since the last showing take effect.
    setFont(MainWindowFont());
    QPalette palette = MemoAbout->palette();
    palette.setColor(QPalette::Base, MainPanelColor());
    MemoAbout->setPalette(palette);
    // A skin's style sheet outweighs the palette: the box's own rule outweighs the skin's.
    // The text keeps the main font's colour unless that colour can hardly be read on the panel's
    // (navy on a blue panel): then white or black, whichever stands out more.
    const QColor panel = MainPanelColor();
    const QColor text = ReadableOn(SettingsMainFontColor(), panel);
    MemoAbout->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                                 .arg(panel.name(), text.name()));
    // Drops the last 10 characters of ProductTitleTM. The clamp at 0 stops left() from getting a
    // negative count, which would return the whole string; a title of 10 characters or fewer
    // therefore gives just "About ".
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
    // A double-click on either side image is consumed here by returning true, so the label never
    // sees it; every other event goes on to QDialog.
    if ((watched == Image1 || watched == Image4) && event->type() == QEvent::MouseButtonDblClick) {
        Image4DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qm

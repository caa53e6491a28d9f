/*
 * Provides a modal print-preview dialog: a toolbar with page navigation, Print and Close, over a
 * QPrintPreviewWidget that is made fresh on the program's printer for every ShowPages call.
 * ShowPages keeps the painter that the preview's paintRequested signal calls, sizes the window
 * from the page size and centres it, runs the dialog modally, and then drops both the preview
 * widget and the painter. The print button sets PrintFromPreview to 1 and accepts; every other way
 * out clears PrintFromPreview and PreviewShowing, which tells the caller's loop whether to print
 * now or go back to the dialog.
 */
#include "main/print/TFPrintPreview.h"

#include "core/GeneralRoutines.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "kit/base/Dialogs.h"
#include "main/FormSupport.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Each button shows text only and is parented to the dialog, which owns it.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TFPrintPreview::TFPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // A system menu and a maximise box, as a document window has.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    SBFirst = toolButton(this, "SBFirst", QStringLiteral("|<"), QStringLiteral("First page"));
    SBPrevious = toolButton(this, "SBPrevious", QStringLiteral("<"), QStringLiteral("Previous page"));
    SBNext = toolButton(this, "SBNext", QStringLiteral(">"), QStringLiteral("Next page"));
    SBLast = toolButton(this, "SBLast", QStringLiteral(">|"), QStringLiteral("Last page"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    // Wide enough for four-digit counts, so that the toolbar does not shift as the page changes.
    PageLabel->setMinimumWidth(PageLabel->fontMetrics().horizontalAdvance(QStringLiteral("Page 0000 of 0000")));
    SpeedButton1 = toolButton(this, "SpeedButton1", QStringLiteral("&Print"), QStringLiteral("Print these pages"));
    SBClose = toolButton(this, "SBClose", QStringLiteral("&Close"), QStringLiteral("Back to the print dialog"));

    connect(SBFirst, &QToolButton::clicked, this, &TFPrintPreview::SBFirstClick);
    connect(SBPrevious, &QToolButton::clicked, this, &TFPrintPreview::SBPreviousClick);
    connect(SBNext, &QToolButton::clicked, this, &TFPrintPreview::SBNextClick);
    connect(SBLast, &QToolButton::clicked, this, &TFPrintPreview::SBLastClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFPrintPreview::SpeedButton1Click);
    // Close goes through the overridden reject, so it clears PreviewShowing just as Esc and the
    // close box do.
    connect(SBClose, &QToolButton::clicked, this, &TFPrintPreview::reject);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(4, 4, 4, 4);
    for (QToolButton* b : {SBFirst, SBPrevious, SBNext, SBLast})
        toolbar->addWidget(b);
    toolbar->addSpacing(8);
    toolbar->addWidget(PageLabel);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton1);
    toolbar->addWidget(SBClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbar);
    // The preview control comes with the printer, on first use: making the printer asks the
    // system for its printers, which start-up need not wait for.
}

void TFPrintPreview::createPreview()
{
    // Made for each showing and dropped after it: its pages are pictures of the whole job, and
    // the printer it draws on is the one of this showing.
    delete RVPrintPreview1;
    // The widget is added below the toolbar with stretch 1, so it takes all the remaining height.
    RVPrintPreview1 = new QPrintPreviewWidget(&ProgramPrinter(), this);
    RVPrintPreview1->setObjectName(QStringLiteral("RVPrintPreview1"));
    static_cast<QVBoxLayout*>(layout())->addWidget(RVPrintPreview1, 1);
    connect(RVPrintPreview1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        // A repaint that arrives with no painter set draws nothing.
        if (m_painter && printer)
            m_painter(*printer);
    });
    // The page count is known only after the pages have been painted, so the label follows each
    // repaint.
    connect(RVPrintPreview1, &QPrintPreviewWidget::previewChanged, this, &TFPrintPreview::updatePageLabel);
}

QSize TFPrintPreview::PreviewWindowSize(double screenDpi, double pageWidthInches, double pageHeightInches)
{
    // Width comes from the page height and height from the page width: at 96 dpi an 8.5 × 11 inch
    // page gives 96 × 11 × 0.5 + 22 = 550 by 96 × 8.5 × 0.5 + 80 = 488.
    return {qRound(screenDpi * pageHeightInches * 0.5 + 22), qRound(screenDpi * pageWidthInches * 0.5 + 80)};
}

int TFPrintPreview::ShowPages(const kit::Printing::Painter& painter)
{
    createPreview();
    // The painter must be set before FormShow, whose updatePreview asks for the pages.
    m_painter = painter;
    FormShow();
    const int result = kit::Dialogs::execModal(this);
    hide();
    delete RVPrintPreview1;
    RVPrintPreview1 = nullptr;
    m_painter = nullptr;
    // Whatever ended it, only the print button leaves the command's build loop running.
    if (result != QDialog::Accepted || PrintFromPreview != 1) {
        PrintFromPreview = 0;
        PreviewShowing = 0;
    }
    return result;
}

void TFPrintPreview::FormShow()
{
    setFont(MainWindowFont());
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the size is worked out at 96 dpi and is neither bounded nor centred.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96;
    QSize size = PreviewWindowSize(dpi, PageWidthInches, PageHeightInches);
    // Never smaller than its toolbar, never larger than the screen.
    size = size.expandedTo(minimumSizeHint());
    if (screen)
        size = size.boundedTo(screen->availableSize());
    resize(size);
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    if (RVPrintPreview1) {
        RVPrintPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
        RVPrintPreview1->updatePreview();
        RVPrintPreview1->fitInView();
        // The first page is chosen after updatePreview, once the pages exist.
        RVPrintPreview1->setCurrentPage(1);
    }
    updatePageLabel();
    SBClose->setFocus();
}

int TFPrintPreview::currentPage() const
{
    // With no preview both currentPage and pageCount are 0, so the label is empty and every
    // navigation button is disabled.
    return RVPrintPreview1 ? RVPrintPreview1->currentPage() : 0;
}

int TFPrintPreview::pageCount() const
{
    return RVPrintPreview1 ? RVPrintPreview1->pageCount() : 0;
}

void TFPrintPreview::updatePageLabel()
{
    const int count = pageCount();
    PageLabel->setText(count > 0 ? QStringLiteral("Page %1 of %2").arg(currentPage()).arg(count) : QString());
    SBFirst->setEnabled(currentPage() > 1);
    SBPrevious->setEnabled(currentPage() > 1);
    SBNext->setEnabled(currentPage() < count);
    SBLast->setEnabled(currentPage() < count);
}

void TFPrintPreview::SBFirstClick()
{
    if (!RVPrintPreview1)
        return;
    RVPrintPreview1->setCurrentPage(1);
    updatePageLabel();
}

void TFPrintPreview::SBPreviousClick()
{
    // currentPage() above 1 implies that a preview exists, so RVPrintPreview1 is not null here.
    if (currentPage() > 1)
        RVPrintPreview1->setCurrentPage(currentPage() - 1);
    updatePageLabel();
}

void TFPrintPreview::SBNextClick()
{
    if (currentPage() < pageCount())
        RVPrintPreview1->setCurrentPage(currentPage() + 1);
    updatePageLabel();
}

void TFPrintPreview::SBLastClick()
{
    if (!RVPrintPreview1)
        return;
    RVPrintPreview1->setCurrentPage(pageCount());
    updatePageLabel();
}

void TFPrintPreview::SpeedButton1Click()
{
    // Read by ShowPages after the dialog ends: the only way out that keeps the command's build
    // loop running, to print on its next pass.
    PrintFromPreview = 1;
    accept();
}

void TFPrintPreview::FormClose()
{
    PreviewShowing = 0;
}

void TFPrintPreview::reject()
{
    // Esc, the close box and Close: back to the print dialog.
    FormClose();
    QDialog::reject();
}

} // namespace qm

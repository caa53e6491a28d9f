#pragma once

#include "kit/print/Printing.h"

#include <QDialog>
#include <QSize>

class QLabel;
class QPrintPreviewWidget;
class QToolButton;

namespace qm {

/// The preview of printed tables and cards: page buttons, "Page n of m" and a print button above
/// the pages of the program's printer. Created hidden at start-up and kept for the whole run.
/// The print commands show it modally through kit::Dialogs: the print button ends it with
/// PrintFromPreview set (the command then prints); Close, Esc and the close box end it with
/// PreviewShowing cleared (the command goes back to its dialog).
class TFPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFPrintPreview(QWidget* parent = nullptr);

    /// Shows the pages painter makes on the program's printer, modally; returns the dialog result
    /// (Accepted: the print button was used).
    int ShowPages(const kit::Printing::Painter& painter);

    void FormShow();
    void SBFirstClick();
    void SBPreviousClick();
    void SBNextClick();
    void SBLastClick();
    void SpeedButton1Click();
    void FormClose();

    /// The window at half the page's scale, from the page's inches and the screen's pixels per
    /// inch: the page's height gives the width (plus the frame), its width the height (plus the
    /// toolbar).
    static QSize PreviewWindowSize(double screenDpi, double pageWidthInches, double pageHeightInches);

    int currentPage() const;
    int pageCount() const;

    QToolButton* SBFirst = nullptr;
    QToolButton* SBPrevious = nullptr;
    QToolButton* SBNext = nullptr;
    QToolButton* SBLast = nullptr;
    QLabel* PageLabel = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SBClose = nullptr;
    QPrintPreviewWidget* RVPrintPreview1 = nullptr;

public slots:
    void reject() override;

private:
    void createPreview();
    void updatePageLabel();
    kit::Printing::Painter m_painter;
};

/// The one instance, created by the entry routine.
inline TFPrintPreview* FPrintPreview = nullptr;

} // namespace qm

#pragma once

#include <QDialog>

namespace qm {

/// The preview of printed tables and cards.
/// Created hidden at start-up and kept for the whole run.
class TFPrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit TFPrintPreview(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFPrintPreview* FPrintPreview = nullptr;

} // namespace qm

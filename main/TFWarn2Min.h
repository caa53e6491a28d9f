#pragma once

#include <QDialog>

namespace qm {

/// The warning shown two minutes before a timed test ends.
/// Created hidden at start-up and kept for the whole run.
class TFWarn2Min : public QDialog {
    Q_OBJECT
public:
    explicit TFWarn2Min(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFWarn2Min* FWarn2Min = nullptr;

} // namespace qm

#pragma once

#include <QDialog>

namespace qm {

/// The statistics of the open deck.
/// Created hidden at start-up and kept for the whole run.
class TFStats : public QDialog {
    Q_OBJECT
public:
    explicit TFStats(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFStats* FStats = nullptr;

} // namespace qm

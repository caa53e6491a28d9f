#pragma once

#include <QDialog>

namespace qm {

/// The small notice that a pair was promoted.
/// Created hidden at start-up and kept for the whole run.
class TFTimPromo : public QDialog {
    Q_OBJECT
public:
    explicit TFTimPromo(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFTimPromo* FTimPromo = nullptr;

} // namespace qm

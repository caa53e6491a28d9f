#pragma once

#include <QDialog>

namespace qm {

/// The character inserter of the pair editor.
/// Created hidden at start-up and kept for the whole run.
class TFNGChar : public QDialog {
    Q_OBJECT
public:
    explicit TFNGChar(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFNGChar* FNGChar = nullptr;

} // namespace qm

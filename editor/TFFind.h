#pragma once

#include <QDialog>

namespace qm {

/// Find and replace over the open deck, with the pair editor.
/// Created hidden at start-up and kept for the whole run.
class TFFind : public QDialog {
    Q_OBJECT
public:
    explicit TFFind(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFFind* FFind = nullptr;

} // namespace qm

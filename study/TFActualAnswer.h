#pragma once

#include <QDialog>

namespace qm {

/// Shows the answer the user typed.
/// Created hidden at start-up and kept for the whole run.
class TFActualAnswer : public QDialog {
    Q_OBJECT
public:
    explicit TFActualAnswer(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFActualAnswer* FActualAnswer = nullptr;

} // namespace qm

#pragma once

#include <QDialog>

namespace qm {

/// Shows a hint, a comment or an answer as text; callers set the caption.
/// Created hidden at start-up and kept for the whole run.
class TFMyAnswer : public QDialog {
    Q_OBJECT
public:
    explicit TFMyAnswer(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFMyAnswer* FMyAnswer = nullptr;

} // namespace qm

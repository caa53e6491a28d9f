#pragma once

#include <QWidget>

namespace qm {

/// The answer window: shows the answer, grades it and moves on to the next pair.
/// Created hidden at start-up and kept for the whole run.
class TFAnswer : public QWidget {
    Q_OBJECT
public:
    explicit TFAnswer(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFAnswer* FAnswer = nullptr;

} // namespace qm

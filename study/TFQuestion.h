#pragma once

#include <QWidget>

namespace qm {

/// The question window: shows the current pair's question and takes the answer.
/// Created hidden at start-up and kept for the whole run.
class TFQuestion : public QWidget {
    Q_OBJECT
public:
    explicit TFQuestion(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFQuestion* FQuestion = nullptr;

} // namespace qm

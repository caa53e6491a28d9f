#pragma once

#include <QWidget>

namespace qm {

/// The full-screen picture view: borderless and black.
/// Created hidden at start-up and kept for the whole run.
class TFZoom : public QWidget {
    Q_OBJECT
public:
    explicit TFZoom(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFZoom* FZoom = nullptr;

} // namespace qm

#pragma once

#include <QWidget>

namespace qm {

/// The full-screen rich-text view of introductions and side files.
/// Created hidden at start-up and kept for the whole run.
class TFZoomRTF : public QWidget {
    Q_OBJECT
public:
    explicit TFZoomRTF(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFZoomRTF* FZoomRTF = nullptr;

} // namespace qm

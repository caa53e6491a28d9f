#pragma once

#include <QDialog>

namespace qm {

/// The picture viewer; it also opens the decks named on the command line.
/// Created hidden at start-up and kept for the whole run.
class TFBmpview : public QDialog {
    Q_OBJECT
public:
    explicit TFBmpview(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFBmpview* FBmpview = nullptr;

} // namespace qm

#pragma once

#include <QDialog>

namespace qm {

/// The glossary buttons: ten programmable texts the editor inserts.
/// Created hidden at start-up and kept for the whole run.
class TFGlossary : public QDialog {
    Q_OBJECT
public:
    explicit TFGlossary(QWidget* parent = nullptr);
};

/// The one instance, created by the entry routine.
inline TFGlossary* FGlossary = nullptr;

} // namespace qm

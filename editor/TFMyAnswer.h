#pragma once

#include <QDialog>

class QPushButton;

namespace qm {

namespace kit {
class RichEdit;
class RichDocument;
} // namespace kit

/// Shows a hint, a comment or an answer as text, read-only, with OK; callers set the caption.
/// Created hidden at start-up and kept for the whole run.
class TFMyAnswer : public QDialog {
    Q_OBJECT
public:
    explicit TFMyAnswer(QWidget* parent = nullptr);

    /// Puts document into Memo1 under caption and shows the window modally (through the dialog
    /// layer, so that tests can answer it).
    int ShowDocument(const QString& caption, const kit::RichDocument& document);

    kit::RichEdit* Memo1 = nullptr;
    QPushButton* BBOK = nullptr;
};

/// The one instance, created by the entry routine.
inline TFMyAnswer* FMyAnswer = nullptr;

} // namespace qm

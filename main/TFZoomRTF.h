#pragma once

#include <QWidget>

class QTextBrowser;

namespace qm {

/// The full-screen rich-text view of introductions and side files; a click or Esc hides it.
/// Created hidden at start-up and kept for the whole run.
class TFZoomRTF : public QWidget {
    Q_OBJECT
public:
    explicit TFZoomRTF(QWidget* parent = nullptr);

    /// Covers the screen with the RTF file path; false (and nothing shown) when it cannot be read.
    bool ShowFile(const QString& path);

    QTextBrowser* Memo1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

/// The one instance, created by the entry routine.
inline TFZoomRTF* FZoomRTF = nullptr;

} // namespace qm

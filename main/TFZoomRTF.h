#pragma once

// The borderless full-screen view of a rich-text file (introductions, side files). A click or Esc
// hides it again.

#include <QColor>
#include <QWidget>

class QTextBrowser;

namespace qm {

class TFZoomRTF : public QWidget {
    Q_OBJECT
public:
    explicit TFZoomRTF(QWidget* parent = nullptr);

    /// Fills the screen with the RTF file on the given background (none: the view's own) and shows
    /// it (not modally). False, with nothing shown, when the file cannot be read. With textAllowed
    /// a file that is not RTF is shown as plain text (an introduction written in a text editor).
    bool ShowFile(const QString& rtfPath, const QColor& background = QColor(), bool textAllowed = false);
    void RichView1Click();

    QTextBrowser* RichView1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

/// The one instance, created by the entry routine.
inline TFZoomRTF* FZoomRTF = nullptr;

} // namespace qm

#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QLabel;

namespace qm {

/// The full-screen picture view: borderless and black; a click (or Esc) hides it.
/// Created hidden at start-up and kept for the whole run.
class TFZoom : public QWidget {
    Q_OBJECT
public:
    explicit TFZoom(QWidget* parent = nullptr);

    /// Covers the screen with picture, scaled to fit keeping its proportions.
    void ShowPicture(const QImage& picture);
    void FormClick();

    QLabel* PMultiImage1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QImage m_picture;
};

/// The one instance, created by the entry routine.
inline TFZoom* FZoom = nullptr;

/// Calls handler when widget (a label or a text view's viewport) is clicked with the left button.
void OnClick(QWidget* widget, std::function<void()> handler);

/// The full-screen view of a study window's picture: FZoom, or one made for the call.
void ZoomPicture(const QImage& picture);

} // namespace qm

#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qm {

/// The picture viewer the pair editor shows a pair's picture in; it can hand the picture to the
/// graphics editor named in the settings. Created hidden at start-up and kept for the whole run.
class TFBmpview : public QDialog {
    Q_OBJECT
public:
    explicit TFBmpview(QWidget* parent = nullptr);

    /// Loads the picture file path into image (false when it cannot be read).
    bool SetImageName(const QString& path);
    void FormShow();
    /// Starts the graphics editor on the picture (not waited for) and hides the viewer.
    void BBEditClick();
    QString imageName() const { return m_path; }

    QScrollArea* ScrollBox1 = nullptr;
    QLabel* image = nullptr;
    QPushButton* BBEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QImage m_picture;
    QString m_path;
};

/// Whether the GraphicsEditor setting names a program that can be started.
bool GraphicsEditorUsable();

/// The one instance, created by the entry routine.
inline TFBmpview* FBmpview = nullptr;

} // namespace qm

/*
 * Shows a picture scaled to fit a scroll area, keeping its aspect ratio, and can start the
 * configured graphics editor on the picture's file. SetImageName reads the file, limited to the
 * screen size, and keeps both the full-size image and its path; fit() rescales from that stored
 * original on every show and resize, so repeated resizing never works from an already shrunken
 * copy. The edit button is enabled at each showing only when GraphicsEditorUsable() holds, and the
 * click checks it again before hiding the viewer and starting the editor detached.
 */
#include "study/TFBmpview.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "kit/base/Picture.h"
#include "kit/base/Shell.h"
#include "study/StudyHooks.h"

namespace qm {

// An empty setting gives false; otherwise the setting must name an existing regular file with
// execute permission.
bool GraphicsEditorUsable()
{
    const QFileInfo editor(GraphicsEditor);
    return !GraphicsEditor.isEmpty() && editor.isFile() && editor.isExecutable();
}

TFBmpview::TFBmpview(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TFBmpview"));
    setWindowTitle(QStringLiteral(".BMP Viewer"));
    setMinimumSize(377, 452);
    resize(377, 452);
    auto* layout = new QVBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    image = new QLabel;
    image->setObjectName(QStringLiteral("image"));
    image->setAlignment(Qt::AlignCenter);
    image->setMinimumSize(1, 1);
    ScrollBox1->setWidget(image);
    layout->addWidget(ScrollBox1, 1);
    auto* row = new QHBoxLayout;
    BBEdit = new QPushButton(QStringLiteral("Edit in Associated Graphics Editor "), this);
    BBEdit->setObjectName(QStringLiteral("BBEdit"));
    BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    row->addWidget(BBEdit);
    row->addStretch();
    row->addWidget(BitBtn1);
    layout->addLayout(row);
    connect(BBEdit, &QPushButton::clicked, this, &TFBmpview::BBEditClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

// The path is kept even when the read fails, so imageName() still returns it; a failed read leaves
// m_picture null, and fit() then clears the label.
bool TFBmpview::SetImageName(const QString& path)
{
    m_path = path;
    m_picture = kit::Picture::read(path, nullptr, nullptr, kit::Picture::screenSize()).value_or(QImage());
    fit();
    return !m_picture.isNull();
}

void TFBmpview::FormShow()
{
    if (StudyHooks.MainFont)
        setFont(StudyHooks.MainFont());
    BBEdit->setEnabled(GraphicsEditorUsable());
}

void TFBmpview::BBEditClick()
{
    // An argument list, never a command line: a picture path with blanks stays one argument.
    if (!GraphicsEditorUsable() || m_path.isEmpty())
        return;
    hide();
    kit::Shell::startDetached(GraphicsEditor, {m_path});
}

void TFBmpview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    // A picture set while the viewer was hidden was fitted to a viewport not laid out yet.
    fit();
}

void TFBmpview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fit();
}

// Scaling into the viewport's current size means a picture smaller than the area is enlarged to
// fill it too.
void TFBmpview::fit()
{
    if (m_picture.isNull()) {
        image->clear();
        return;
    }
    const QSize area = ScrollBox1->viewport()->size();
    image->setPixmap(QPixmap::fromImage(m_picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

} // namespace qm

#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

class QComboBox;
class QFontDialog;

namespace qm::kit {

/// The font dialog with the text colour beside the font, as the default-font buttons offer it: the
/// platform's font choice (family, style, size, effects) and a colour list of the sixteen basic
/// colours, the colour it opened with when that is none of them, and "Other..." for any colour.
class FontColorDialog : public QDialog {
    Q_OBJECT
public:
    FontColorDialog(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QFont chosenFont() const;
    QColor chosenColor() const;
    /// Selects color in the list (added as a custom entry when it is none of the listed ones).
    void setChosenColor(const QColor& color);

    /// The colours listed by name, in the order shown.
    static const QList<QPair<QString, QColor>>& namedColors();

    QFontDialog* FontChoice = nullptr;
    QComboBox* ColorList = nullptr;

private:
    void colorPicked(int index);
    void showSampleColor();

    QColor m_color;
    QFont m_given; // the font the dialog opened with
    QFont m_shown; // that font as the dialog showed it at first
};

} // namespace qm::kit

#pragma once

#include "editor/CharacterGrid.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

namespace qm {

/// The character inserter: a small window that stays in front without ever taking the keyboard
/// focus; a click on a character pastes it into the box that has the focus in the question
/// window, the glossary dialog or the pair editor. Created hidden at start-up and kept for the run.
class TFNGChar : public QDialog {
    Q_OBJECT
public:
    explicit TFNGChar(QWidget* parent = nullptr);

    void FormShow();
    /// A click released on the grid at code (-1: on no cell).
    void StringGrid1MouseUp(int code);
    void CBShowAllCharClick();

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CBShowAllChar = nullptr;
    CharacterGrid* StringGrid1 = nullptr;

protected:
    /// Moves the window back onto the screen where part of it lies off the available area.
    void keepWhole();

    void showEvent(QShowEvent* event) override;
};

/// The one instance, created by the entry routine.
inline TFNGChar* FNGChar = nullptr;

/// The inserter's layout at a screen resolution (above 107 pixels per inch counts as large).
struct InserterMetrics {
    int rows = 8;
    int cell = 20;
    int gridHeight = 171;
    int windowHeight = 328;
    int firstCode = 128;
};
InserterMetrics InserterLayout(int dpi, bool all256);

/// The character a grid code stands for: codes below 32 and 127 are none, 32..126 ASCII, 128..255
/// through Windows-1252 (its five undefined codes are none). Empty: the cell inserts nothing.
QString InserterCharacter(int code);
/// The character a byte stands for in a single-byte code page (1250..1258, 437, 850); empty for
/// control codes and codes the page leaves undefined.
QString CodePageCharacter(int codePage, int code);

} // namespace qm

/*
 * Provides the base for the small study-mode dialogs. The constructor makes the OK, Cancel and
 * Help buttons, and a subclass places them with buttonRow. ShowModal sets the study font, calls
 * the subclass's FormShow to load its controls, then runs the dialog. OK calls store and closes
 * only when it returns true. ValidateOrRestore lets store undo its values when ValidateOptions
 * rejects them.
 */
#include "study/ModeDialog.h"

#include "core/DeckOptions.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/DialogsWidgets.h"
#include "kit/widgets/Help.h"
#include "study/StudyHooks.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

ModeDialog::ModeDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Wide enough for the whole caption in the window manager's title bar.
    setMinimumWidth(kit::TitleBarWidth(caption));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default so Enter presses it; autoDefault is off on Cancel and Help so focusing
    // them does not take Enter.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &ModeDialog::okClicked);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The context is read when Help is clicked, so setHelpContext called after construction still
    // takes effect.
    connect(HelpBtn, &QPushButton::clicked, this, [this] { kit::Help::show(m_helpContext, this); });
}

QHBoxLayout* ModeDialog::buttonRow()
{
    // The buttons already belong to the dialog; the new layout belongs to whatever layout or
    // widget the subclass adds it to.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);
    row->addWidget(HelpBtn);
    return row;
}

QLineEdit* ModeDialog::numberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The validator limits typing to -9999..9999 but still lets partial texts such as "-" stand,
    // which is why readNumber checks again.
    edit->setValidator(new QIntValidator(-9999, 9999, edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    return edit;
}

bool ModeDialog::readNumber(QLineEdit* edit, int& value)
{
    bool ok = false;
    // Spaces around the number are dropped; "" or "-" fail toInt and are reported.
    const int number = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        kit::Dialogs::show(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()), edit->window());
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = number;
    return true;
}

int ModeDialog::ShowModal()
{
    // The font is set before FormShow so controls are loaded and sized with it.
    setFont(StudyMainFont());
    FormShow();
    return kit::Dialogs::execModal(this);
}

void ModeDialog::okClicked()
{
    if (store())
        accept();
}

bool ValidateOrRestore(const QString& caller, const std::function<void()>& restore)
{
    // An empty caller keeps whatever ValidateCaller already holds.
    if (!caller.isEmpty())
        ValidateCaller = caller;
    // Only a result of exactly 1 passes; any other value restores.
    const bool valid = ValidateOptions() == 1;
    if (!valid)
        restore();
    return valid;
}

} // namespace qm

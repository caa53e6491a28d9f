#pragma once

// The product texts and the maker's addresses, kept in one place.
// core/Globals.h already names the bare product title "Quizmark Learner" ProductTitle (the title
// other copies look for); the main window's caption with the version, elsewhere also called
// the product title, is ProductTitleVersion here.

// ProductTitleVersion ("Quizmark Learner v10.1"), ProductTitleTM ("Quizmark Learner [tm] v10.1")
// and MakerNotice are globals of core/Globals.h, set by SetProductStrings.

#include <QIcon>
#include <QString>

namespace qm {

/// The maker's web site, support and sales mail addresses.
inline const QString MakerWebAddress = QStringLiteral("https://www.northgrove-software.example/");
inline const QString MakerSupportAddress = QStringLiteral("support@northgrove-software.example");
inline const QString MakerSalesAddress = QStringLiteral("sales@northgrove-software.example");

/// Sets the product texts (once, during start-up).
void SetProductStrings();

/// The application's icon (built into the program), in every size it is drawn at.
QIcon ApplicationIcon();

} // namespace qm

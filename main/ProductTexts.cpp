#include "main/ProductTexts.h"

#include "core/Globals.h"

namespace qm {

void SetProductStrings()
{
    ProductTitleVersion = QStringLiteral("Quizmark ") + QStringLiteral("Learner ") + ProductVersion;
    ProductTitleTM = QStringLiteral("Quizmark ") + QStringLiteral("Learner ") + QStringLiteral("[tm] ") + ProductVersion;
    MakerNotice = QStringLiteral("Copyright (c) Northgrove Software. All rights reserved.");
}

} // namespace qm

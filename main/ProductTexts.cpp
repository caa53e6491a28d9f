/*
 * Sets the product caption strings declared in core/Globals.h from ProductVersion, and builds the
 * application icon from images compiled into the resources.
 */
#include "main/ProductTexts.h"

#include "core/Globals.h"

namespace qm {

void SetProductStrings()
{
    ProductTitleVersion = QStringLiteral("Quizmark ") + QStringLiteral("Learner ") + ProductVersion;
    ProductTitleTM = QStringLiteral("Quizmark ") + QStringLiteral("Learner ") + QStringLiteral("[tm] ") + ProductVersion;
    MakerNotice = QStringLiteral("Copyright (c) Northgrove Software. All rights reserved.");
}

QIcon ApplicationIcon()
{
    QIcon icon;
    // Each size gets its own image, so Qt draws the nearest one instead of scaling a single
    // picture.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/quizmark-learner-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace qm

#pragma once

// What every document a window shows must hold to once written for showing: no font, spacing or
// indent past what a page holds, no picture shown past its longest side, no tables laid out deeper
// than the window lays out in time, and a height Qt's fixed-point layout can count.

#include "kit/base/LayoutBudget.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QString>

namespace qm::fuzz {

inline int tableDepth(const QTextFrame* frame)
{
    int deepest = 0;
    for (const QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child) + (qobject_cast<const QTextTable*>(child) ? 1 : 0));
    return deepest;
}

/// Empty when what text shows keeps within a page's measures, else what does not.
inline QString shownWithinPage(const QTextDocument& text)
{
    using qm::kit::LayoutBudget;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        for (double measure : {bf.leftMargin(), bf.rightMargin(), bf.textIndent(), bf.topMargin(), bf.bottomMargin()})
            if (!(std::abs(measure) <= LayoutBudget::MaxPoints))
                return QStringLiteral("a paragraph is spaced or indented %1 points").arg(measure);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat cf = it.fragment().charFormat();
            if (cf.hasProperty(QTextFormat::FontPointSize) && !(cf.fontPointSize() <= LayoutBudget::MaxPoints))
                return QStringLiteral("a font of %1 points").arg(cf.fontPointSize());
            if (cf.isImageFormat()) {
                const QTextImageFormat image = cf.toImageFormat();
                if (!(image.width() <= LayoutBudget::MaxPictureSide && image.height() <= LayoutBudget::MaxPictureSide))
                    return QStringLiteral("a picture shown at %1 x %2").arg(image.width()).arg(image.height());
            }
        }
    }
    if (tableDepth(text.rootFrame()) > LayoutBudget::MaxTableDepth)
        return QStringLiteral("tables laid out %1 deep").arg(tableDepth(text.rootFrame()));
    // Qt's layout counts in 26.6 fixed point: past 2^25 pixels its lengths wrap.
    if (!(text.documentLayout()->documentSize().height() < double(1 << 25)))
        return QStringLiteral("a height of %1 pixels").arg(text.documentLayout()->documentSize().height());
    return QString();
}

} // namespace qm::fuzz

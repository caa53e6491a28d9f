/*
 * Carries a RichDocument into and out of a QTextDocument as plain text only: the style sheet is
 * passed in but ignored, and a document read back has only content.
 */
#include "kit/RichDocument.h"

#include <QTextDocument>

namespace qm::kit {

void RichDocument::toTextDocument(QTextDocument& target) const
{
    contentToTextDocument(content, styles, target);
}

void RichDocument::contentToTextDocument(const RichContent& content, const RichStyleSheet&, QTextDocument& target)
{
    target.setPlainText(content.plainText());
}

RichDocument RichDocument::fromTextDocument(const QTextDocument& source)
{
    RichDocument doc;
    doc.content = RichContent::fromPlainText(source.toPlainText());
    return doc;
}

} // namespace qm::kit

#pragma once

// What the paste fuzz target checks on every input: HTML pasted into a rich editing box, as a web
// page or a word processor puts it on the clipboard. It never reads a file or an address the HTML
// names (pictures come only from the clipboard's own image data), what the box then holds goes
// through our model and the native format and back unchanged, and it stays in proportion to the
// HTML. The normal test suite runs the same checks over the fuzz corpus.
//
// The first byte of an input says how the HTML comes: bit 0 as Qt's own rich-text type instead of
// text/html, bit 1 with a plain-text version beside it, bit 2 into a box that already holds text.
// "@DIR@" in the HTML stands for a folder holding a picture and a style sheet nobody pasted.

#include "fuzz/DeckChecks.h"
#include "kit/base/PastedHtml.h"
#include "kit/base/RichDocument.h"
#include "kit/widgets/RichEdit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace qm::fuzz {

/// A box that lets the check paste without the system clipboard and hears what its document asks
/// it to load.
class PasteCheckEdit : public kit::RichEdit {
public:
    using kit::RichEdit::insertFromMimeData;
    QList<QUrl> asked;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        asked.append(name);
        return kit::RichEdit::loadResource(type, name);
    }
};

inline const QByteArray& pasteSecretPicture()
{
    static const QByteArray bytes = [] {
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(qRgb(0x12, 0x34, 0x56));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

inline bool picturesHold(const kit::RichContent& content, const QByteArray& bytes)
{
    for (const kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
            bool found = false;
            if (block.table)
                block.table->forEachCell([&](const kit::RichTableCell& cell) {
                    found = found || picturesHold(cell.content, bytes);
                });
            if (found)
                return true;
            continue;
        }
        for (const kit::RichInline& item : block.inlines)
            if (item.kind == kit::RichInline::Kind::Picture && item.picture && item.picture->data == bytes)
                return true;
    }
    return false;
}

inline QString checkPastedHtml(const QByteArray& input, const QString& folder)
{
    if (input.isEmpty())
        return QString();
    const char how = input[0];
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    static const QByteArray secretFace = "QmPasteSecretFace";
    {
        QFile picture(folder + QStringLiteral("/secret.png"));
        QFile sheet(folder + QStringLiteral("/secret.css"));
        if (!picture.open(QIODevice::WriteOnly) || picture.write(pasteSecretPicture()) < 0 ||
            !sheet.open(QIODevice::WriteOnly) || sheet.write("* { font-family: \"" + secretFace + "\" }\n") < 0)
            return QStringLiteral("cannot write the files nobody pasted");
    }
    QString html = QString::fromUtf8(input.mid(1));
    html.replace(QLatin1String("@DIR@"), folder);

    // The look before Qt reads anything: its text never outgrows the HTML, and what it lets
    // through as rich content is within the limits it states.
    if (kit::PastedHtml::text(html).size() > html.size())
        return QStringLiteral("the text of %1 characters of HTML is longer").arg(html.size());
    const kit::PastedHtmlShape shape = kit::PastedHtml::measure(html);
    if (kit::PastedHtml::fitsAsRich(shape, html.size()) &&
        (shape.depth > kit::PastedHtml::MaxDepth || shape.tableDepth > kit::PastedHtml::MaxTableDepth))
        return QStringLiteral("HTML nested %1 deep (tables %2) lets through").arg(shape.depth).arg(shape.tableDepth);

    QMimeData mime;
    if (how & 1)
        mime.setData(QStringLiteral("application/x-qrichtext"), html.toUtf8());
    else
        mime.setHtml(html);
    if (how & 2)
        mime.setText(QStringLiteral("plain text beside"));
    PasteCheckEdit edit;
    if (how & 4) {
        edit.appendRichParagraph(QStringLiteral("held before"), kit::RichTextStyle{});
        edit.moveCursor(QTextCursor::End);
    }
    edit.insertFromMimeData(&mime);

    for (const QUrl& url : std::as_const(edit.asked))
        if (url.scheme() != QLatin1String("qmrich"))
            return QStringLiteral("the box was asked to load %1").arg(url.toString().left(200));
    const kit::RichDocument doc = edit.richDocument();
    if (picturesHold(doc.content, pasteSecretPicture()))
        return QStringLiteral("a picture the HTML names was read from disk");
    const QByteArray native = doc.toNative();
    if (native.contains(secretFace) && !input.contains(secretFace))
        return QStringLiteral("a style sheet the HTML names was read from disk");
    // What a paste builds stays in proportion to what was pasted.
    const qsizetype allowed = 64 * input.size() + 64 * 1024;
    if (native.size() > allowed)
        return QStringLiteral("%1 bytes of HTML pasted as %2 bytes").arg(input.size()).arg(native.size());

    // What the box holds is what is saved: it reads back as the same document.
    QString error;
    const auto again = kit::RichDocument::fromNative(native, &error);
    if (!again)
        return QStringLiteral("the pasted content cannot be read back: ") + error;
    if (!(again->content == doc.content) || !(again->styles == doc.styles))
        return QStringLiteral("the pasted content changed on the way through the file");
    const QString problem = checkNativeDocument(native);
    if (!problem.isEmpty())
        return QStringLiteral("the pasted content: ") + problem;
    // And shown in a box again, it comes back as it was.
    kit::RichEdit shown;
    shown.setRichDocument(doc);
    const kit::RichDocument back = shown.richDocument();
    if (!(back.content == doc.content))
        return QStringLiteral("the pasted content changed when shown again");
    return QString();
}

} // namespace qm::fuzz

#include "kit/widgets/RichEdit.h"

#include "kit/base/Dialogs.h"
#include "kit/base/PastedHtml.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <memory>

namespace qm::kit {

namespace {

/// Counts content put in from code as loading, so edited() stays quiet.
struct LoadGuard {
    explicit LoadGuard(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~LoadGuard() { --m_counter; }
    int& m_counter;
};

/// The document pasted HTML is read into. A picture or style sheet the HTML names (a file on this
/// computer, a web address) is never fetched: what is pasted is the clipboard's own content, and a
/// pasted page must not read the user's files into a deck that may be shared.
class PastedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

/// Whether name is a picture of one of our own boxes (the names the rich document gives them).
bool isOwnPictureName(const QUrl& name)
{
    return name.scheme() == QLatin1String("qmrich");
}

/// Whether rich content made from pasted HTML of htmlSize characters stays in proportion to it
/// and reads back as a document.
bool fitsAsPasted(const RichDocument& document, qsizetype htmlSize)
{
    const QByteArray native = document.toNative();
    return native.size() <= 32 * htmlSize + 32 * 1024 && RichDocument::fromNative(native).has_value();
}

/// Calls f with the name of every picture of a document, tables included.
template <typename F> void forEachPictureName(const QTextDocument& document, F&& f)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                f(format.toImageFormat().name());
        }
}

QString withoutObjectMarks(QString text)
{
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

/// Drops pictures whose bytes could not be had (a web address in pasted HTML): the model keeps
/// no reference to a file elsewhere, and an empty picture would be saved as nothing.
/// Returns whether a picture is left.
bool keepLoadedPictures(RichContent& content)
{
    bool any = false;
    for (RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table) {
            if (block.table)
                block.table->forEachCell(
                    [&](RichTableCell& cell) { any = keepLoadedPictures(cell.content) || any; });
            continue;
        }
        block.inlines.removeIf([](const RichInline& item) {
            return item.kind == RichInline::Kind::Picture && (!item.picture || item.picture->data.isEmpty());
        });
        for (const RichInline& item : block.inlines)
            any = any || item.kind == RichInline::Kind::Picture;
    }
    return any;
}

} // namespace

RichEdit::RichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_loading == 0)
            emit edited();
    });
}

void RichEdit::setRich(const RichContent& content, const RichStyleSheet& styles)
{
    LoadGuard guard(m_loading);
    RichDocument::contentToTextDocument(content, styles, *document());
    // The load's inserts are no step of the user's: an undo right after it would empty the box,
    // and a save would then write the emptied text. Undo starts at the text as loaded.
    document()->clearUndoRedoStacks();
    document()->setModified(false);
}

void RichEdit::clearRich()
{
    LoadGuard guard(m_loading);
    document()->clear();
    document()->clearUndoRedoStacks();
    document()->setModified(false);
}

void RichEdit::forgetProgramStep(bool hadUserSteps)
{
    // A box the user has not changed since its load keeps an empty history; steps the user made
    // are kept, with the program's change on top of them.
    if (!hadUserSteps)
        document()->clearUndoRedoStacks();
}

void RichEdit::appendRichParagraph(const QString& text, const RichTextStyle& style, const RichParaStyle& para)
{
    RichDocument doc = richDocument();
    if (doc.content.isEmpty())
        doc.content.clear();
    const int textStyle = doc.styles.textStyleIndex(style);
    const int paraStyle = doc.styles.paraStyleIndex(para);
    doc.content.appendParagraph(text, textStyle, paraStyle);
    setRichDocument(doc);
}

void RichEdit::setParagraphDirection(Qt::LayoutDirection direction)
{
    LoadGuard guard(m_loading);
    const bool hadUserSteps = document()->availableUndoSteps() > 0;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(direction);
        at.setBlockFormat(format);
    }
    cursor.endEditBlock();
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    document()->setDefaultTextOption(option);
    forgetProgramStep(hadUserSteps);
}

RichDocument RichEdit::richDocument() const
{
    return RichDocument::fromTextDocument(*document());
}

QString RichEdit::plainTextCRLF() const
{
    QString text = richDocument().plainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

bool RichEdit::isEmptyRich() const
{
    return richDocument().content.isEmpty();
}

void RichEdit::prepareTyping(const RichTextStyle& style, bool wholeText)
{
    LoadGuard guard(m_loading);
    const bool hadUserSteps = document()->availableUndoSteps() > 0;
    const QTextCharFormat format = RichDocument::textStyleFormat(style);
    QTextCursor cursor(document());
    if (wholeText) {
        cursor.select(QTextCursor::Document);
        if (cursor.hasSelection())
            cursor.setCharFormat(format);
    }
    // An empty paragraph types in its block's character format wherever the caret is put.
    if (document()->isEmpty())
        cursor.setBlockCharFormat(format);
    setTextCursor(cursor);
    setCurrentCharFormat(format);
    forgetProgramStep(hadUserSteps);
}

QString RichEdit::nativeMimeType()
{
    return QStringLiteral("application/x-quizmark-rich");
}

QMimeData* RichEdit::createMimeDataFromSelection() const
{
    // Qt's own data lists a fixed set of types; ours goes into a copy that lists all it holds.
    const std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    if (!standard)
        return nullptr;
    auto* data = new QMimeData;
    const QString plainType = QStringLiteral("text/plain");
    for (const QString& format : standard->formats())
        if (format != plainType)
            data->setData(format, standard->data(format));
    // Qt stands a picture in the text for U+FFFC: that is no text anyone can paste, and a
    // selected picture alone is a picture, not text.
    const QString text = withoutObjectMarks(standard->text());
    if (!text.isEmpty())
        data->setText(text);
    QTextDocument scratch;
    QTextCursor(&scratch).insertFragment(textCursor().selection());
    forEachPictureName(scratch, [&](const QString& name) {
        const QUrl url(name);
        scratch.addResource(QTextDocument::ImageResource, url, document()->resource(QTextDocument::ImageResource, url));
    });
    const RichDocument selected = RichDocument::fromTextDocument(scratch);
    data->setData(nativeMimeType(), RichDocument::contentToNative(selected.content, selected.styles));
    // A picture alone goes to other programs as a picture too.
    if (text.isEmpty() && selected.content.blocks.size() == 1 && selected.content.blocks[0].inlines.size() == 1) {
        const RichInline& item = selected.content.blocks[0].inlines[0];
        if (item.kind == RichInline::Kind::Picture && item.picture) {
            const QImage image = QImage::fromData(item.picture->data);
            if (!image.isNull())
                data->setImageData(image);
        }
    }
    return data;
}

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (m_plainOnly)
        return !withoutObjectMarks(source->text()).isEmpty();
    return QTextEdit::canInsertFromMimeData(source) || source->hasImage() || source->hasFormat(nativeMimeType());
}

void RichEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_plainOnly) {
        const QString text = withoutObjectMarks(source->text());
        if (!text.isEmpty()) {
            insertPastedText(text);
            emit mimeInserted(false, true);
        }
        return;
    }
    const QString richType = QStringLiteral("application/x-qrichtext");
    std::optional<RichDocument> incoming;
    QString asText;  // pasted HTML too costly to keep as rich content
    bool picture = false;
    if (source->hasFormat(nativeMimeType())) {
        incoming = RichDocument::contentFromNative(source->data(nativeMimeType()));
        if (incoming)
            picture = keepLoadedPictures(incoming->content);
    }
    if (!incoming && (source->hasFormat(richType) || source->hasHtml())) {
        const QString html = source->hasFormat(richType) ? QString::fromUtf8(source->data(richType)) : source->html();
        // Qt reads HTML whole, at whatever cost its tables, spans and nesting ask for, with nothing
        // else running: what is out of proportion is found from the tags first, and goes in as its
        // text before Qt builds anything.
        if (!PastedHtml::fitsAsRich(html))
            asText = PastedHtml::text(html);
    }
    if (!incoming && asText.isEmpty() && (source->hasFormat(richType) || source->hasHtml())) {
        const QString html = source->hasFormat(richType) ? QString::fromUtf8(source->data(richType)) : source->html();
        PastedDocument scratch;
        QTextCursor(&scratch).insertFragment(QTextDocumentFragment::fromHtml(html, &scratch));
        // Pictures copied from one of our boxes name resources of that box's document. Only those
        // are looked up there: the box's document would read any other name from disk.
        forEachPictureName(scratch, [&](const QString& name) {
            const QUrl url(name);
            if (!isOwnPictureName(url))
                return;
            const QVariant own = document()->resource(QTextDocument::ImageResource, url);
            if (own.isValid())
                scratch.addResource(QTextDocument::ImageResource, url, own);
        });
        incoming = RichDocument::fromTextDocument(scratch);
        picture = keepLoadedPictures(incoming->content);
        if (!picture && incoming->plainText().isEmpty())
            incoming.reset();
        // A few bytes of HTML can spell a table of a hundred thousand columns or tables nested
        // hundreds deep: such content is pasted as its plain text, so that the box never holds
        // what would be out of proportion to the paste or what its deck could not read back.
        if (incoming && !fitsAsPasted(*incoming, html.size())) {
            asText = PastedHtml::text(html);
            incoming.reset();
            picture = false;
        }
    }
    if (!incoming && source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            auto shown = std::make_shared<RichPicture>();
            QBuffer buffer(&shown->data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            shown->format = "png";
            RichInline item;
            item.kind = RichInline::Kind::Picture;
            item.picture = std::move(shown);
            incoming.emplace();
            incoming->content.blocks.append(RichBlock{RichBlock::Kind::Paragraph, 0, {item}, nullptr});
            picture = true;
        }
    }
    if (incoming)
        insertRich(*incoming);
    else if (source->hasText())
        insertPastedText(source->text());
    else if (!asText.isEmpty())
        insertPastedText(asText);
    else
        return;
    emit mimeInserted(picture, source->hasText());
}

void RichEdit::insertPastedText(const QString& text)
{
    // A spreadsheet of a million cells is megabytes of text: the box lays all of it out at once,
    // with nothing else running. What goes in stops, at a line's end where it can, at what a
    // window lays out at once, and the user is told.
    const qsizetype limit = MaxPastedCharacters;
    if (text.size() <= limit) {
        textCursor().insertText(text);
        return;
    }
    qsizetype cut = text.lastIndexOf(QLatin1Char('\n'), limit - 1);
    if (cut < limit / 2)
        cut = limit;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    textCursor().insertText(text.left(cut));
    Dialogs::message(QStringLiteral("Paste Cut Short"),
                     QStringLiteral("What was pasted holds %1 characters: only its first %2 were pasted, as much "
                                    "text as a box shows at once.")
                         .arg(text.size())
                         .arg(cut),
                     MsgIcon::Information);
}

void RichEdit::insertRich(const RichDocument& incoming)
{
    // What goes in is what our model made of it: formatting the model cannot keep is gone before
    // the user sees it, never silently at the next save.
    QTextDocument scratch;
    incoming.toTextDocument(scratch);
    forEachPictureName(scratch, [&](const QString& name) {
        const QUrl url(name);
        document()->addResource(QTextDocument::ImageResource, url, scratch.resource(QTextDocument::ImageResource, url));
    });
    textCursor().insertFragment(QTextDocumentFragment(&scratch));
}

} // namespace qm::kit

/*
 * Builds the rich text of one deck pair's question, answer or both into a kit::RichDocument, and
 * packs such a document as clipboard data. openPair clears the target, checks the 1-based pair
 * number against DeckTable and picks the style for the constructed strings. composeQuestion and
 * composeAnswer then copy cells into the target's styles and add the numbered choices, the
 * correct-answer wording and the fill-in lists. PairTextMimeData offers a document as plain text,
 * as HTML with its pictures embedded, and as RTF.
 */
#include "main/PairTexts.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/RtfWriter.h"
#include "study/AnswerPanels.h"
#include "study/AutoChoice.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

namespace qm {

namespace {

// The pair's question and answer cells, read once, in the target document's styles.
struct PairCells {
    // The target document whose styles every copied cell is mapped into; set by openPair.
    kit::RichDocument* doc = nullptr;
    // Zero-based table row: pair number minus one.
    int row = 0;
    // The target's style index for the deck's answer-string font, or 0 when StringStyle gave 0.
    int stringStyle = 0;

    const kit::RichContent& cell(int column) const { return DeckTable->cell(row, column).content; }
    QString plain(int column) const { return cell(column).plainText().trimmed(); }
    kit::RichContent copy(int column) const
    {
        kit::RichContent out;
        doc->copyInto(out, cell(column), DeckDocument.styles);
        return out;
    }
    // Compares the trimmed plain text of the first choice cell with the marker, case-sensitively.
    bool trueFalse() const { return plain(colChoice1) == QLatin1String("TrueFalse Pair"); }
    bool yesNo() const { return plain(colChoice1) == QLatin1String("YesNo Pair"); }
    // Any non-empty first choice cell that is neither marker counts as multiple choice.
    bool multipleChoice() const { return !cell(colChoice1).isEmpty() && !trueFalse() && !yesNo(); }
    // The fill-in kind must start with "FC": "FC2" gives true, while "F" and "fc" give false.
    bool multiFillIn() const
    {
        const QString kind = plain(colFillInKind);
        return kind.size() > 1 && kind[0] == QLatin1Char('F') && kind[1] == QLatin1Char('C');
    }
};

bool openPair(PairCells& pair, kit::RichDocument& target, int pairNo)
{
    // Cleared before the checks, so a failed call still leaves the target empty.
    target.clear();
    if (!DeckTable || pairNo < 1 || pairNo > DeckTable->rows || DeckTable->columns < DeckColumnCount)
        return false;
    pair.doc = &target;
    pair.row = pairNo - 1;
    // The constructed strings take the font the deck chose for them, as a style of the target.
    const int work = StringStyle(AnswerFontForStrings);
    // A style index outside WorkDocument's text styles falls back to a default-constructed style.
    const kit::RichTextStyle style =
        work >= 0 && work < WorkDocument.styles.textStyles.size() ? WorkDocument.styles.textStyles[work] : kit::RichTextStyle{};
    pair.stringStyle = work == 0 ? 0 : target.styles.textStyleIndex(style);
    return true;
}

void newParagraph(kit::RichContent& dest)
{
    dest.blocks.append(kit::RichBlock{});
}

// Only multiple-choice pairs get more than the question cell. Each non-empty choice goes in its
// own paragraph, numbered by its column, so gaps keep their numbers: with choices 1 and 3 filled,
// the labels are "1. " and "3. ".
void composeQuestion(const PairCells& pair, kit::RichContent& dest)
{
    dest = pair.copy(colQuestion);
    if (!pair.multipleChoice())
        return;
    AppendLineBreak(dest);
    for (int k = 1; k <= 6; ++k) {
        if (pair.cell(colChoice1 + k - 1).isEmpty())
            continue;
        newParagraph(dest);
        AppendText(dest, QStringLiteral("%1. ").arg(k), pair.stringStyle);
        AppendContent(dest, pair.copy(colChoice1 + k - 1), true);
    }
}

// Appends up to two blocks after the answer cell: the correct-answer wording when the answer code
// reads non-empty, then the fill-in list when the first fill-in cell is filled. Each block gets
// two leading line breaks only when the answer cell itself has text.
void composeAnswer(const PairCells& pair, kit::RichContent& dest)
{
    dest = pair.copy(colAnswer);
    const bool noText = pair.cell(colAnswer).isEmpty();
    const QString code = ReadAnswerCode(pair.plain(colAnswerCode));
    if (!code.isEmpty()) {
        if (!noText) {
            AppendLineBreak(dest);
            AppendLineBreak(dest);
        }
        AppendText(dest, QStringLiteral("The correct answer is:"), pair.stringStyle);
        AppendLineBreak(dest);
        // For True/False and Yes/No pairs, code "A" gives True or Yes, and any other code gives
        // False or No.
        const bool right = code == QLatin1String("A");
        if (pair.trueFalse() || pair.yesNo()) {
            AppendLineBreak(dest);
            const QString word = pair.trueFalse() ? (right ? QStringLiteral("True") : QStringLiteral("False"))
                                                  : (right ? QStringLiteral("Yes") : QStringLiteral("No"));
            AppendText(dest, word, pair.stringStyle);
        } else {
            // The choices as the question lists them: stored numbers, never a shuffled display.
            std::array<kit::RichContent, 6> copies;
            std::array<const kit::RichContent*, 6> choices{};
            for (size_t k = 0; k < 6; ++k) {
                copies[k] = pair.copy(colChoice1 + static_cast<int>(k));
                choices[k] = &copies[k];
            }
            kit::RichContent composed;
            ComposeChoiceAnswerText(composed, code, false, choices, nullptr, {}, pair.stringStyle);
            AppendContent(dest, composed, false);
        }
    }
    // The list is shown only when the first fill-in is filled. That first one is always labelled
    // "1." after two line breaks; later fill-ins skip empty cells and keep their column numbers.
    if (!pair.cell(colFillIn1).isEmpty()) {
        if (!noText) {
            AppendLineBreak(dest);
            AppendLineBreak(dest);
        }
        AppendText(dest,
                   pair.multiFillIn() ? QStringLiteral("You had to answer with all of the following:")
                                      : QStringLiteral("You could have answered with any of the following:"),
                   pair.stringStyle);
        AppendLineBreak(dest);
        AppendLineBreak(dest);
        AppendText(dest, QStringLiteral("1. "), pair.stringStyle);
        AppendContent(dest, pair.copy(colFillIn1), true);
        for (int k = 2; k <= 6; ++k) {
            if (pair.cell(colFillIn1 + k - 1).isEmpty())
                continue;
            newParagraph(dest);
            AppendText(dest, QStringLiteral("%1. ").arg(k), pair.stringStyle);
            AppendContent(dest, pair.copy(colFillIn1 + k - 1), true);
        }
    }
}

} // namespace

QString BothTextSeparator()
{
    return QStringLiteral("----------Question Above, Answer Below----------");
}

bool FormatQuestionText(kit::RichDocument& target, int pairNo)
{
    PairCells pair;
    if (!openPair(pair, target, pairNo))
        return false;
    composeQuestion(pair, target.content);
    return true;
}

bool FormatAnswerText(kit::RichDocument& target, int pairNo)
{
    PairCells pair;
    if (!openPair(pair, target, pairNo))
        return false;
    composeAnswer(pair, target.content);
    return true;
}

// Question, an empty paragraph, the separator in the string style, another empty paragraph, then
// the answer. The answer is composed into its own content and then appended.
bool FormatBothText(kit::RichDocument& target, int pairNo)
{
    PairCells pair;
    if (!openPair(pair, target, pairNo))
        return false;
    composeQuestion(pair, target.content);
    target.content.appendParagraph(QString());
    target.content.appendParagraph(BothTextSeparator(), pair.stringStyle);
    target.content.appendParagraph(QString());
    kit::RichContent answer;
    composeAnswer(pair, answer);
    AppendContent(target.content, answer, false);
    return true;
}

namespace {

/// A picture's bytes as a data URI, in the picture's own format when every browser and office
/// program reads it, else converted to PNG.
QString pictureDataUri(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is guessed from the bytes themselves. PNG, JPEG and GIF go in unchanged; anything
    // else is decoded and saved as PNG, and bytes that do not decode give an empty string.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "png" || format == "jpeg" || format == "gif")
        return QStringLiteral("data:image/") + QString::fromLatin1(format) + QStringLiteral(";base64,") +
               QString::fromLatin1(bytes.toBase64());
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!QImage::fromData(bytes).save(&out, "PNG"))
        return QString();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

/// The document as HTML that other programs can show whole: its pictures, which the document
/// names by our own internal links, go in as data URIs (as the RTF form carries them in itself).
QString selfContainedHtml(const QTextDocument& document)
{
    // Each picture name is handled once. Every quoted, HTML-escaped occurrence of the name in the
    // HTML is replaced by the quoted data URI. Names already starting with "data:" are left alone,
    // as is any name whose bytes give no URI.
    QString html = document.toHtml();
    QSet<QString> done;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (name.startsWith(QLatin1String("data:")) || done.contains(name))
                continue;
            done.insert(name);
            // The picture as stored, not the image decoded at the size the screen shows.
            QByteArray bytes = kit::RichDocument::pictureData(format);
            // With no stored bytes, the document's image resource for that name is used instead.
            if (bytes.isEmpty())
                bytes = document.resource(QTextDocument::ImageResource, QUrl(name)).toByteArray();
            const QString uri = pictureDataUri(bytes);
            if (!uri.isEmpty())
                html.replace(QLatin1Char('"') + name.toHtmlEscaped() + QLatin1Char('"'),
                             QLatin1Char('"') + uri + QLatin1Char('"'));
        }
    return html;
}

} // namespace

QMimeData* PairTextMimeData(const kit::RichDocument& document)
{
    // Allocated with new and returned; the caller takes ownership, as QClipboard::setMimeData
    // does.
    auto* mime = new QMimeData;
    mime->setText(document.plainText());
    QTextDocument html;
    document.toTextDocument(html);
    mime->setHtml(selfContainedHtml(html));
    // The same RTF bytes are offered under both RTF MIME types.
    const QByteArray rtf = kit::WriteRtf(document);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    return mime;
}

} // namespace qm

/*
 * Builds the Table View's data from the global deck table. rebuild counts the pairs and works out
 * each pair's kind, file mark and note mark once, under a side-file snapshot, storing them in
 * m_marks; data serves those marks as text, colours and alignment. Question and answer cells
 * become QTextDocuments only on demand in cellDocument and are kept in a bounded cache. Every
 * change of font size, base font, style sheet or one-line mode empties that cache, so documents
 * are rebuilt with the new settings.
 */
#include "editor/PairTableModel.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace qm {

namespace {

// No bounds check here: callers test rowExists first.
const kit::RichContent& deckCell(int row, int column)
{
    return DeckTable->cell(row, column).content;
}

bool rowExists(int row)
{
    // A table narrower than DeckColumnCount counts as having no rows, so no column index used here
    // can pass its end.
    return DeckTable && row >= 0 && row < DeckTable->rows && DeckTable->columns >= DeckColumnCount;
}

/// Any of the pair's side files, probed in the order the program has always used.
bool hasSideFile(int pairNo)
{
    static const char* const kinds[][2] = {{"Q", ".RTF"}, {"A", ".RTF"}, {"Q", ".WAV"},
                                           {"A", ".WAV"}, {"Q", ".JPG"}, {"A", ".JPG"}};
    // Stops at the first file found; an empty path from FindSideFile means none.
    for (const auto& kind : kinds)
        if (!FindSideFile(SideFilePath(DeckPath, QString::fromLatin1(kind[0]), pairNo, QString::fromLatin1(kind[1])))
                 .isEmpty())
            return true;
    return false;
}

} // namespace

PairTableMarks PairTableMarksFor(int pairNo)
{
    PairTableMarks marks;
    // Pair 1 is row 0; pair 0, or a pair past the table, gives the default marks: Standard with no
    // marks.
    const int row = pairNo - 1;
    if (!rowExists(row))
        return marks;
    // The kind as the editor reads it when it loads the pair.
    const QString choice1 = deckCell(row, colChoice1).plainText();
    if (choice1 == QStringLiteral("YesNo Pair")) {
        marks.kind = PairTableMarks::Kind::YesNo;
    } else if (choice1 == QStringLiteral("TrueFalse Pair")) {
        marks.kind = PairTableMarks::Kind::TrueFalse;
    } else if (!choice1.isEmpty()) {
        marks.kind = PairTableMarks::Kind::MultipleChoice;
    } else {
        const QString fillIn = deckCell(row, colFillInKind).plainText();
        // E.g. "FC" gives MultiFillIn, "F" or "Fx" gives FillIn, and empty or other text gives
        // Standard.
        const bool isFillIn = !fillIn.isEmpty() && fillIn[0] == QLatin1Char('F');
        const bool isMulti = isFillIn && fillIn.size() > 1 && fillIn[1] == QLatin1Char('C');
        marks.kind = isMulti    ? PairTableMarks::Kind::MultiFillIn
                     : isFillIn ? PairTableMarks::Kind::FillIn
                                : PairTableMarks::Kind::Standard;
    }
    // A picture or media name counts as a pair reader sees it: only while the deck shows that kind.
    bool named = false;
    // Base 0 reads the question's picture and media columns; base colACategory reads the answer's
    // at the same offsets.
    for (int base : {0, int(colACategory)}) {
        if (EnableGraphics == 1 && !deckCell(row, base + colQPicture).plainText().isEmpty())
            named = true;
        if (EnableAudioVideo == 1 && !deckCell(row, base + colQMedia).plainText().isEmpty())
            named = true;
    }
    // The side-file probes run only when no name was found, through the short-circuit of ||.
    marks.attachedFiles = named || hasSideFile(pairNo);
    // Only the first hint and the first comment are tested.
    marks.hintOrComment = !deckCell(row, colHint1).isEmpty() || !deckCell(row, colComment1).isEmpty();
    return marks;
}

QString PairKindText(PairTableMarks::Kind kind)
{
    switch (kind) {
    case PairTableMarks::Kind::YesNo:
        return QStringLiteral("Y/N");
    case PairTableMarks::Kind::TrueFalse:
        return QStringLiteral("T/F");
    case PairTableMarks::Kind::MultipleChoice:
        return QStringLiteral("MC");
    case PairTableMarks::Kind::FillIn:
        return QStringLiteral("FIB");
    case PairTableMarks::Kind::MultiFillIn:
        return QStringLiteral("MFIB");
    case PairTableMarks::Kind::Standard:
        break;
    }
    return QStringLiteral("STD");
}

int TableTextColumnWidth(int pageWidth)
{
    // Integer division truncates toward zero, as the width was always computed; a narrow window
    // must not give a negative width.
    return std::max((pageWidth - 214) / 2, MinTextColumnWidth);
}

bool TableViewLoadIsSlow(int pairCount, qint64 deckFileSize)
{
    // Strictly greater: exactly 200 pairs or 1000000 bytes gives no warning.
    return pairCount > 200 || deckFileSize > 1000000;
}

PairTableModel::PairTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

PairTableModel::~PairTableModel() = default;

void PairTableModel::rebuild()
{
    beginResetModel();
    dropDocuments();
    // PairCount is clamped to the table's rows: a count of 500 on a 300-row table gives 300 rows,
    // and a negative count gives 0.
    m_rows = DeckTable && DeckTable->columns >= DeckColumnCount ? std::clamp(PairCount, 0, DeckTable->rows) : 0;
    m_marks.assign(static_cast<size_t>(m_rows), PairTableMarks{});
    // One listing of the deck's folder instead of up to six probes a pair.
    BeginSideFileSnapshot(QFileInfo(DeckPath).absolutePath());
    for (int row = 0; row < m_rows; ++row)
        m_marks[static_cast<size_t>(row)] = PairTableMarksFor(row + 1);
    // The snapshot ends only after the loop, because every PairTableMarksFor call looks its side
    // files up through it.
    EndSideFileSnapshot();
    m_built = true;
    // Styles are refreshed inside the reset, so views repainting after endResetModel see the new
    // style sheet.
    refreshStyles();
    endResetModel();
}

void PairTableModel::refreshStyles()
{
    m_styles = DeckDocument.styles;
    for (kit::RichTextStyle& style : m_styles.textStyles)
        style.pointSize = m_fontSize;
    dropDocuments();
}

void PairTableModel::setFontSize(int pointSize)
{
    m_fontSize = pointSize;
    refreshStyles();
    // Every cell and header is announced because FontRole and the document layouts follow the
    // size; with no rows only the header is.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, PairTableColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, PairTableColumnCount - 1);
}

void PairTableModel::setBaseFont(const QFont& font)
{
    m_baseFont = font;
    dropDocuments();
}

QFont PairTableModel::tableFont() const
{
    QFont font = m_baseFont;
    font.setPointSize(m_fontSize);
    return font;
}

void PairTableModel::setOneLine(bool oneLine)
{
    // Returning early keeps the cached documents when the mode does not change.
    if (m_oneLine == oneLine)
        return;
    m_oneLine = oneLine;
    dropDocuments();
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, PairTableColumnCount - 1));
}

void PairTableModel::dropDocuments()
{
    m_documents.clear();
}

int PairTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int PairTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PairTableColumnCount;
}

const kit::RichContent* PairTableModel::cellContent(int row, int column) const
{
    // The row must be a pair row as well as a table row, since the table can hold more rows than
    // PairCount; negative rows fail rowExists.
    if (row >= m_rows || !rowExists(row))
        return nullptr;
    if (column == ptcQuestion)
        return &deckCell(row, colQuestion);
    if (column == ptcAnswer)
        return &deckCell(row, colAnswer);
    return nullptr;
}

QVariant PairTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int row = index.row();
    const int column = index.column();
    const PairTableMarks& m = marks(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ptcPair:
            return QString::number(row + 1);
        case ptcType:
            return PairKindText(m.kind);
        case ptcFiles:
            return m.attachedFiles ? QStringLiteral("Y") : QString();
        case ptcNotes:
            return m.hintOrComment ? QStringLiteral("Y") : QString();
        default:
            // The painted document shows the rich text; this is what reading the cell gives.
            if (const kit::RichContent* content = cellContent(row, column))
                return content->plainText();
            return QString();
        }
    case Qt::BackgroundRole:
        switch (column) {
        case ptcPair:
            return QGuiApplication::palette().button();
        case ptcType:
            // Standard pairs are silver, both fill-in kinds green, and Yes/No, True/False and
            // multiple-choice pairs sky blue.
            switch (m.kind) {
            case PairTableMarks::Kind::Standard:
                return silver();
            case PairTableMarks::Kind::FillIn:
            case PairTableMarks::Kind::MultiFillIn:
                return moneyGreen();
            default:
                return skyBlue();
            }
        case ptcFiles:
            return m.attachedFiles ? QVariant(skyBlue()) : QVariant();
        case ptcNotes:
            return m.hintOrComment ? QVariant(skyBlue()) : QVariant();
        default:
            return {};
        }
    case Qt::ForegroundRole:
        // The fixed light cell colours need dark text whatever the desktop's colours are.
        if (column == ptcPair)
            return QGuiApplication::palette().buttonText();
        if (column == ptcType || (column == ptcFiles && m.attachedFiles) || (column == ptcNotes && m.hintOrComment))
            return QColor(Qt::black);
        return {};
    case Qt::FontRole:
        return tableFont();
    case Qt::TextAlignmentRole:
        // Tall rows keep the number and marks beside the first line of their texts.
        if (column < ptcQuestion)
            return int(m_oneLine ? Qt::AlignCenter : (Qt::AlignHCenter | Qt::AlignTop));
        return int(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

QVariant PairTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Six labels, one per column, in TPairTableColumn order.
    static const char* const headers[] = {"Pair", "Type", "A/F", "H/C", "Question", "Answer"};
    if (role == Qt::DisplayRole && section >= 0 && section < PairTableColumnCount)
        return QString::fromLatin1(headers[section]);
    if (role == Qt::FontRole)
        return tableFont();
    return {};
}

kit::RichContent PairTableModel::textOfOneLine(const kit::RichContent& content)
{
    // A row one text line high shows the top of a picture and cuts off the text beside or below
    // it: the line shows the cell's text, without its pictures and the paragraphs that held only
    // pictures. A cell of pictures alone keeps them.
    kit::RichContent text;
    // Non-paragraph blocks pass through unchanged. In a paragraph, pictures are removed, and a
    // paragraph that had a picture and keeps only blank text is dropped. E.g. a picture paragraph
    // followed by "Paris" gives just "Paris"; a paragraph without pictures is kept even when
    // blank.
    for (const kit::RichBlock& block : content.blocks) {
        if (block.kind != kit::RichBlock::Kind::Paragraph) {
            text.blocks.append(block);
            continue;
        }
        kit::RichBlock kept = block;
        const bool hadPicture = kept.inlines.removeIf([](const kit::RichInline& item) {
            return item.kind == kit::RichInline::Kind::Picture;
        }) > 0;
        if (hadPicture && std::none_of(kept.inlines.cbegin(), kept.inlines.cend(), [](const kit::RichInline& item) {
                return item.kind != kit::RichInline::Kind::Text || !item.text.trimmed().isEmpty();
            }))
            continue;
        text.blocks.append(std::move(kept));
    }
    // A cell of pictures alone leaves nothing, so its original content is shown.
    return text.isEmpty() ? content : text;
}

QTextDocument* PairTableModel::cellDocument(int row, int column) const
{
    const kit::RichContent* content = cellContent(row, column);
    if (!content)
        return nullptr;
    // The column sits in the low 8 bits and the row above them: row 3, column 5 gives 0x305.
    const quint64 key = (quint64(quint32(row)) << 8) | quint64(column);
    // The QCache owns each document it holds, up to DocumentCacheSize at a cost of 1 each, and
    // deletes them on eviction or when dropDocuments clears it; a returned pointer stays valid
    // only until the next insert or clear.
    if (QTextDocument* cached = m_documents.object(key))
        return cached;
    auto* doc = new QTextDocument;
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(2);
    doc->setDefaultFont(tableFont());
    QTextOption option = doc->defaultTextOption();
    // One-line mode lays text out unwrapped; otherwise text wraps at words, or anywhere when a
    // word is wider than the column.
    option.setWrapMode(m_oneLine ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(option);
    if (m_oneLine)
        kit::RichDocument::contentToTextDocument(textOfOneLine(*content), m_styles, *doc);
    else
        kit::RichDocument::contentToTextDocument(*content, m_styles, *doc);
    // A deck read right to left shows its questions or answers that way here too.
    const bool rightToLeft = column == ptcQuestion ? DefaultBiDirQ == 1 : DefaultBiDirA == 1;
    // Each block is set right to left through a cursor, keeping the rest of its block format.
    if (rightToLeft) {
        QTextCursor cursor(doc);
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            cursor.setPosition(block.position());
            QTextBlockFormat format = block.blockFormat();
            format.setLayoutDirection(Qt::RightToLeft);
            cursor.setBlockFormat(format);
        }
    }
    m_documents.insert(key, doc);
    return doc;
}

} // namespace qm

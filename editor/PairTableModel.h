#pragma once

// The editor's Table View as a model over the deck table: one row per pair, six columns. The
// marks of the first four columns are worked out once per build (a few cell tests and side-file
// look-ups a pair); the question and answer cells stay in the deck table and become documents
// only when the view paints them (see PairCellDelegate).

#include "kit/base/RichDocument.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QFont>
#include <QString>
#include <vector>

class QTextDocument;

namespace qm {

/// Columns of the Table View.
enum TPairTableColumn : int {
    ptcPair = 0,
    ptcType = 1,
    ptcFiles = 2, // "A/F": attached files
    ptcNotes = 3, // "H/C": a first hint or first comment
    ptcQuestion = 4,
    ptcAnswer = 5,
};
inline constexpr int PairTableColumnCount = 6;

/// What the first four columns show for one pair.
struct PairTableMarks {
    enum class Kind : unsigned char { Standard, YesNo, TrueFalse, MultipleChoice, FillIn, MultiFillIn };
    Kind kind = Kind::Standard;
    bool attachedFiles = false;
    bool hintOrComment = false;
};

/// The marks of pair pairNo (1-based) as the deck table holds it now. Side files are looked up
/// with FindSideFile, so a caller walking many pairs takes a side-file snapshot first.
PairTableMarks PairTableMarksFor(int pairNo);

/// "Y/N", "T/F", "MC", "FIB", "MFIB" or "STD".
QString PairKindText(PairTableMarks::Kind kind);

/// Narrowest width of a question or answer column, whatever the window's size.
inline constexpr int MinTextColumnWidth = 40;
/// Preferred width of the question and answer columns for a page of the given width: what is left
/// beside the four narrow columns, shared by the two; never below MinTextColumnWidth.
int TableTextColumnWidth(int pageWidth);

/// Whether a deck is large enough to warn about the time the Table View takes to load.
bool TableViewLoadIsSlow(int pairCount, qint64 deckFileSize);

/// The table model. Rows are pairs 1..rowCount(); the header row is the view's header.
class PairTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PairTableModel(QObject* parent = nullptr);
    ~PairTableModel() override;

    /// Re-reads the deck: the number of pairs and every pair's marks (a reset of the model).
    void rebuild();
    /// Whether rebuild has run since the model was made.
    bool isBuilt() const { return m_built; }
    /// The point size of every text in the table; documents already made are dropped.
    void setFontSize(int pointSize);
    int fontSize() const { return m_fontSize; }
    /// The family and style of the table's own texts (numbers, types, headers).
    void setBaseFont(const QFont& font);
    QFont tableFont() const;
    /// One line per pair: documents are laid out without wrapping.
    void setOneLine(bool oneLine);
    bool oneLine() const { return m_oneLine; }
    /// The deck's style sheet at the table's font size, as the cell documents use it.
    const kit::RichStyleSheet& styles() const { return m_styles; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const PairTableMarks& marks(int row) const { return m_marks[static_cast<size_t>(row)]; }
    /// What a row one line high shows of a text cell: its text without pictures.
    static kit::RichContent textOfOneLine(const kit::RichContent& content);
    /// The question or answer cell of a row as a document in the table's font size, made now or
    /// taken from a bounded cache; nullptr for other columns or a row the deck no longer has.
    QTextDocument* cellDocument(int row, int column) const;
    /// How many cell documents are held at most.
    static constexpr int DocumentCacheSize = 400;
    int cachedDocuments() const { return m_documents.count(); }

    /// Cell colours of the table.
    static QColor skyBlue() { return QColor(166, 202, 240); }
    static QColor moneyGreen() { return QColor(192, 220, 192); }
    static QColor silver() { return QColor(192, 192, 192); }

private:
    void dropDocuments();
    void refreshStyles();
    const kit::RichContent* cellContent(int row, int column) const;

    std::vector<PairTableMarks> m_marks;
    int m_rows = 0;
    bool m_built = false;
    int m_fontSize = 10;
    bool m_oneLine = true;
    QFont m_baseFont;
    /// The deck's style sheet with every text style at the table's font size.
    kit::RichStyleSheet m_styles;
    mutable QCache<quint64, QTextDocument> m_documents{DocumentCacheSize};
};

} // namespace qm

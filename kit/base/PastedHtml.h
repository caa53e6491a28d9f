#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace qm::kit {

/// What a piece of pasted HTML would make once Qt has read it, counted from its tags alone.
struct PastedHtmlShape {
    /// Table cells as Qt lays a table out: each table's rows times its widest row, spans counted
    /// (a cell three columns wide is three, a cell two rows high widens the rows below it).
    qint64 cells = 0;
    /// Paragraphs besides those of the cells: block tags and line breaks.
    qint64 paragraphs = 0;
    /// Characters of text (an entity is one).
    qint64 characters = 0;
    /// Deepest nesting of elements of any kind, and of tables inside tables.
    int depth = 0;
    int tableDepth = 0;
};

/// Pasted HTML looked at before Qt builds anything from it.
///
/// Qt reads HTML into a document at once and at whatever cost the HTML asks for: 165 bytes can
/// spell a table of half a million cells, a few kilobytes elements nested thousands deep (its
/// reader is quadratic in the depth), a spreadsheet range of 20,000 cells costs seconds to read
/// and more to lay out, and nothing else runs meanwhile, not even a logout. The scanner here goes
/// over the tags once, reading tag names, spans and nesting the way Qt's reader does (entities in
/// names and values, cells outside a table making one, a close tag closing what it matches), with
/// no document built, so that what is out of proportion is pasted as its text instead.
class PastedHtml {
public:
    /// HTML longer than this is pasted as text: Qt reads some 0.25 to 0.45 microseconds a
    /// character of spreadsheet or word-processor HTML (measured), so this much costs a few
    /// tenths of a second before anything is shown.
    static constexpr qsizetype MaxCharacters = 1024 * 1024;
    /// Deeper nesting of elements is pasted as text: Qt's reader is quadratic in the depth
    /// (measured: 500 levels 3 ms, 2000 levels 42 ms, 20,000 levels over 4 s).
    static constexpr int MaxDepth = 128;
    /// Deeper nesting of tables is pasted as text: laying tables out doubles its cost at each level
    /// (measured in a document: 8 levels 7 ms, 10 levels 27 ms, 12 levels 79 ms; a window lays
    /// out more than once).
    static constexpr int MaxTableDepth = 8;

    /// Counts html; stops counting (and returns what it has, already too much) once past the
    /// limits, so a hostile paste costs a look at no more of it than it takes to know.
    static PastedHtmlShape measure(QStringView html);
    /// Whether html pastes as rich content: within the size and nesting limits above, and what
    /// it makes costs a window no more to lay out than the window takes at once (LayoutBudget).
    static bool fitsAsRich(QStringView html);
    static bool fitsAsRich(const PastedHtmlShape& shape, qsizetype htmlSize);

    /// The text of html as a spreadsheet would put it on the clipboard: a table's cells joined by
    /// tabs (an empty cell keeps its place), its rows and the paragraphs around it by line breaks,
    /// spaces run together as a browser shows them; what style sheets, scripts and a page's head
    /// hold is no text. Never longer than html.
    static QString text(QStringView html);
};

} // namespace qm::kit

// rtfdump FILE: reads an RTF file through the kit's reader and prints one line of JSON,
// {"text":...,"tables":[{"rows":R,"cols":C},...],"pictures":N,"links":[...]}, keys always in that
// order so scripts and tests can compare the output as text. Exit status 1 when it cannot be read.

#include <QCoreApplication>
#include <QStringList>

#include "kit/base/RtfReader.h"

#include <cstdio>

using namespace qm::kit;

namespace {

QByteArray jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u") + QString::number(u, 16).rightJustified(4, u'0');
            else
                out += c;  // surrogate pairs stay together until the one conversion below
        }
    }
    out += u'"';
    return out.toUtf8();
}

// Tables are held as (rows, columns) pairs in the order summarize meets them.
struct Summary {
    QList<QPair<int, int>> tables;
    int pictures = 0;
    QStringList links;
};

// Recurses into every table cell, so nested tables, pictures and links inside cells are counted
// too; each table is appended before its cells are visited, so an outer table precedes its nested
// ones.
void summarize(const RichContent& content, Summary& summary)
{
    for (const RichBlock& block : content.blocks) {
        if (block.kind == RichBlock::Kind::Table) {
            // A table block without table data adds nothing, not even its cells.
            if (!block.table)
                continue;
            summary.tables.append({block.table->rows, block.table->columns});
            std::as_const(*block.table).forEachCell(
                [&](const RichTableCell& cell) { summarize(cell.content, summary); });
            continue;
        }
        // Reset per block, so a link that continues into the next block is listed again there.
        QString previous;
        for (const RichInline& item : block.inlines) {
            if (item.kind == RichInline::Kind::Picture && item.picture)
                ++summary.pictures;
            // One entry per link: a stretch of items with the same target.
            if (!item.link.isEmpty() && item.link != previous)
                summary.links.append(item.link);
            // Updated even for unlinked items, so for targets "a","a","","a" the list gets "a"
            // twice.
            previous = item.link;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() includes the program name, so exactly one FILE is required.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: rtfdump FILE\n");
        return 1;
    }
    QString error;
    const auto doc = ReadRtfFile(args[1], &error);
    if (!doc) {
        std::fprintf(stderr, "rtfdump: %s\n", qPrintable(error));
        return 1;
    }
    Summary summary;
    summarize(doc->content, summary);
    // The text comes from the document itself, not from the summary.
    QByteArray out = "{\"text\":" + jsonString(doc->plainText()) + ",\"tables\":[";
    for (qsizetype i = 0; i < summary.tables.size(); ++i) {
        // A comma goes before every entry except the first.
        if (i)
            out += ',';
        out += "{\"rows\":" + QByteArray::number(summary.tables[i].first) + ",\"cols\":"
            + QByteArray::number(summary.tables[i].second) + '}';
    }
    out += "],\"pictures\":" + QByteArray::number(summary.pictures) + ",\"links\":[";
    for (qsizetype i = 0; i < summary.links.size(); ++i) {
        if (i)
            out += ',';
        out += jsonString(summary.links[i]);
    }
    out += "]}\n";
    // Written as raw bytes, so the UTF-8 from jsonString reaches stdout unchanged.
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

// libFuzzer target for the RTF reader: any bytes must give a document or an error, never a crash,
// a hang or runaway memory. Whatever is read is written back and read again, so the writer sees
// every kind of document the reader can make. An input of odd size is read under limits a few
// kilobytes reach (the program's own need megabytes of tiny paragraphs), so that the refusal of a
// document making more pieces than its size allows is reached too, and a document read under them
// must hold no more paragraphs than they allow.
// It is also laid out as a window shows it (cut to what a window lays out in about a second),
// pictures decoded at the size they are shown at.

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "fuzz/LayoutChecks.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/FileLimits.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"
#include "kit/base/RtfWriter.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype paragraphs(const qm::kit::RichContent& content)
{
    qsizetype count = 0;
    for (const qm::kit::RichBlock& block : content.blocks) {
        if (block.kind != qm::kit::RichBlock::Kind::Table) {
            ++count;
        } else if (block.table) {
            for (int r = 0; r < block.table->rows; ++r)
                for (int c = 0; c < block.table->columns; ++c)
                    count += paragraphs(block.table->cell(r, c).content);
        }
    }
    return count;
}

// Lays the document out as a study window does; every picture's image is no larger than the size
// its format shows it at, and the layout decodes nothing (every picture's size is in its format).
void layOut(const qm::kit::RichDocument& read)
{
    // A window shows what it lays out in about a second, and the rest is cut with a note.
    qm::kit::RichDocument doc = read;
    qm::kit::LayoutBudget::cut(doc.content, 0, qm::kit::LayoutBudget::ShownUnits, &doc.styles);
    QTextDocument text;
    doc.toTextDocument(text);
    text.setTextWidth(480);
    (void)text.size();
    if (const QString problem = qm::fuzz::shownWithinPage(text); !problem.isEmpty()) {
        std::fprintf(stderr, "rtf_fuzz: shown past a page: %s\n", qPrintable(problem));
        std::abort();
    }
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QVariant resource = text.resource(QTextDocument::ImageResource, QUrl(image.name()));
            if (!resource.isValid())
                continue;  // a picture that could not be decoded
            if (resource.typeId() != QMetaType::QImage || !image.hasProperty(QTextFormat::ImageWidth) ||
                !image.hasProperty(QTextFormat::ImageHeight))
                std::abort();
            const QImage decoded = resource.value<QImage>();
            if (qint64(decoded.width()) * decoded.height() > qm::kit::FileLimits::PicturePixels)
                std::abort();
            if (decoded.width() > std::max(1, qRound(image.width())) ||
                decoded.height() > std::max(1, qRound(image.height())))
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Laying text out needs fonts, and Qt's JPEG reader is a plug-in: a GUI application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    qm::kit::ContentLimits limits;
    const bool reachable = size % 2 == 1;
    if (reachable)
        limits.documentFixedBytes = 8192;
    qm::kit::ContentLimits::setForTests(limits);
    const auto doc = qm::kit::ReadRtf(bytes, &error);
    qm::kit::ContentLimits::setForTests(qm::kit::ContentLimits{});
    if (!doc) {
        if (error.isEmpty())
            std::abort();  // a refusal must say why
        return 0;
    }
    if (reachable && paragraphs(doc->content) > limits.documentPieces(bytes.size()))
        std::abort();  // more made than the document's size allows
    const QByteArray written = qm::kit::WriteRtf(*doc);
    const auto again = qm::kit::ReadRtf(written, &error);
    if (!again)
        std::abort();  // our own output must always read
    // The text survives a round trip, except where two tables touch: RTF has no mark between
    // them, so they read back as one.
    bool tablesTouch = false;
    const auto& blocks = doc->content.blocks;
    for (qsizetype i = 1; i < blocks.size(); ++i)
        if (blocks[i].kind == qm::kit::RichBlock::Kind::Table && blocks[i - 1].kind == qm::kit::RichBlock::Kind::Table)
            tablesTouch = true;
    if (!tablesTouch && again->plainText() != doc->plainText())
        std::abort();
    layOut(*doc);
    return 0;
}

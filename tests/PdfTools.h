#pragma once

// Reading back what a test printed to PDF, with poppler's command-line tools.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qm::test {

/// The output of a poppler tool, or empty when it did not run.
inline QString runPoppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

/// The page count pdfinfo reports, or -1.
inline int pdfPageCount(const QString& path)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

/// The paper size pdfinfo reports for page 1 in points ("595.276 x 841.89 pts").
inline QString pdfPageSize(const QString& path)
{
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]*)")).match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

/// The text of pages first..last (0: every page), in reading order.
inline QString pdfText(const QString& path, int first = 0, int last = 0)
{
    QStringList arguments;
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    arguments << path << QStringLiteral("-");
    return runPoppler(QStringLiteral("pdftotext"), arguments);
}

/// One word of a page as pdftotext -bbox places it, in points from the page's top left.
struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
};

/// The words of page `page` (1 and up) with their places.
inline QList<PdfWord> pdfWords(const QString& path, int page)
{
    const QString html = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                  QString::number(page), QStringLiteral("-l"),
                                                                  QString::number(page), path, QStringLiteral("-")});
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

/// Page `page` (1 and up) of a PDF file as a grey picture at dpi, made in folder; null when poppler
/// could not make it.
inline QImage pdfPageImage(const QString& path, int page, int dpi, const QString& folder)
{
    const QString prefix = QDir(folder).filePath(QStringLiteral("page"));
    runPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), QStringLiteral("-singlefile"),
                                            QStringLiteral("-png"), path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

/// The horizontal rules of the table in a picture of a page (a rendered PDF page, or a screen
/// picture of it), as pixel rows from the top, each line once however many pixels thick. The
/// table's top rule is the first dark pixel down the middle of the picture below the page's white;
/// its side borders are where that rule ends; a rule is a row of pixels dark from side to side
/// (text never is), down to where the page's white margin beside the table ends.
inline QList<int> tableRules(const QImage& image)
{
    QList<int> rules;
    if (image.isNull())
        return rules;
    // Grey counts as dark: a line thinner than a pixel is drawn grey where it is smoothed.
    const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 200; };
    const int middle = image.width() / 2;
    int y = 0;
    while (y < image.height() && qGray(image.pixel(middle, y)) < 250)
        ++y;  // the background round a page shown on the screen
    while (y < image.height() && !dark(middle, y))
        ++y;
    if (y >= image.height())
        return rules;
    int left = middle, right = middle;
    while (left > 0 && dark(left - 1, y))
        --left;
    while (right + 1 < image.width() && dark(right + 1, y))
        ++right;
    // The page's margin beside the table: where it is no longer white, the page has ended.
    const int margin = left - 4;
    if (margin < 0)
        return rules;
    // Inside the side borders, which may be smoothed over two pixels.
    left += 3;
    right -= 3;
    if (right - left < 20)
        return rules;
    bool inRule = false;
    for (; y < image.height() && qGray(image.pixel(margin, y)) >= 250; ++y) {
        int count = 0;
        for (int x = left; x <= right; ++x)
            count += dark(x, y) ? 1 : 0;
        const bool rule = count >= (right - left + 1) * 9 / 10;
        if (rule && !inRule)
            rules << y;
        inRule = rule;
    }
    return rules;
}

} // namespace qm::test

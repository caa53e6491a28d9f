/*
 * Checks the picture loader against the byte streams it is given, most of them built byte by byte
 * by the helpers in the anonymous namespace. The PCX, GIF and JPEG builders write the header
 * fields a decoder reads first, so a stream can claim a size far larger than its data. Some tests
 * feed the bytes straight to decodePcx() or decode(). Others write a real file and go through
 * read(), which must refuse sparse files, links to special files, pipes and folders by the file's
 * nature and name it in the message. decode() is also checked for scaling to a shown size,
 * reporting the picture's own size and counting its calls.
 */
#include "kit/base/Ending.h"
#include "kit/base/FileLimits.h"
#include "kit/base/Picture.h"
#include "tests/TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <sys/stat.h>

using qm::kit::Picture;

namespace {

// Builds a 128-byte PCX header with every unset byte zero. Width and height are stored as size
// minus one, low byte first: a width of 2 puts 1 at byte 8 and 0 at byte 9. Only the low byte of
// bytesPerLine is written at byte 66, so callers needing more than 255 bytes a line set byte 67
// themselves.
QByteArray pcxHeader(int bitsPerPixel, int planes, int width, int height, int bytesPerLine, bool rle)
{
    QByteArray h(128, '\0');
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = rle ? 1 : 0;
    h[3] = static_cast<char>(bitsPerPixel);
    h[8] = static_cast<char>((width - 1) & 0xFF);
    h[9] = static_cast<char>((width - 1) >> 8);
    h[10] = static_cast<char>((height - 1) & 0xFF);
    h[11] = static_cast<char>((height - 1) >> 8);
    h[65] = static_cast<char>(planes);
    h[66] = static_cast<char>(bytesPerLine);
    return h;
}

// Appends the 0x0C marker and then 256 RGB triples, 769 bytes in all, to follow the image data.
// Entries past the end of `first` are black.
QByteArray palette256(QList<QRgb> first)
{
    QByteArray p;
    p.append(char(0x0C));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < first.size() ? first[i] : qRgb(0, 0, 0);
        p.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    return p;
}

// Encodes into memory through Qt's writer for `format`. If the save fails, the result is empty.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

/// A progressive JPEG of 64 x 64 pixels whose frame header claims width x height: its decoder
/// would hold the coefficients of the claimed picture.
QByteArray progressiveJpegClaiming(int width, int height)
{
    // Only the frame header is changed afterwards; the scan data still describes these 64 x 64
    // pixels.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // The first progressive frame marker is searched for. When the writer produced none, an empty
    // array is returned.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0)
        return {};
    // After the two marker bytes, the two length bytes and the precision byte come height and then
    // width, each high byte first.
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(40, 90, 160));
    return image;
}

// A GIF of a single frame `frame` high on a logical screen of `screen` pixels: 26 bytes.
QByteArray gif(int screenWidth, int screenHeight, int frameWidth, int frameHeight)
{
    // Writes the two low bytes of v, low byte first; anything above 16 bits is dropped.
    const auto le = [](int v) {
        QByteArray two(2, '\0');
        two[0] = char(v & 0xFF);
        two[1] = char((v >> 8) & 0xFF);
        return two;
    };
    QByteArray g("GIF89a");
    g += le(screenWidth) + le(screenHeight) + QByteArray("\x00\x00\x00", 3);
    // The frame header sits at position 0,0 and is ten bytes long. Callers that cut with left(23)
    // keep the 6-byte signature, the 7 screen bytes and this header, and nothing after it.
    g += QByteArray(1, char(0x2C)) + le(0) + le(0) + le(frameWidth) + le(frameHeight) + QByteArray(1, '\0');
    g += QByteArray("\x02\x01\x44\x00\x3B", 5);
    return g;
}

// An 8-bit PCX of one colour, run-length encoded as tightly as the format allows.
QByteArray plainPcx(int width, int height)
{
    QByteArray pcx = pcxHeader(8, 1, width, height, 0, true);
    // Bytes per line is the width, written as two bytes so widths above 255 fit.
    pcx[66] = char(width & 0xFF);
    pcx[67] = char(width >> 8);
    const qint64 total = qint64(width) * height;
    QByteArray runs;
    // Each pair covers up to 63 pixels. For 800 x 600 that is 480000 pixels: 7619 full runs plus a
    // run of 3, so 7620 pairs, or 15240 bytes, which matches the reservation.
    runs.reserve(qsizetype(total / 63 * 2 + 2));
    for (qint64 left = total; left > 0; left -= 63)
        runs.append(char(0xC0 | int(std::min<qint64>(63, left)))).append(char(7));
    return pcx + runs + palette256({qRgb(1, 2, 3)});
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void pcx8BitPaletteRle();
    void pcx24BitUncompressed();
    void pcxMono();
    void damagedPcx_data();
    void damagedPcx();
    void pngThroughQt();
    void filesFromOthersRefused_data();
    void filesFromOthersRefused();
    void everyOfferedKindIsShown_data();
    void everyOfferedKindIsShown();
    void displaySize_data();
    void displaySize();
    void jpegWritten();
    void decodedAtTheShownSize_data();
    void decodedAtTheShownSize();
    void oversizedRefusedOrScaled_data();
    void oversizedRefusedOrScaled();
    void pcxHearsTheEnding();
};

void TestPicture::pcx8BitPaletteRle()
{
    // 2x2: row 0 = index 1, 1 (as one run of two); row 1 = index 2, 0.
    QByteArray data = pcxHeader(8, 1, 2, 2, 2, true);
    data.append(char(0xC2)).append(char(1));
    data.append(char(2)).append(char(0));
    // Index 0 is black, 1 red and 2 blue, which gives the four pixel checks below.
    data.append(palette256({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255)}));
    const auto image = Picture::decodePcx(data);
    QVERIFY(image.has_value());
    QCOMPARE(image->size(), QSize(2, 2));
    QCOMPARE(image->pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(image->pixel(1, 0), qRgb(255, 0, 0));
    QCOMPARE(image->pixel(0, 1), qRgb(0, 0, 255));
    QCOMPARE(image->pixel(1, 1), qRgb(0, 0, 0));
}

void TestPicture::pcx24BitUncompressed()
{
    // Three planes of one byte each for a 1 x 1 picture. The three data bytes are read as red,
    // green and blue in plane order.
    QByteArray data = pcxHeader(8, 3, 1, 1, 1, false);
    data.append(char(10)).append(char(20)).append(char(30));
    const auto image = Picture::decodePcx(data);
    QVERIFY(image.has_value());
    QCOMPARE(image->pixel(0, 0), qRgb(10, 20, 30));
}

void TestPicture::pcxMono()
{
    // Three pixels wide but two bytes a line, so each line carries 13 unused bits.
    QByteArray data = pcxHeader(1, 1, 3, 1, 2, false);
    data.append(char(0xA0)).append(char(0));  // 1 0 1
    const auto image = Picture::decodePcx(data);
    QVERIFY(image.has_value());
    // A set bit reads as white and a clear bit as black.
    QCOMPARE(image->pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image->pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(image->pixel(2, 0), qRgb(255, 255, 255));
}

void TestPicture::damagedPcx_data()
{
    QTest::addColumn<QByteArray>("data");
    // Twenty bytes, shorter than the 128-byte header.
    QTest::newRow("short header") << QByteArray(20, '\x0A');
    // A 4 x 4 picture needs 16 bytes, but the only run gives 3.
    QTest::newRow("data ends early") << pcxHeader(8, 1, 4, 4, 4, true).append(char(0xC3)).append(char(1));
    QTest::newRow("huge size") << pcxHeader(8, 1, 65535, 65535, 255, true);
    // Two bits in two planes is a combination the decoder must reject, even with bytes present.
    QTest::newRow("unknown depth") << pcxHeader(2, 2, 2, 2, 2, false).append(QByteArray(8, '\0'));
    // Ten pixels wide at 8 bits need 10 bytes a line, but only 2 are claimed.
    QTest::newRow("line too short") << pcxHeader(8, 1, 10, 1, 2, false).append(QByteArray(2, '\0'));
    // 128 bytes claiming 65535 bytes a line in 4 planes over 65536 lines: 17 GB, for one column.
    QByteArray claims17GB = pcxHeader(8, 4, 1, 65536, 0, true);
    // 65535 bytes a line x 4 planes x 65536 lines is 17,179,607,040 bytes. Height 65536 fits
    // because the header stores 65535.
    claims17GB[66] = char(0xFF);
    claims17GB[67] = char(0xFF);
    QTest::newRow("lines claiming 17 GB") << claims17GB;
    // Lines that fit the largest picture but not what 200 bytes of runs can give.
    QByteArray claimsMore = pcxHeader(8, 1, 1, 1000, 0, true).append(QByteArray(200, char(0xC1)));
    // 0xEA60 is 60000 bytes a line. Over 1000 lines that is 60 million bytes, while 100 pairs of
    // 0xC1, each a run of one byte, give only 100.
    claimsMore[66] = char(0x60);
    claimsMore[67] = char(0xEA);
    QTest::newRow("lines longer than the data") << claimsMore;
}

void TestPicture::damagedPcx()
{
    QFETCH(QByteArray, data);
    QString error;
    // Every row must fail and must also leave a message.
    QVERIFY(!Picture::decodePcx(data, &error).has_value());
    QVERIFY(!error.isEmpty());
}

void TestPicture::pngThroughQt()
{
    QTemporaryDir dir;
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(qRgb(1, 2, 3));
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QVERIFY(source.save(path));
    const auto image = Picture::read(path);
    QVERIFY(image.has_value());
    QCOMPARE(image->size(), QSize(3, 2));
    QString error;
    // A missing file fails, and the message names the file.
    QVERIFY(!Picture::read(dir.filePath(QStringLiteral("missing.png")), &error).has_value());
    QVERIFY(error.contains(QStringLiteral("missing.png")));
}

void TestPicture::filesFromOthersRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("sparse JPG of 1 TiB") << "sparse"
                                         << "is too large to read";
    QTest::newRow("link to /proc/self/pagemap") << "pagemap"
                                                << "is not a regular file";
    QTest::newRow("pipe") << "fifo"
                          << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is not a regular file";
    QTest::newRow("PCX claiming 17 GB") << "pcx"
                                        << "too large";
}

void TestPicture::filesFromOthersRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    QTemporaryDir dir;
    // Every kind is placed at the same JPG name, so the name alone gives the reader no reason to
    // refuse.
    const QString path = dir.filePath(QStringLiteral("DECKQ1.JPG"));
    if (kind == QLatin1String("sparse")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xD8\xFF\xE0");
        // Resizing to 2^40 bytes (1 TiB) after four JPEG start bytes leaves a sparse file where
        // the system allows one. Otherwise the row is skipped rather than failed.
        if (!f.resize(qint64(1) << 40))
            QSKIP("this file system holds no sparse file of that size");
    } else if (kind == QLatin1String("pagemap")) {
        // A symbolic link whose target is not a regular file.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/pagemap"), path));
    } else if (kind == QLatin1String("fifo")) {
        // Creating a FIFO only with owner read and write; opening it for reading would block with
        // no writer.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // The same 17 GB claim as the damaged-PCX row, this time reached through a file.
        QByteArray pcx = pcxHeader(8, 4, 1, 65536, 0, true);
        pcx[66] = char(0xFF);
        pcx[67] = char(0xFF);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pcx);
    }
    // Refused at once, with a message naming the file: never a read of gigabytes, a wait on the
    // pipe, or an allocation failure.
    QString error;
    QVERIFY(!Picture::read(path, &error).has_value());
    QVERIFY2(error.contains(path) && error.contains(told), qPrintable(error));
}

void TestPicture::everyOfferedKindIsShown_data()
{
    QTest::addColumn<QString>("extension");
    // One row for each extension the picker offers, so adding an extension adds a test here.
    for (const QString& e : Picture::shownExtensions())
        QTest::newRow(qPrintable(e)) << e;
}

// What a picture picker offers (the one list) is what read() shows: a picture chosen there never
// fails in the study windows with "Can't Open File".
void TestPicture::everyOfferedKindIsShown()
{
    QFETCH(QString, extension);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.") + extension);
    if (extension == QLatin1String("gif")) {
        // Qt writes no GIF: a 1 x 1 picture, byte for byte.
        static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                            0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                            0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01,
                                            0x00, 0x3B};
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(gif), sizeof gif);
    } else if (extension == QLatin1String("pcx")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A 1 x 1 picture with three planes of one byte each.
        f.write(pcxHeader(8, 3, 1, 1, 1, false).append(QByteArray(3, '\x40')));
    } else {
        QImage source(4, 4, QImage::Format_RGB32);
        source.fill(qRgb(10, 20, 30));
        // Qt names its JPEG writer "jpeg", not "jpg".
        const QByteArray format = extension == QLatin1String("jpg") ? QByteArray("jpeg") : extension.toLatin1();
        QVERIFY2(source.save(path, format.constData()), format.constData());
    }
    QString error;
    QVERIFY2(Picture::read(path, &error).has_value(), qPrintable(error));
    // The filter lists each extension in upper case as a "*." pattern.
    QVERIFY(Picture::fileFilter(QStringLiteral("Image files")).contains(QStringLiteral("*.") + extension.toUpper()));
    QVERIFY(!Picture::shownExtensions().contains(QStringLiteral("wmf")));
}

void TestPicture::displaySize_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("noScale");
    QTest::addColumn<QSize>("expected");
    // 400 x 100 in 200 x 200: the limiting factor is 200/400 = 0.5, giving 200 x 50.
    QTest::newRow("shrink wide") << QSize(400, 100) << QSize(200, 200) << false << QSize(200, 50);
    // 10 x 20 in 100 x 100: the factor is 100/20 = 5, so the picture grows to 50 x 100.
    QTest::newRow("grow tall") << QSize(10, 20) << QSize(100, 100) << false << QSize(50, 100);
    // With noScale the picture keeps its own size, even when that overflows the area.
    QTest::newRow("no scale") << QSize(400, 100) << QSize(200, 200) << true << QSize(400, 100);
}

void TestPicture::displaySize()
{
    QFETCH(QSize, image);
    QFETCH(QSize, area);
    QFETCH(bool, noScale);
    QFETCH(QSize, expected);
    QCOMPARE(Picture::displaySize(image, area, noScale), expected);
}

void TestPicture::jpegWritten()
{
    QTemporaryDir dir;
    QImage source(8, 8, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("DECKQ1.JPG"));
    QVERIFY(Picture::writeJpeg(source, path, 90));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A JPEG stream starts with the bytes FF D8.
    QVERIFY(f.readAll().startsWith("\xFF\xD8"));
}


void TestPicture::decodedAtTheShownSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("decoded");
    const QByteArray jpeg = encoded(filled(800, 600), "jpeg");
    const QByteArray png = encoded(filled(800, 600), "png");
    // 800 x 600 fitted in 200 x 200 keeps its 4:3 shape: 200 x 150.
    QTest::newRow("JPEG shown smaller") << jpeg << QSize(200, 200) << QSize(200, 150);
    // The height limits: 800 x 100 / 600 gives 133.3, truncated to 133.
    QTest::newRow("PNG shown smaller") << png << QSize(400, 100) << QSize(133, 100);
    // 80 x 60 is exactly a tenth of each side, so shape and area agree.
    QTest::newRow("PCX shown smaller") << plainPcx(800, 600) << QSize(80, 60) << QSize(80, 60);
    QTest::newRow("shown larger: never scaled up") << jpeg << QSize(1600, 1200) << QSize(800, 600);
    // An invalid QSize asks for the picture at its own size.
    QTest::newRow("no shown size: its own") << png << QSize() << QSize(800, 600);
}

void TestPicture::decodedAtTheShownSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, shown);
    QFETCH(QSize, decoded);
    // The counter must rise by one per decode() call, whatever the size asked for.
    const quint64 before = Picture::decodeCount();
    QSize own;
    QString error;
    const std::optional<QImage> image = Picture::decode(bytes, shown, &error, &own);
    QVERIFY2(image.has_value(), qPrintable(error));
    QCOMPARE(image->size(), decoded);
    // `own` reports the stored size, never the scaled size.
    QCOMPARE(own, QSize(800, 600));
    QCOMPARE(Picture::decodeCount(), before + 1);
}

void TestPicture::oversizedRefusedOrScaled_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    // A frame taller than the GIF's screen of no height is drawn on a canvas of the frame's size.
    QTest::newRow("GIF, screen 1024x0, frame 1024x64125") << gif(1024, 0, 1024, 64125) << false;
    // Each side of no size is taken from the frame on its own: 4000 x 5000, not the frame's 10 x 5000.
    // Cut after the frame's header, it shows the check is made before any decoding: a decode would
    // end in the reader's own error about the missing data.
    QTest::newRow("GIF, screen 4000x0, frame 10x5000") << gif(4000, 0, 10, 5000) << false;
    // 23 bytes end right after the frame header, so the refusal must come from the header alone.
    QTest::newRow("GIF, screen 4000x0, frame 10x5000, no data") << gif(4000, 0, 10, 5000).left(23) << false;
    // The same check with the roles swapped: the width has no size, so 5000 comes from the frame
    // and 4000 from the screen.
    QTest::newRow("GIF, screen 0x4000, frame 5000x10, no data") << gif(0, 4000, 5000, 10).left(23) << false;
    // The frame is larger than the screen: 1024 x 30000 is 30.72 million pixels.
    QTest::newRow("GIF, screen 64x64, frame 1024x30000") << gif(64, 64, 1024, 30000) << false;
    QTest::newRow("GIF, screen 5000x5000") << gif(5000, 5000, 1, 1) << false;
    // 25 million pixels in a file of about 800 KB of runs.
    QTest::newRow("PCX 5000x5000") << plainPcx(5000, 5000) << false;
    // Decoded at any size, a progressive JPEG holds its whole picture's coefficients: 192 MB for
    // 8000 x 8000, however small the file.
    QTest::newRow("progressive JPEG claiming 8000x8000") << progressiveJpegClaiming(8000, 8000) << false;
    // A photo larger than a screen or page shows is decoded scaled down, never whole.
    QTest::newRow("JPEG 6000x4000") << encoded(filled(6000, 4000), "jpeg") << true;
}

void TestPicture::oversizedRefusedOrScaled()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QString error;
    QSize own;
    // An invalid shown size asks for the picture's own size, so only the pixel limit can shrink or
    // refuse it.
    const std::optional<QImage> image = Picture::decode(bytes, QSize(), &error, &own);
    QCOMPARE(image.has_value(), shown);
    if (!shown) {
        QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
        return;
    }
    // The one accepted row must come back within the pixel limit and keep its 3:2 shape, checked
    // as width x 2 == height x 3.
    QVERIFY(qint64(image->width()) * image->height() <= qm::kit::FileLimits::PicturePixels);
    QCOMPARE(own, QSize(6000, 4000));
    QCOMPARE(image->width() * 2, image->height() * 3);
}

void TestPicture::pcxHearsTheEnding()
{
    const QByteArray pcx = plainPcx(2000, 2000);
    // The first decode succeeds, so the later failure comes from Ending::begin() and not from the
    // data.
    QVERIFY(Picture::decodePcx(pcx).has_value());
    qm::kit::Ending::begin();
    QString error;
    const std::optional<QImage> image = Picture::decodePcx(pcx, &error);
    // The reset runs before the check, so a failed QVERIFY, which returns at once, still leaves
    // the state clear for later tests.
    qm::kit::Ending::resetForTests();
    QVERIFY(!image.has_value());
}

QM_TEST_MAIN(TestPicture)
#include "tst_Picture.moc"

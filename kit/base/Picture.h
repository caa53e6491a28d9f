#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm::kit {

/// Pictures of pairs: BMP, GIF, ICO, JPEG and PNG through Qt's image readers, PCX through our
/// own decoder; scaling into a display area; pasted pictures written as JPEG.
class Picture {
public:
    /// The picture files the program shows, by extension in lower case: the one list its
    /// picture pickers offer.
    static QStringList shownExtensions();
    /// A file-dialog filter "title (*.bmp *.BMP ...)" for those files, each extension in both cases
    /// (decks made on Windows name their files either way).
    static QString fileFilter(const QString& title);
    /// Reads a picture file, choosing the decoder by content (PCX by its signature).
    /// nullopt, with a reason, when the file is missing, of a kind we cannot show, or damaged.
    /// unreadable (when given) says the file could not be read or holds a picture larger than the
    /// program shows, as against content of a kind we cannot show or damaged.
    /// shown (when given): decoded at most at that size, as decode() does.
    static std::optional<QImage> read(const QString& path, QString* error = nullptr, bool* unreadable = nullptr,
                                      QSize shown = QSize());
    /// The most a window shows of a picture: the largest screen's size, in device pixels.
    static QSize screenSize();
    /// Decodes the bytes of a picture file as read() does, the file's content alone deciding the
    /// decoder; every decoder's allocations are bounded by the picture's pixels and the bytes given.
    static std::optional<QImage> decode(const QByteArray& bytes, QString* error = nullptr);
    /// Decodes at most at the size the picture is shown at: scaled down to fit `shown` keeping its
    /// proportions (never up; empty: its own size), and to FileLimits::PicturePixels in all. A JPEG
    /// is decoded straight at the smaller size, so a photo costs what is shown of it. own (when
    /// given) gets the picture's own size, upright.
    static std::optional<QImage> decode(const QByteArray& bytes, QSize shown, QString* error = nullptr,
                                        QSize* own = nullptr);
    /// How many pictures decode() was asked for since the program started (benchmarks and tests
    /// count the decodes a step costs).
    static quint64 decodeCount();
    /// Bounds what Qt's image readers allocate for one picture (their limit is the program's):
    /// called before any picture from a file is decoded, in a document as on its own.
    static void boundDecoders();
    /// Decodes a PCX image: 1-bit mono, 4-bit EGA (1 bit x 4 planes), 8-bit with a 256-colour
    /// palette, 24-bit (3 planes) and 32-bit (4 planes), run-length encoded or not.
    static std::optional<QImage> decodePcx(const QByteArray& bytes, QString* error = nullptr);
    /// The size to show an image of `image` pixels in `area`: its own size with noScale, else
    /// scaled (up or down) to fit keeping its proportions.
    static QSize displaySize(QSize image, QSize area, bool noScale);
    /// The top-left corner that centres `size` in `area` (negative when it does not fit).
    static QPoint centredIn(QSize size, QSize area);
    /// Writes the image as JPEG at quality 0..100, atomically.
    static bool writeJpeg(const QImage& image, const QString& path, int quality, QString* error = nullptr);
};

} // namespace qm::kit

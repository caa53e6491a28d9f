#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace qm::kit {

/// The size a picture file's header claims, read from its bytes without decoding anything.
/// Some of Qt's readers refuse a picture too large for them with no more than "unable to read
/// image data" (BMP and ICO past their own limit, a JPEG cut short after its header): the claim
/// is what tells the user why the picture is not shown.
class PictureClaim {
public:
    /// The largest picture the header of a BMP, ICO/CUR (each of its pictures, BMP or PNG), JPEG
    /// or PNG file claims; an invalid size for other bytes or a header cut short.
    static QSize size(const QByteArray& bytes);
    /// "the picture is too large (...)" when the claim is more than the program shows of such a
    /// file; empty otherwise.
    static QString tooLarge(const QByteArray& bytes);
};

} // namespace qm::kit

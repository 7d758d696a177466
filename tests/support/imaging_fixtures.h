#pragma once
// Generated image fixtures: photo-like pictures, QR cards made with Zint,
// JPEG files with an EXIF orientation, and a picture whose corners tell how
// it was turned. Free of the test framework (the load benchmark uses it too).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace ImagingFixtures {

// The QR symbol of code as Zint draws it, moduleScale pixels per module,
// with a white quiet zone of four modules. Null when Zint refuses the code.
QImage QrPicture(const QString& code, int moduleScale = 4);

// A w x h photo-like picture (gradients, shapes, mild noise; the same for the
// same seed). With a code it shows a white card holding the code's QR symbol
// in its middle, the symbol about qrShare of the shorter side.
QImage Photo(int w, int h, const QString& code = QString(), unsigned seed = 1,
             double qrShare = 0.4);

// JPEG bytes of pic. orientation 1..8 adds an EXIF block with that
// orientation value; 0 writes none. Any other value is written as it is.
QByteArray Jpeg(const QImage& pic, int orientation = 0, int quality = 90);

// Writes bytes to dir/name and gives the path; empty on failure.
QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes);

// Corner colours of CornerPicture: top left, top right, bottom left, bottom right.
inline const QColor kCornerTL{220, 30, 30}, kCornerTR{30, 200, 30}, kCornerBL{30, 30, 220},
    kCornerBR{240, 240, 240};
// A w x h picture in four coloured quadrants (kCorner*).
QImage CornerPicture(int w, int h);
// True when c is within tolerance of want in every channel (JPEG is lossy).
bool Near(const QColor& c, const QColor& want, int tolerance = 40);

}  // namespace ImagingFixtures

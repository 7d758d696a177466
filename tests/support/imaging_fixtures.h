#pragma once
// Generated image fixtures: photo-like pictures, QR cards made with Zint,
// JPEG files with an EXIF orientation, and a picture whose corners tell how
// it was turned. Free of the test framework (the load benchmark uses it too).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace ImagingFixtures {

// The QR symbol of code as Zint draws it, moduleScale pixels per module,
// with a white quiet zone of four modules. Null when Zint refuses the code.
QImage QrPicture(const QString& code, int moduleScale = 4);
// A separable Gaussian blur of pic (RGB32; sigma in pixels), in place.
void GaussianBlur(QImage& pic, double sigma);
// A faded print: the dark modules of pic (RGB32) made grey ink, light ones kept.
void FadeInk(QImage& pic, int ink);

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
// Writes bytes to a path given as the file system's bytes (a name Qt could
// not spell, such as Latin-1 "M\xfcller.jpg"); false on failure.
bool WriteFileAt(const QByteArray& path, const QByteArray& bytes);
// Every file below folder, hidden ones too, as paths relative to it, sorted.
QStringList FilesBelow(const QString& folder);

// Corner colours of CornerPicture: top left, top right, bottom left, bottom right.
inline const QColor kCornerTL{220, 30, 30}, kCornerTR{30, 200, 30}, kCornerBL{30, 30, 220},
    kCornerBR{240, 240, 240};
// ------------------------------------------------------------ realistic shots
// Camera-like shots of a shoot: a scene, perhaps a card held into it (tilted,
// in perspective, small or large, soft), uneven light, sensor noise, and
// card-like clutter (finder-like squares, fake symbols whose data does not
// check, chequerboards, stripes, text). Deterministic for a spec.
struct ShotSpec {
  QString code;            // the card's code; empty: no card
  double codeShare = 0.15; // side of the QR symbol (its modules) / short edge of the shot
  double tiltDeg = 0;      // turn of the card in the picture plane
  double keystone = 1.0;   // perspective: ratio of the card's opposite edges (>= 1)
  int keystoneSide = 0;    // which pair of edges: 0 top/bottom, 1 left/right
  double blur = 0;         // softness of the card, in modules (0 sharp .. 0.6 soft)
  int noise = 4;           // sensor noise, +- grey levels
  double light = 0.3;      // uneven light: darkening towards one side (0 even .. 0.6)
  bool clutter = false;    // card-like clutter in the scene
  int orientation = 1;     // EXIF orientation of the file, 1-8 (the shoots' own: 1, 6 and 8)
  double contrast = 1.0;   // darkness of the symbol's modules on the paper (1 black .. 0.2 faint grey)
  bool darkEdge = false;   // the card lies on a dark surface that reaches to 1.5 modules of the symbol
  double damage = 0;       // share of the data modules scribbled over (the fixed parts stay whole)
  // Harder conditions (the defaults leave a shot as it was drawn before them):
  double exposure = 1.0;   // light level of the whole shot (0.35 dim .. 1.25 bright, whites clip)
  double squash = 1.0;     // foreshortening along the keystoned direction (0.7 .. 1)
  double defocus = 0;      // out of focus: Gaussian blur of the card, sigma in modules
  int quality = 90;        // JPEG quality the shot is stored with
  // Something across the middle of the symbol that leaves its three finder
  // patterns whole: a band of glare (washed-out white) or a finger (skin,
  // shaded), bandWidth modules wide, at bandAngle degrees to the symbol's rows.
  enum class Band { None, Glare, Finger };
  Band band = Band::None;
  double bandWidth = 0;
  double bandAngle = 0;
  bool washedOut = false;  // everything but the three finder patterns is washed out
  // Conditions of glossy, thin card paper and of high-ISO, handheld shots:
  int glossFinder = -1;     // a glossy hot spot over this finder (0 top left, 1 top right, 2 bottom left)
  double glossRadius = 0;   // its radius in modules, from the finder's centre
  double glossCover = 0;    // how pale it washes the finder (0 .. 1 all white)
  double bow = 0;           // paper bent into a curve: the rows bow by this many modules at the middle
  double wave = 0;          // paper bent into a wave: amplitude in modules
  double wavePeriod = 1;    // the wave's period, in symbol widths
  double shake = 0;         // camera shake: length of the smear in pixels of the shot
  double shakeAngle = 0;    // its direction, degrees
  int grain = 0;            // high-ISO grain: +- grey levels of luminance and colour noise
  bool photoClutter = false; // gingham, window grids, a chessboard, a crossword and text (no card-like marks)
  int width = 0, height = 0; // the shot's own size (0: the caller's)
  // Further conditions drawn by whoever fills in the ShotSpec: print is done to the
  // symbol as printed (module pixels a module, a quiet zone of four), before
  // the card is bent, blurred and placed; scene to the upright shot (symbol:
  // the symbol's corners in it, none without a card) before the light level
  // and the sensor's noise. note names them for reports.
  std::function<void(QImage& qr, int module)> print;
  std::function<void(QImage& shot, const QPolygonF& symbol)> scene;
  QString note;
  unsigned seed = 1;
  // "code 9 chars, symbol 12% , tilt -20, keystone 1.10, ..." for reports.
  QString Describe() const;
};

// Fast deterministic noise for tens of millions of pixels. Every draw of a
// generator here is a statement of its own: the order in which a call's
// arguments are evaluated is the compiler's choice, and a picture drawn with
// two draws in one call came out differently under clang than under gcc
// (one test read no card). The order kept is the one gcc used.
struct XorShift {
  uint64_t s;
  explicit XorShift(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // From its state as it is, for generators that mix their seed their own way.
  static XorShift FromState(uint64_t state) {
    XorShift g(0);
    g.s = state;
    return g;
  }
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return uint32_t(s >> 32);
  }
  double unit() { return next() / 4294967296.0; }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// The size of a shot drawn from rng: 12, 24 or 45 MP, as the cameras of a
// school day take them (one draw).
inline QSize CameraSize(XorShift& rng) {
  static const int kSizes[3][2] = {{4240, 2832}, {6000, 4000}, {8256, 5504}};
  const int size = int(rng.next() % 3);
  return QSize(kSizes[size][0], kSizes[size][1]);
}

// A shot drawn from seed, from the ranges of a hard shoot: symbol 6-30 % of
// the short edge, tilt +-30 degrees, keystone up to 1.13, blur up to 0.45
// module, noise 2-8, light 0-0.5, clutter in half the shots, EXIF 6 or 8 in a
// quarter. code empty: no card.
ShotSpec RandomShotSpec(unsigned seed, const QString& code);
// A shot drawn from seed, from the ranges of a harder shoot: symbol 4.5-20 %
// of the short edge (smaller ones more often), tilt +-50 degrees, keystone up
// to 1.35 with foreshortening to 0.7, out of focus up to 0.1 % of the short
// edge (half a module of the smallest symbols), noise 4-14, light level
// 0.35-1.25 and uneven up to 0.6, JPEG quality 70-92, clutter in half the
// shots, EXIF 6 or 8 in a third.
ShotSpec RandomHardShotSpec(unsigned seed, const QString& code);
// A card of the hard ranges whose symbol lost its middle to a band of glare
// or a finger (all three finder patterns whole).
ShotSpec RandomBandedShotSpec(unsigned seed, const QString& code);
// A shot of the rough shoots: bent, glossy, shaken and grainy cards, small
// ones, cards turned 60-120 degrees, at 12, 24 and 45 MP. condition (and
// second, when not 0) choose what makes the shot hard: 1 a glossy spot over
// a finder, 2 a curve, 3 a wave, 4 shake, 5 grain at JPEG quality 40-60, 6 a
// small symbol under grain, 7 a card turned 60-120 degrees; 0 none. Shots
// without a code are photos of gingham, window grids, chessboards,
// crosswords and text under the same conditions.
ShotSpec RoughShotSpec(unsigned seed, const QString& code, int condition, int second = 0);
inline constexpr int kRoughConditions = 7;
// A code as the program makes them: 9 characters of lower-case letters
// without "l" and the digits 1-9.
QString RandomCode(unsigned seed);
// The shot upright in w x h (landscape when w > h), then turned or mirrored
// as a camera stores it for spec.orientation (5 to 8 store it h x w). symbol, when
// given, gets the corners of the card's symbol (top left, top right, bottom
// right, bottom left as the symbol reads) in the stored picture.
QImage Shot(int w, int h, const ShotSpec& spec, QPolygonF* symbol = nullptr);

// Finder-like marks drawn into pic (dark, light and dark squares of 7, 5 and 3
// modules on a light square of 9): one at each centre, module pixels a
// module, turned by angle degrees.
void DrawFinderMarks(QImage& pic, const QList<QPointF>& centres, double module, double angle);
// A fake symbol drawn into pic: three finder marks placed as in a symbol of
// dimension modules around random modules (no timing, format or data that
// checks), centred at centre, turned by angle degrees, on light paper.
void DrawFakeSymbol(QImage& pic, QPointF centre, int dimension, double module, double angle, unsigned seed);

// A w x h picture in four coloured quadrants (kCorner*).
QImage CornerPicture(int w, int h);
// True when c is within tolerance of want in every channel (JPEG is lossy).
bool Near(const QColor& c, const QColor& want, int tolerance = 40);

}  // namespace ImagingFixtures

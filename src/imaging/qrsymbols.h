#pragma once
// Finds where a picture holds QR symbols without decoding them: the three
// finder patterns of each symbol (dark, light, dark squares of 7, 5 and 3
// modules), the projective frame that carries the symbol's module grid onto
// the picture (any turn, perspective), the modules as the picture shows them,
// and whether the fixed parts that can be seen agree with a real QR symbol. A
// reader that found no code asks here whether there was one at all and where
// to look closer. Nothing here ever yields a code: the modules read here go
// to a decoder that checks them.

#include <QPointF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace QrSymbols {

// 8-bit luminance, one byte a pixel, rows stride bytes apart.
struct Grey {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  uint8_t at(int x, int y) const { return data[size_t(y) * size_t(stride) + size_t(x)]; }
};
// The grey level at (x, y) between pixels (bilinear), the nearest edge
// pixel's outside the picture. Inline: the grids that follow the paper take
// millions a picture.
inline double Level(const Grey& pic, double x, double y) {
  x = std::clamp(x, 0.0, double(pic.width - 1));
  y = std::clamp(y, 0.0, double(pic.height - 1));
  const int x0 = int(x), y0 = int(y);
  const int x1 = std::min(x0 + 1, pic.width - 1), y1 = std::min(y0 + 1, pic.height - 1);
  const double fx = x - x0, fy = y - y0;
  return (pic.at(x0, y0) * (1 - fx) + pic.at(x1, y0) * fx) * (1 - fy) +
         (pic.at(x0, y1) * (1 - fx) + pic.at(x1, y1) * fx) * fy;
}

// pic (width x height, rows packed) with its light lines up to 2 * radius
// pixels wide closed where they cross dark ink, as a faded inkjet print's
// missed lines cross its symbol; light parts wider than that keep their
// size and place.
std::vector<uint8_t> WithoutLightLines(const Grey& pic, int radius);

// A finder pattern: its centre and the module size it shows; hits counts
// the rows that crossed it.
struct Finder {
  double x = 0, y = 0, module = 0;
  int hits = 0;
};

// A symbol found by its finder patterns: their centres in picture
// coordinates and the module size they show.
struct Candidate {
  QPointF topLeft, topRight, bottomLeft;  // finder centres as the symbol reads
  double module = 0;                       // pixels per module
  int dimension = 0;                       // modules per side (21, 25, ...)
  std::array<int, 3> finders{-1, -1, -1};  // indexes of its finders among those it was formed of
  // The finder (0 top left, 1 top right, 2 bottom left) that glare has
  // washed pale, placed where the other two say it stands; -1: none.
  int washed = -1;
  // The washed finder's own pale pattern was found where it stands, not
  // only the timing row between the other two.
  bool paleSeen = false;
  // Farther from a square than a card held towards the camera shows: a
  // card turned far away, its modules much shorter one way than the other.
  bool steep = false;
  // The other two finders placed where the one found and its timing rows
  // put them (a streak of glare cut them), not found: their squares are
  // traced where the picture allows.
  bool fromOne = false;
  // The symbol with its quiet zone (four modules), as the finders span it.
  QRectF Bounds(double quietModules = 4) const;
  // The same symbol in a picture that shows this one's region from origin
  // on, scale times as many pixels.
  Candidate Scaled(double scale, QPointF origin) const;
};

// How the finders are looked for. The defaults find symbols at any turn, in
// strong perspective and, at a finer threshold, small and out of focus;
// Earlier() is the search as loads did it before (for comparisons).
struct Search {
  bool fineScale = true;    // further passes with thresholds of a few modules' reach
  bool anyTurn = true;      // module size also from the diagonals (a finder turned 45 degrees)
  bool perspective = true;  // finder triangles as far from square as strong perspective makes them
  // Only the triangles farther from square than that: a card turned 60 to 70
  // degrees away from the camera, foreshortened to a third (Candidate::steep).
  bool steep = false;
  // A part read about one symbol, which may fill it: its finders may be
  // wider than a quarter of it along the rows where stretched that way.
  bool filled = false;
  static Search Earlier() { return {false, false, false}; }
  static Search Steep() { return {true, true, true, true}; }
};

// The finder patterns the picture shows (finders larger than a quarter of
// the picture, or smaller than about one pixel a module, are not looked for).
// Where stretched is given, it gets the finders that show up to three times
// as tall as wide or as wide as tall, which the others leave out (a card
// turned far away).
std::vector<Finder> FindFinders(const Grey& pic, const Search& search = {}, std::vector<Finder>* stretched = nullptr);
// Symbols that three of the finders could form, most convincing first; at
// most maxCandidates. A finder may stand in several: which of them is the
// symbol only its frame tells.
std::vector<Candidate> Triangles(const std::vector<Finder>& finders, int maxCandidates = 12,
                                 const Search& search = {});
// The symbols whose finders a and b are, with the third found where the
// picture shows it, though the search did not find it there (a finger or
// glare about it, too soft): each place where it could stand looked at.
// faint (if given) gets, apart, the symbols whose third stands out from its
// ring by less than a pattern does in daylight, though by a quarter as much,
// where a and b stand in dim light (a card before a bright window): to be
// looked at once nothing else frames, and only read.
std::vector<Candidate> Completed(const Grey& pic, const Finder& a, const Finder& b,
                                 std::vector<Candidate>* faint = nullptr);
// The symbols whose finders a and b are and whose third the finder search
// found crossed by a single row, where each guess puts it: a thin streak of
// glare across the third cuts every row but one of it into other runs.
std::vector<Candidate> OnceCrossed(const std::vector<Finder>& finders, const Finder& a, const Finder& b);
// The symbols of which f is the one finder found: its square's sides give
// the symbol's axes and module, and each timing row that runs from it, of
// alternating modules ending at the next finder's dark ring, the symbol's
// size and where the others stand (Candidate::fromOne). Where one row is
// seen, the third may stand beside either end of it: both are given.
std::vector<Candidate> FromOne(const Grey& pic, const Finder& f);
// How a card turned far away shows its finder f: the picture's pixels are
// ratio times as far apart across (a unit vector) as along the axis
// perpendicular to it, on which a module is module pixels. Measured on the
// finder's dark middle square; none where that does not stand clear as a
// square stretched at most as far as a card turned far away shows it, its
// narrow modules of about f's module.
struct Foreshortening {
  QPointF across;
  double ratio = 1;
  double module = 0;
};
std::optional<Foreshortening> ForeshorteningOf(const Grey& pic, const Finder& f);
// The picture about centre with f undone: size x size pixels (rows packed),
// scale of them to the picture's pixel along the longer axis, as many across.
std::vector<uint8_t> Unforeshortened(const Grey& pic, const Foreshortening& f, QPointF centre, double scale, int size);
// The symbols whose finders a and b are and whose third a glossy spot has
// washed pale, so that it cannot be traced: where the third stands, the
// pale pattern of a finder (its concentric squares, however faint), or,
// between a and b, the timing row of a symbol (alternating modules, the rows
// beside it not); with a and b across the diagonal, both timing rows from
// about where the pale one stands. Each symbol as from its top left corner.
std::vector<Candidate> Washed(const Grey& pic, const Finder& a, const Finder& b);
// Both steps at once, each finder in one symbol only (the earlier search).
std::vector<Candidate> Locate(const Grey& pic, int maxCandidates = 6, const Search& search = {});
// The cheap test whether a symbol may be there at all: two finders of a
// size, each crossed by more than one row, as far apart as two of a symbol.
bool MayHoldSymbol(const std::vector<Finder>& finders);
// The symbols of cards turned far away that finders and the stretched ones
// (as FindFinders gives them) could form, most convincing first; their
// finders' indexes count the stretched after the others.
std::vector<Candidate> SteepTriangles(const std::vector<Finder>& finders, const std::vector<Finder>& stretched,
                                      int maxCandidates = 6);

// The point a row-major 3 x 3 projective matrix carries (x, y) to.
inline QPointF Apply(const std::array<double, 9>& h, double x, double y) {
  const double w = h[6] * x + h[7] * y + h[8];
  if (std::abs(w) < 1e-12) return QPointF(1e9, 1e9);
  return QPointF((h[0] * x + h[1] * y + h[2]) / w, (h[3] * x + h[4] * y + h[5]) / w);
}

// The symbol's module grid on the picture: module (column, row) corners map
// projectively to picture points.
struct Frame {
  std::array<double, 9> h{};  // row-major 3 x 3, module coordinates to picture
  int dimension = 0;          // modules per side
  double residual = 1e9;      // finder corners' distance from the frame's, in modules (root mean square)
  int untraced = 0;           // finder squares placed from their middles, not traced
  QPointF Map(double column, double row) const { return Apply(h, column, row); }
};
// The frames of c in pic: each finder pattern's square traced on pic, and the
// frame that fits the three squares for each dimension near c's estimate,
// best fit first. A square that cannot be traced (paper bent hard) stands
// where the finder's middle and the symbol's axes put it; empty when two
// cannot. For a candidate with a washed finder, the frame that fits the
// other two squares (no perspective across them).
std::vector<Frame> Frames(const Grey& pic, const Candidate& c);

// The grey level of every module (row by row), each from points about its
// middle.
std::vector<double> SampleModules(const Grey& pic, const Frame& f);
// The middle of every module (row by row) as the frame places it.
std::vector<QPointF> Centres(const Frame& f);
// The middles moved to where the picture shows the modules: a grid that
// follows paper that does not lie flat (bowed, wavy) where one projective
// frame cannot. At a few points across the symbol the grid is shifted to
// where the modules around the point read most clearly dark or light,
// starting at the finders and each point starting from its neighbours'
// shift; between the points the shift is interpolated.
std::vector<QPointF> FollowedCentres(const Grey& pic, const Frame& f);
// The centres moved to where the picture shows the modules read from them
// (dark 1, row by row; the fixed modules as every symbol has them): at
// points about two and a half modules apart, the shift of up to half a
// module that makes the modules around read most as they should, each
// point's shift then the middle of its neighbours' (a misread patch pulls
// no point off), interpolated between them. Read again from the moved
// centres, a grid that was off by a fraction of a module where paper bends
// comes closer each time.
std::vector<QPointF> TrackedCentres(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres,
                                    const std::vector<uint8_t>& dark);
// The centres moved column by column (or row by row): paper bent about one
// axis (a curve, a wave) moves each of its columns (or rows) as a whole, by
// more from one to the next than a few modules around a point share. Each
// strip is shifted by up to about half a module to where its modules read
// most clearly dark or light (the fixed ones as they must), the shifts then
// smoothed from strip to strip.
std::vector<QPointF> StripCentres(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres, bool columns);
// The centres of a symbol whose paper is bent about one axis (a curve, a
// wave): its columns (columns) or rows each moved along themselves as a
// whole, by up to two modules, each by a little more than the one before.
// The grid is the one through the three finders' middles as f places them:
// f's perspective, fitted to bent finders, bends the corner without a
// finder. The shifts of all strips are chosen together: the smoothest path
// of shifts along which the strips read most clearly dark or light, the
// fixed modules as they must. By halves, each strip's shift may change
// along it, smoothly from strip to strip (the grid's scale off as well).
std::vector<QPointF> BentCentres(const Grey& pic, const Frame& f, bool columns, bool halves);
// The grey level of every module, averaged over its middle part (about a
// third of a module each way) around the given centres: under heavy grain
// every pixel of a module counts.
std::vector<double> SampleAround(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres);
// Dark modules (1) and light (0), row by row: each module against the mean
// of the modules around it, after taking back sharpen times the spread of
// its neighbours into it (the blur of a soft picture).
std::vector<uint8_t> Classify(const std::vector<double>& levels, int dimension, double sharpen);
// The same with the neighbours across (in the row) and down (in the column)
// taken back apart: a shaken picture smears the modules along one way. Where
// certainty is given, it gets how far each module's level lies from its
// threshold, in grey levels.
std::vector<uint8_t> Classify(const std::vector<double>& levels, int dimension, double sharpenAcross,
                              double sharpenDown, std::vector<double>* certainty);

// The levels with the modules hidden under a thin streak of glare (as
// HiddenModules marks them) set to the mean of the seen ones within three
// modules: the streak then moves neither the threshold nor the sharpening
// of the modules beside it. Modules under something flat keep their levels.
std::vector<double> WithoutHidden(const std::vector<double>& levels, const std::vector<uint8_t>& hidden, int n);

// What the fixed parts of a framed symbol show. Parts hidden under something
// without modules (glare, a finger) count neither way.
struct Evidence {
  int timingSeen = 0, timingWrong = 0;  // timing modules that can be seen; of them not alternating
  int formatSeen = 0;                   // format copies whose bits can all be seen
  int formatErrors = 0;                 // bit errors of the seen copies from the nearest common format word
  bool formatAgrees = true;             // the seen copies are near one common format word
  bool darkModuleSeen = false, darkModule = false;
  int hidden = 0;                       // modules under something flat
};
Evidence Inspect(const Grey& pic, const Frame& f);
// The 32 valid format words (BCH(15,5), masked with 0x5412), and the
// modules (column, row) of the two copies of a symbol of dimension n, the
// word's highest bit first.
const std::array<int, 32>& FormatWords();
std::array<std::vector<std::pair<int, int>>, 2> FormatCopies(int n);
// The modules (row by row, 1 where hidden) that lie under something flat,
// glare or a finger, or (kUnderStreak) under a thin streak of glare far
// lighter than the paper about it, by the levels sampled for frame f: they
// cannot be told dark or light.
constexpr uint8_t kUnderStreak = 2;
std::vector<uint8_t> HiddenModules(const Grey& pic, const Frame& f, const std::vector<double>& levels);
// The text of a symbol of dimension n (versions 1 to 6) from its modules,
// dark 1 (row by row), with the modules marked in unknown taken as unknown:
// Reed-Solomon decoding with erasures, every block checked. "" when it does
// not decode.
// Where certainty is given (per module, as Classify gives it), a block that
// does not decode so is tried again with its least certain codewords taken
// as unknown as well, one more at a time, keeping two more check codewords
// to spare than otherwise (three at least) against a wrong correction.
QString DecodeModules(const std::vector<uint8_t>& dark, const std::vector<uint8_t>& unknown, int n,
                      const std::vector<double>* certainty = nullptr);
// True when the fixed parts show a QR symbol; where part of it is hidden,
// when what can be seen shows one without a fault. Random modules between
// three finder-like marks pass about once in ten thousand, also when a card
// lies over part of them; a symbol whose timing, format and data are all
// hidden passes on its finders alone.
bool IsQrSymbol(const Evidence& e);

// The signs of a QR symbol that a located, unread symbol shows, each part
// judged on its own, sampled about the given middles of its modules (the
// frame's own, or a grid that follows the paper). Parts hidden under
// something flat (glare, a finger) show nothing either way.
struct Signs {
  int timingSeen[2] = {0, 0}, timingWrong[2] = {0, 0};  // row 6, column 6: modules seen; not alternating
  bool chequered = false;      // the lines either side of both timing patterns alternate as well (a chessboard)
  int formatDistance[2] = {99, 99};  // each format copy's bit errors from its nearest format word; 99: not seen
  int formatWord[2] = {-1, -1};      // that word's index
  int darkModule = -1;               // 1 dark, 0 light, -1 not seen
  int dataModules = 0, dataSeen = 0, dataDark = 0;  // modules outside the fixed parts; seen; of those dark
};
Signs ReadSigns(const Grey& pic, const Frame& f, const std::vector<QPointF>& centres);
// True when the signs agree on a QR symbol: a picture without one (gingham,
// window grids, chessboards, crosswords, text, finder-like marks around
// random modules or flat paper) shows them together about once in many
// thousand symbols.
bool ShowsSymbol(const Signs& s);
// Both format copies near one format word (a bit off at most each): random
// modules about never show it, and no grid drawn to the timing makes it.
bool SameFormatWord(const Signs& s);
// Both format copies seen whole, near two different format words, neither
// without a bit error: they contradict each other. The rows of a knit or a
// tiled floor, which a grid that follows the modules falls in with, show
// one copy a bit off a word and timing without fault about once in thirty
// looks, and the other copy anywhere; one without a bit error about once in
// five hundred.
bool CopiesContradict(const Signs& s);
// The signs of a symbol with a finder washed pale, its pale pattern found
// where it stands: the timing rows between it and the others alternate
// without a fault, the rows beside them do not, the dark module is dark,
// the data about half dark and a format copy near a format word. Glare
// leaves no more to see; two finder-like marks beside random modules show
// all this about once in a few thousand, with the pale third as good as
// never.
bool ShowsWashedSymbol(const Signs& s);

// The check of a located symbol's fixed parts as loads made it before they
// traced symbols in perspective (for comparisons): the module grid spanned
// by the three finder centres, sampled against one threshold.
namespace Earlier {
struct Structure {
  int timingModules = 0;  // modules of both timing patterns
  int timingWrong = 0;    // of those, how many do not alternate as they must
  int formatErrors = 15;  // bit errors of the better format copy against the nearest valid format
  bool darkModule = false;
};
// The best reading for each dimension near c's estimate and both ways the symbol may face.
Structure Inspect(const Grey& pic, const Candidate& c);
// The fixed parts all in place.
bool IsQrSymbol(const Structure& s);
// Worth fetching the file's own pixels for: the fixed parts read at least roughly as a QR symbol's.
bool WorthACloserLook(const Structure& s);
}  // namespace Earlier

}  // namespace QrSymbols

#pragma once
// The image service: opens JPEG files as GraphicsMagick images, reads their
// EXIF orientation and turns them upright, reduces large images, makes
// pictures (QImage) of them, reads a QR code from a picture and makes the
// picture of a QR code.
//
// Failures come back as the result (no image, no picture, false, "") with a
// message in mErrorMsg; nothing is shown here. One instance is used by one
// thread at a time.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Magick {
class Image;
}

// A GraphicsMagick image shared by reference; null is "no image".
using GMImagePtr = std::shared_ptr<Magick::Image>;

namespace JpegRegion {
struct File;
}

namespace QrSymbols {
struct Grey;
struct Frame;
struct Candidate;
struct Finder;
}  // namespace QrSymbols

class ImageProcessing {
public:
  ImageProcessing();
  virtual ~ImageProcessing();

  // Opens name in folder as a JPEG image (only the JPEG decoder is ever used).
  // Both are the file system's bytes (base/filenames.h).
  // No folder: null, mErrorMsg untouched. Other failures: null with a message.
  virtual GMImagePtr LoadGMImg(const QByteArray& folder, const QByteArray& name);
  // As LoadGMImg, but lets the JPEG decoder scale in the DCT domain towards
  // the size ReduceSize would give, and then scales to exactly that size: the
  // result has the dimensions ReduceSize gives for the full image, and its
  // EXIF attributes. For loading many images; the enlarged view uses LoadGMImg.
  virtual GMImagePtr LoadReducedGMImg(const QByteArray& folder, const QByteArray& name);
  // The first half of LoadReducedGMImg: the decoder's own DCT-scaled picture,
  // never below the size ReduceSize gives the full image (which comes back in
  // reducedSize), not yet scaled to it. Null with a message on failure.
  virtual GMImagePtr LoadDecodedGMImg(const QByteArray& folder, const QByteArray& name, QSize& reducedSize);
  // LoadDecodedGMImg, GetImageOrientation and GMimg2Pic at once: the same
  // picture and orientation name, read straight from the JPEG decoder where
  // the file is a plain JPEG. Null with a message on failure.
  virtual QImage LoadDecodedPic(const QByteArray& folder, const QByteArray& name, QSize& reducedSize,
                                QString& orientationName);
  // As LoadGMImg, but the decoder may scale in the DCT domain down to the
  // size smallest gives (as stored) for the file's header (its size and EXIF
  // attributes); an empty size reads the whole image. The picture is never
  // below that size and is not scaled further.
  virtual GMImagePtr LoadGMImgAtLeast(const QByteArray& folder, const QByteArray& name,
                                      const std::function<QSize(const GMImagePtr& header)>& smallest);
  // A copy of pic scaled to exactly size by averaging (the picture form of
  // ReduceSize); null with a message on failure.
  virtual QImage ReducePic(const QImage& pic, QSize size);
  // The picture form of Erect: pic turned upright for the orientation name;
  // null with the picture step's message on failure.
  virtual QImage ErectPic(const QString& orientationName, const QImage& pic);
  // Whether the orientation turns the picture a quarter (width and height swap).
  static bool TurnsQuarter(const QString& orientationName);
  // Images with both sides over mReducedSize get their long side reduced to it.
  // On failure image becomes null and mErrorMsg is set.
  virtual void ReduceSize(GMImagePtr& image);
  // The whole image as a picture of the same size; null with a message on failure.
  virtual QImage GMimg2Pic(const GMImagePtr& image);
  // Scales image itself so that its longer side is size, and gives its picture.
  virtual QImage Fit2Pic(GMImagePtr& image, int32_t size);
  // A new picture whose longer side is size; pic is unchanged.
  virtual QImage Fit2Pic(const QImage& pic, int32_t size);
  // The text of the QR code in pic; "" when none could be read (reason in mErrorMsg).
  virtual QString Recognize(const QImage& pic);
  // The further reads after Recognize found nothing in pic: the larger
  // decoded picture of the same image (not turned upright: orientationName is
  // the file's), or pic when there is none, read once with zxing's
  // local-average binariser and its row-by-row search. Every read checks the symbol's error correction, so a read never
  // guesses a code. "" when none reads (mErrorMsg as Recognize left it).
  virtual QString RecognizeHarder(const QImage& pic, const QImage& larger, const QString& orientationName);
  // The cheap test, after Recognize found nothing, whether the larger
  // picture (as stored) may hold a QR symbol at all: finder patterns that
  // could belong to one. Where it says no, the further reads are spared.
  virtual bool MayHoldSymbol(const QImage& larger);
  // The last reads, after Recognize and RecognizeHarder found nothing in the
  // larger picture (not turned upright: orientationName is the file's) of
  // the file name in folder. Where the picture shows the finder patterns of
  // a QR symbol, the symbol's module grid is traced (at any turn, in
  // perspective) on the larger picture, or on the file's own pixels there
  // (decoded at full size) where the larger picture has too few, and read
  // module by module, and as a squared-up picture with both binarisers and
  // with zbar; then the whole larger picture by zbar. Only a decoder's
  // checked result counts. "" when nothing reads; symbolSeen then tells
  // whether three finder patterns stood as in one QR symbol with nothing in
  // sight that says it is none (its middle may be hidden).
  virtual QString RecognizeCloser(const QImage& larger, const QString& orientationName, const QByteArray& folder,
                                  const QByteArray& name, bool& symbolSeen);
  // The last read, where the others found nothing: symbols too small for
  // the larger picture (as stored) to show their finder patterns, such as a
  // card held up in a group shot. The spots of that picture that may hold
  // one are decoded from the file name in folder at full size and searched
  // there as RecognizeCloser searches the larger picture; symbolSeen as it
  // gives it. Spots whose file pixels the reads before decoded are searched
  // in those: a faint or grainy card reads only as a spot does.
  virtual QString RecognizeSmall(const QImage& larger, const QString& orientationName, const QByteArray& folder,
                                 const QByteArray& name, bool& symbolSeen);
  // The read of a card turned far away where the larger picture (as
  // stored) shows too few finders for the closer reads to look: two of its
  // finders stretched, the third too faint or thin there. The file's own
  // pixels about them are searched as a spot is; symbolSeen as
  // RecognizeCloser gives it. Nothing where the closer reads looked.
  virtual QString RecognizeSteep(const QImage& larger, const QString& orientationName, const QByteArray& folder,
                                 const QByteArray& name, bool& symbolSeen);
  // The read of a card in a glossy sleeve whose streak of glare cut two of
  // its finders, where the others neither read nor saw a symbol: each
  // finder of the larger picture (as stored) found alone, the symbol placed
  // from its square and the timing rows that run from it, and read as
  // RecognizeCloser reads; symbolSeen as it gives it.
  virtual QString RecognizeAlone(const QImage& larger, const QString& orientationName, const QByteArray& folder,
                                 const QByteArray& name, bool& symbolSeen);
  // The read of faded or banded inkjet prints, where the others neither
  // read nor saw a symbol: light lines across dark ink break a finder
  // pattern into stripes that no finder search knows. The larger picture
  // with those lines closed, and the file's own pixels there likewise, read
  // as RecognizeCloser reads. It reads or says nothing: closed lines join
  // clutter's strokes into shapes it never showed.
  virtual QString RecognizeBanded(const QImage& larger, const QString& orientationName, const QByteArray& folder,
                                  const QByteArray& name);
  // RecognizeCloser as loads did it before it read at any turn and in
  // perspective and showed cards whose middle is gone (for comparisons).
  void SetEarlierCloserReads(bool on) { mEarlierCloserReads = on; }
  // A copy of image scaled to width x height as a picture; image is unchanged.
  virtual QImage Scale2Pic(const GMImagePtr& image, int32_t width, int32_t height);
  // The picture of the QR code of code; null with the encoder's error name in mErrorMsg.
  virtual QImage GenQRImage(const QString& code);
  // "Top left" ... "Left bottom" for EXIF orientations 1..8; "" when unknown.
  virtual QString GetImageOrientation(const GMImagePtr& image);
  // The name GetImageOrientation gives the EXIF orientation value exif.
  static QString OrientationName(int exif);
  // Turns image upright for the orientation name; false (image null) on failure.
  virtual bool Erect(const QString& orientationName, GMImagePtr& image);

  // The new size ReduceSize gives a width x height image (unchanged when one side is small).
  static void ReducedDimensions(int64_t width, int64_t height, int32_t limit, int32_t& newWidth,
                                int32_t& newHeight);
  // Sets GraphicsMagick up once per process (also the resource limits).
  static void InitializeOnce();

  // Why the last step failed; steps that succeed leave it alone unless said otherwise.
  const QString& ErrorMsg() const { return mErrorMsg; }
  // The reads of the picture LoadDecodedPic gave are over: the file it kept
  // for them is let go of.
  void ForgetLoadedFile();
  void SetErrorMsg(const QString& msg) { mErrorMsg = msg; }

private:
  QString mErrorMsg;
  int32_t mReducedSize = 1024;
  // The file LoadDecodedPic read last, where its own decoder read it; null
  // otherwise. The reads that follow on the same picture decode its parts
  // without reading the file or its header again.
  std::shared_ptr<const JpegRegion::File> mLoadedFile;
  // The file at path as the last load read it, or read anew; null where it
  // is no JPEG that can be read.
  std::shared_ptr<const JpegRegion::File> FileAt(const QByteArray& path);
  bool mEarlierCloserReads = false;
  // A located symbol's surroundings (grey, upright), read by both
  // binarisers and zbar; module is its pixels a module. "" when none reads.
  QString ReadAround(const QImage& grey, double module);
  // The grey values of pic (as stored), kept for the reads that follow on
  // the same picture; empty for a picture that is not 32-bit.
  const std::vector<unsigned char>& GreyOf(const QImage& pic);
  // A located symbol read along its traced module grid, and what its frame
  // showed where nothing read: whether its finders framed a symbol well,
  // whether its fixed parts then plainly showed it is none (clutter), or a
  // QR symbol.
  struct Located;
  struct Framing {
    bool framed = false, noSymbol = false, seen = false;
  };
  QString ReadFramed(const Located& at, Framing& out);
  // The modules of frame f sampled and read as the frame places them.
  QString ReadPlainly(const QrSymbols::Grey& pic, const QrSymbols::Frame& f);
  // The closer reads of one picture: the symbols three of its finders form,
  // then those two form whose third it does not show.
  struct Closer;
  // The closer reads' state over the larger picture pic, whose grey values
  // and finders the reader holds (MayHoldSymbol has looked at it).
  Closer CloserOfLarger(const QImage& pic, const QString& orientationName, const QByteArray& folder,
                        const QByteArray& name);
  // The symbols the finders' triangles show, or the candidates given.
  QString ReadTriangles(Closer& at, bool& symbolSeen, const std::vector<QrSymbols::Candidate>* candidates = nullptr);
  QString ReadPairs(Closer& at, bool& symbolSeen);
  // The symbols of cards turned far away that at's finders and the
  // stretched ones form, read as ReadTriangles reads.
  QString ReadSteep(Closer& at, const std::vector<QrSymbols::Finder>& stretched, bool& symbolSeen);
  // The symbols of at's finders found alone, placed from each finder's
  // square and timing rows, read as ReadTriangles reads.
  QString ReadAlone(Closer& at, bool& symbolSeen);
  // The closer reads of a part of the file decoded at full size (grey, as
  // stored), or of a card turned far away made face on (faceOn).
  QString ReadSpot(const QImage& grey, const QString& orientationName, bool& symbolSeen, bool faceOn = false);
  // The closer reads of grey about the finders a and b of a card turned far
  // away, its foreshortening undone as a's or b's square shows it.
  QString ReadUnforeshortened(const QImage& grey, const QrSymbols::Finder& a, const QrSymbols::Finder& b,
                              const QString& orientationName, bool& symbolSeen);
  QString CloserAsBefore(const QImage& pic, const QString& orientationName, const QByteArray& folder,
                         const QByteArray& name, bool& symbolSeen);
  GMImagePtr LoadImpl(const QByteArray& folder, const QByteArray& name, bool reduced, QSize* reducedSize,
                      const std::function<QSize(const GMImagePtr&)>* smallest);
  struct Reader;
  std::unique_ptr<Reader> mReader;
};

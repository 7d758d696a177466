#include "imaging/imageprocessing.h"

#include "base/fileio.h"
#include "base/filenames.h"
#include "base/globals.h"
#include "imaging/imgprocparts.h"
#include "imaging/imgprocwords.h"
#include "imaging/jpegregion.h"

#include <Magick++.h>

#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace ImgProcParts;

namespace {

// Decoding limits: a hostile file must not be able to exhaust memory or disk.
constexpr int64_t kMaxSide = 30000;                    // pixels
constexpr int64_t kMaxPixels = 200LL * 1000 * 1000;    // 200 megapixels
constexpr int64_t kMaxMemoryBytes = 3LL << 30;
constexpr int64_t kMaxMapBytes = 3LL << 30;
constexpr int64_t kMaxFileBytes = 512LL * 1024 * 1024;  // far above any camera JPEG

// Reads a regular file whole straight into the blob the decoder reads (no
// second copy of the bytes). Never blocks on FIFOs or devices.
bool readRegularFile(const QByteArray& path, Magick::Blob& out) {
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  WholeFile f = ReadRegularFile(fd, kMaxFileBytes);
  ::close(fd);
  if (f.outcome != WholeFile::Read) return false;
  // The blob releases the bytes with delete[], as it does its own.
  if (f.size > 0) out.updateNoCopy(f.bytes.release(), f.size, Magick::Blob::NewAllocator);
  return true;
}

// Decodes blob into img (only its header with headerOnly). Only the JPEG
// decoder may read: without the explicit "JPEG:" prefix GraphicsMagick picks a
// decoder by the content of the bytes.
void readJpeg(Magick::Image& img, const Magick::Blob& blob, bool headerOnly = false) {
  img.magick("JPEG");
  img.fileName("JPEG:");
  tolerateWarnings([&] { headerOnly ? img.ping(blob) : img.read(blob); });
}

}  // namespace

bool ImgProcParts::isEntryName(const QByteArray& name) {
  return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

QImage ImgProcParts::toPicture(const Magick::Image& img) {
  const int w = int(img.columns()), h = int(img.rows());
  QImage pic(w, h, QImage::Format_RGB32);
  if (pic.isNull()) return {};
  // Format_RGB32 is B, G, R, 0xFF in memory on little-endian machines.
  const_cast<Magick::Image&>(img).write(0, 0, unsigned(w), unsigned(h), "BGRA", Magick::CharPixel,
                                        pic.bits());
  return pic;
}

void ImageProcessing::InitializeOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    Magick::InitializeMagick(nullptr);
    using namespace MagickLib;
    SetMagickResourceLimit(WidthResource, kMaxSide);
    SetMagickResourceLimit(HeightResource, kMaxSide);
    SetMagickResourceLimit(PixelsResource, kMaxPixels);
    SetMagickResourceLimit(MemoryResource, kMaxMemoryBytes);
    SetMagickResourceLimit(MapResource, kMaxMapBytes);
    SetMagickResourceLimit(DiskResource, 0);  // never spill a huge image to disk
  });
}

GMImagePtr ImageProcessing::LoadGMImg(const QByteArray& folder, const QByteArray& name) {
  return LoadImpl(folder, name, false, nullptr, nullptr);
}

GMImagePtr ImageProcessing::LoadReducedGMImg(const QByteArray& folder, const QByteArray& name) {
  return LoadImpl(folder, name, true, nullptr, nullptr);
}

GMImagePtr ImageProcessing::LoadDecodedGMImg(const QByteArray& folder, const QByteArray& name, QSize& reducedSize) {
  reducedSize = QSize();
  return LoadImpl(folder, name, true, &reducedSize, nullptr);
}

GMImagePtr ImageProcessing::LoadGMImgAtLeast(const QByteArray& folder, const QByteArray& name,
                                             const std::function<QSize(const GMImagePtr& header)>& smallest) {
  return LoadImpl(folder, name, true, nullptr, &smallest);
}

GMImagePtr ImageProcessing::LoadImpl(const QByteArray& folder, const QByteArray& name, bool reduced,
                                     QSize* reducedSize, const std::function<QSize(const GMImagePtr&)>* smallest) {
  // No folder at all. A folder that has vanished since it was listed is not
  // "no folder": opening the file fails below and says so.
  struct stat folderInfo {};
  if (folder.isEmpty() || folder.contains('\0') ||
      (::stat(folder.constData(), &folderInfo) == 0 && !S_ISDIR(folderInfo.st_mode)))
    return nullptr;
  mErrorMsg.clear();
  auto fail = [&](const char* step) {
    mErrorMsg = ImgProcWords::ERR_FILE_CANT_READ() + DEOL() + QStringLiteral(" (") +
                QLatin1String(step) + QStringLiteral(", ") + FileNames::Display(name) + QStringLiteral(")");
    return nullptr;
  };
  if (!isEntryName(name)) return fail("fi = nil");
  auto image = std::make_shared<Magick::Image>();
  try {
    Magick::Blob blob;
    if (!readRegularFile(FileNames::Join(folder, name), blob)) throw std::runtime_error("not a readable file");
    int32_t targetW = 0, targetH = 0;
    if (reduced) {
      auto header = std::make_shared<Magick::Image>();
      readJpeg(*header, blob, /*headerOnly=*/true);
      if (smallest) {
        const QSize s = (*smallest)(header);
        targetW = s.width();
        targetH = s.height();
        if (s.isEmpty() || targetW >= int64_t(header->columns()) || targetH >= int64_t(header->rows()))
          targetW = int32_t(header->columns()), targetH = int32_t(header->rows());
      } else {
        ReducedDimensions(header->columns(), header->rows(), mReducedSize, targetW, targetH);
      }
      if (int64_t(targetW) == int64_t(header->columns()) && int64_t(targetH) == int64_t(header->rows()))
        reduced = false;  // nothing to reduce: read at full size
      else  // the decoder picks the smallest DCT scale that is at least this size
        image->size(Magick::Geometry(unsigned(targetW), unsigned(targetH)));
    }
    readJpeg(*image, blob);
    if (reduced && (int64_t(image->columns()) < targetW || int64_t(image->rows()) < targetH)) {
      // The decoder went below the size asked for: read it whole instead.
      image = std::make_shared<Magick::Image>();
      readJpeg(*image, blob);
      reduced = false;
    }
    if (reducedSize) {  // the caller scales
      *reducedSize = reduced ? QSize(targetW, targetH) : QSize(int(image->columns()), int(image->rows()));
    } else if (reduced && !smallest &&
               (int64_t(image->columns()) != targetW || int64_t(image->rows()) != targetH)) {
      tolerateWarnings([&] { image->scale(exactGeometry(targetW, targetH)); });
    }
    // A CMYK JPEG (print workflows) keeps cyan, magenta and yellow where the
    // picture expects red, green and blue.
    if (image->colorSpace() == Magick::CMYKColorspace) image->colorSpace(Magick::RGBColorspace);
  } catch (...) {
    // The box names the step and the file; the log keeps what the decoder said.
    Log(FileNames::Display(name) + QStringLiteral(" can't be decoded: ") + CaughtCause());
    return fail("open as GMImageMBS");
  }
  if (image->columns() < 1 || image->rows() < 1) return fail("pic size = 0");
  return image;
}

QImage ImageProcessing::LoadDecodedPic(const QByteArray& folder, const QByteArray& name, QSize& reducedSize,
                                      QString& orientationName) {
  reducedSize = QSize();
  orientationName.clear();
  mLoadedFile.reset();
  std::shared_ptr<const JpegRegion::File> file;
  if (!folder.isEmpty() && !folder.contains('\0') && isEntryName(name))
    file = JpegRegion::Open(FileNames::Join(folder, name));
  if (file) {
    QSize target;
    int exif = 0;
    const QImage pic = JpegRegion::Whole(
        *file,
        [&](QSize stored) {
          int32_t w = 0, h = 0;
          ReducedDimensions(stored.width(), stored.height(), mReducedSize, w, h);
          return target = QSize(w, h);
        },
        exif);
    if (!pic.isNull() && pic.width() >= target.width() && pic.height() >= target.height()) {
      mErrorMsg.clear();
      reducedSize = target;
      orientationName = OrientationName(exif);
      mLoadedFile = std::move(file);
      return pic;
    }
  }
  // Anything but a plain JPEG, and every failure with its message, as the
  // image service reads it.
  const GMImagePtr decoded = LoadDecodedGMImg(folder, name, reducedSize);
  if (!decoded) return {};
  orientationName = GetImageOrientation(decoded);
  return GMimg2Pic(decoded);
}

std::shared_ptr<const JpegRegion::File> ImageProcessing::FileAt(const QByteArray& path) {
  if (mLoadedFile && mLoadedFile->path == path) return mLoadedFile;
  return JpegRegion::Open(path);
}

void ImageProcessing::ForgetLoadedFile() { mLoadedFile.reset(); }

QImage ImageProcessing::GMimg2Pic(const GMImagePtr& image) {
  mErrorMsg.clear();
  QImage pic;
  try {
    if (image) pic = toPicture(*image);
  } catch (...) {
    Log(QStringLiteral("Making a picture of an image failed: ") + CaughtCause());
    pic = QImage();
  }
  if (pic.isNull()) mErrorMsg = ImgProcWords::ERR_TMP_IMG_CREATE();
  return pic;
}

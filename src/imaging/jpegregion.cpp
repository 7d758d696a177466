#include "imaging/jpegregion.h"

#include "imaging/exiforientation.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include <jpeglib.h>

namespace JpegRegion {

namespace {

// Limits as the image service's decoder has them: a hostile header must not
// make this allocate or work beyond them.
constexpr long long kMaxSide = 30000;
constexpr long long kMaxPixels = 200LL * 1000 * 1000;
constexpr long long kMaxFileBytes = 512LL * 1024 * 1024;

struct ErrorJump {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool warned = false;
};

// libjpeg reports fatal errors here; control returns to the setjmp below.
[[noreturn]] void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
// Warnings (stray bytes, short files) are not fatal to a region; a whole
// picture the decoder complained about is left to the image service.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) reinterpret_cast<ErrorJump*>(cinfo->err)->warned = true;
}

bool ReadFile(const QByteArray& path, std::vector<unsigned char>& bytes) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxFileBytes;
  if (ok) {
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    bytes.resize(got);
    ok = got > 0;
  }
  ::close(fd);
  return ok;
}

struct Header {
  int width = 0, height = 0;
  bool luminance = false;  // the file has a Y (or grey) channel to read
};

// Rows y .. y + rows - 1 of the columns from x (widened to whole blocks, at
// most room columns) into out, one byte a pixel, stride bytes a row; x comes
// back as the first column read, rows as the rows read.
struct Region {
  JDIMENSION x = 0, width = 0, y = 0;
  int rows = 0;
  unsigned char* out = nullptr;
  int stride = 0, room = 0;
};

// Runs read on a decompressor whose header is read and within the decoding
// limits; false where it is not, where libjpeg gave up or read says so.
// warned tells whether libjpeg complained. Only trivially destructible
// values may live on read's frame and here: a longjmp from libjpeg may leave
// at any point.
template <class Read>
bool WithHeader(const std::vector<unsigned char>& bytes, bool exif, bool& warned, const Read& read) {
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (exif) jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
  const long long w = cinfo.image_width, h = cinfo.image_height;
  ok = ok && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels && read(cinfo);
  warned = err.warned;
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

// The header, and with a region its pixels.
bool Decode(const std::vector<unsigned char>& bytes, Header& header, Region* region) {
  bool warned = false;
  return WithHeader(bytes, false, warned, [&header, region](jpeg_decompress_struct& cinfo) {
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    header.luminance = cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!region) return true;
    cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    jpeg_crop_scanline(&cinfo, &region->x, &region->width);
    bool ok = int(region->width) <= region->room;
    if (ok && region->y > 0) jpeg_skip_scanlines(&cinfo, region->y);
    int done = 0;
    while (ok && done < region->rows && cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW line = region->out + ptrdiff_t(done) * region->stride;
      if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) break;
      ++done;
    }
    region->rows = done;
    // The rows below the region are never needed.
    jpeg_abort_decompress(&cinfo);
    return ok && done > 0;
  });
}

// The whole picture into pic at the service's DCT scale for the size
// wanted; orientation as Whole gives it.
bool DecodeWhole(const std::vector<unsigned char>& bytes, const std::function<QSize(QSize)>& wanted, QImage& pic,
                 int& orientation) {
  orientation = 0;
  bool warned = false;
  const bool ok = WithHeader(bytes, true, warned, [&](jpeg_decompress_struct& cinfo) {
    if (cinfo.data_precision != 8 ||
        !((cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1) ||
          ((cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) && cinfo.num_components == 3)))
      return false;
    // The service keeps one EXIF block; which of several, it knows.
    int blocks = 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
      if (m->marker != JPEG_APP0 + 1 || m->data_length < 4 || std::memcmp(m->data, "Exif", 4) != 0) continue;
      if (++blocks > 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) return false;
      orientation = ExifOrientation::Read(m->data, m->data_length).value;
    }
    const long long w = cinfo.image_width, h = cinfo.image_height;
    const QSize want = wanted(QSize(int(w), int(h)));
    if (!want.isEmpty() && (want.width() < w || want.height() < h)) {
      // As the service's decoder scales: the whole number of times the wanted
      // size fits, rounded up by the decoder to the scale it has.
      cinfo.scale_num = 1;
      cinfo.scale_denom = unsigned(std::max<long long>(1, std::min(w / want.width(), h / want.height())));
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    // The picture is made and let go of in one statement: nothing but
    // libjpeg's own state lies on this frame when it may jump.
    pic = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (pic.isNull()) return false;
    unsigned char* out = pic.bits();
    const ptrdiff_t stride = pic.bytesPerLine();
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW line = out + ptrdiff_t(cinfo.output_scanline) * stride;
      if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
  });
  return ok && !warned;
}

}  // namespace

QSize StoredSize(const QByteArray& path) {
  std::vector<unsigned char> bytes;
  Header header;
  if (!ReadFile(path, bytes) || !Decode(bytes, header, nullptr)) return {};
  return QSize(header.width, header.height);
}

QImage Grey(const QByteArray& path, QRect region, QPoint* offset) {
  std::vector<unsigned char> bytes;
  Header header;
  if (region.isEmpty() || !ReadFile(path, bytes) || !Decode(bytes, header, nullptr) || !header.luminance) return {};
  region = region.intersected(QRect(0, 0, header.width, header.height));
  if (region.isEmpty()) return {};
  // Widening to whole blocks adds at most one block of 16 columns each side.
  const int room = region.width() + 32;
  QImage wide(room, region.height(), QImage::Format_Grayscale8);
  if (wide.isNull()) return {};
  Region r;
  r.x = JDIMENSION(region.x());
  r.width = JDIMENSION(region.width());
  r.y = JDIMENSION(region.y());
  r.rows = region.height();
  r.out = wide.bits();
  r.stride = int(wide.bytesPerLine());
  r.room = room;
  if (!Decode(bytes, header, &r)) return {};
  const int lead = region.x() - int(r.x);
  if (offset) *offset = QPoint(region.x(), region.y());
  return wide.copy(lead, 0, region.width(), r.rows);
}

QImage Whole(const QByteArray& path, const std::function<QSize(QSize)>& wanted, int& orientation) {
  orientation = 0;
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) return {};
  QImage pic;
  if (DecodeWhole(bytes, wanted, pic, orientation)) return pic;
  orientation = 0;
  return {};
}

}  // namespace JpegRegion

#include "imaging/jpegregion.h"

#include "imaging/exiforientation.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <climits>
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

// The bytes are left as read, not cleared first: a shot's file is read for
// every picture a load makes.
bool ReadFile(const QByteArray& path, File& file) {
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxFileBytes;
  if (ok) {
    const size_t size = size_t(st.st_size);
    file.bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, file.bytes.get() + got, size - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    file.size = got;
    ok = got > 0;
  }
  ::close(fd);
  return ok;
}

struct Header {
  int width = 0, height = 0;
  bool luminance = false;  // the file has a Y (or grey) channel to read
};

// Runs read on a decompressor whose header is read and within the decoding
// limits; false where it is not, where libjpeg gave up or read says so.
// warned tells whether libjpeg complained. Only trivially destructible
// values may live on read's frame and here: a longjmp from libjpeg may leave
// at any point.
template <class Read>
bool WithHeader(const File& file, bool exif, bool& warned, const Read& read) {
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
  jpeg_mem_src(&cinfo, file.bytes.get(), static_cast<unsigned long>(file.size));
  if (exif) jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
  bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
  const long long w = cinfo.image_width, h = cinfo.image_height;
  ok = ok && w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels && read(cinfo);
  warned = err.warned;
  jpeg_destroy_decompress(&cinfo);
  return ok;
}

// Rows top .. bottom - 1 of the columns from x (widened to whole blocks by
// the decoder, at most room columns) into row, one at a time, each handed
// to take with its row number and the first column read; next(y) is the
// first wanted row from y on (bottom or more: none), the rows between only
// unpacked.
struct Sweep {
  JDIMENSION x = 0, width = 0;
  int top = 0, bottom = 0;  // the rows wanted lie within
  unsigned char* row = nullptr;
  int room = 0;
  const std::function<int(int)>* next = nullptr;
  const std::function<void(int, int, const unsigned char*)>* take = nullptr;
  int rows = 0;  // rows read
};

// The header, and with a sweep the rows it wants.
bool Decode(const File& file, Header& header, Sweep* sweep) {
  bool warned = false;
  return WithHeader(file, false, warned, [&header, sweep](jpeg_decompress_struct& cinfo) {
    header.width = int(cinfo.image_width);
    header.height = int(cinfo.image_height);
    header.luminance = cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_GRAYSCALE;
    if (!sweep) return true;
    cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    jpeg_crop_scanline(&cinfo, &sweep->x, &sweep->width);
    bool ok = int(sweep->width) <= sweep->room;
    int y = sweep->top;
    if (ok && y > 0) jpeg_skip_scanlines(&cinfo, JDIMENSION(y));
    while (ok && y < sweep->bottom && cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW line = sweep->row;
      if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) break;
      (*sweep->take)(y, int(sweep->x), sweep->row);
      ++sweep->rows;
      const int next = (*sweep->next)(y + 1);
      if (next >= sweep->bottom) break;
      if (next > y + 1) jpeg_skip_scanlines(&cinfo, JDIMENSION(next - y - 1));
      y = next;
    }
    // The rows below the regions are never needed.
    jpeg_abort_decompress(&cinfo);
    return ok && sweep->rows > 0;
  });
}

// The whole picture into pic at the service's DCT scale for the size
// wanted; orientation as Whole gives it.
bool DecodeWhole(const File& file, const std::function<QSize(QSize)>& wanted, QImage& pic,
                 int& orientation) {
  orientation = 0;
  bool warned = false;
  const bool ok = WithHeader(file, true, warned, [&](jpeg_decompress_struct& cinfo) {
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

std::shared_ptr<const File> Open(const QByteArray& path) {
  auto file = std::make_shared<File>();
  Header header;
  if (!ReadFile(path, *file) || !Decode(*file, header, nullptr)) return {};
  file->path = path;
  file->stored = QSize(header.width, header.height);
  file->luminance = header.luminance;
  return file;
}

QSize StoredSize(const QByteArray& path) {
  const std::shared_ptr<const File> file = Open(path);
  return file ? file->stored : QSize();
}

std::vector<QImage> Greys(const File& file, const std::vector<QRect>& asked, std::vector<QPoint>* offsets) {
  std::vector<QImage> out(asked.size());
  if (offsets) offsets->assign(asked.size(), QPoint());
  if (!file.luminance) return out;
  std::vector<QRect> regions(asked.size());
  QRect all;
  for (size_t i = 0; i < asked.size(); ++i) {
    regions[i] = asked[i].intersected(QRect(QPoint(0, 0), file.stored));
    if (regions[i].isEmpty()) continue;
    out[i] = QImage(regions[i].size(), QImage::Format_Grayscale8);
    if (out[i].isNull()) return std::vector<QImage>(asked.size());
    all = all.united(regions[i]);
  }
  if (all.isEmpty()) return out;
  // Widening to whole blocks adds at most one block of 16 columns each side.
  const int room = all.width() + 32;
  std::vector<unsigned char> row(static_cast<size_t>(room));
  std::vector<int> rowsRead(asked.size(), 0);
  const std::function<int(int)> next = [&regions](int y) {
    int first = INT_MAX;
    for (const QRect& r : regions)
      if (!r.isEmpty() && r.bottom() >= y) first = std::min(first, std::max(y, r.top()));
    return first;
  };
  const std::function<void(int, int, const unsigned char*)> take = [&](int y, int x, const unsigned char* line) {
    for (size_t i = 0; i < regions.size(); ++i) {
      const QRect& r = regions[i];
      if (r.isEmpty() || y < r.top() || y > r.bottom()) continue;
      std::memcpy(out[i].scanLine(y - r.top()), line + (r.x() - x), size_t(r.width()));
      rowsRead[i] = y - r.top() + 1;
    }
  };
  Sweep sweep;
  sweep.x = JDIMENSION(all.x());
  sweep.width = JDIMENSION(all.width());
  sweep.top = all.top();
  sweep.bottom = all.bottom() + 1;
  sweep.row = row.data();
  sweep.room = room;
  sweep.next = &next;
  sweep.take = &take;
  Header header;
  if (!Decode(file, header, &sweep)) return std::vector<QImage>(asked.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    if (out[i].isNull()) continue;
    // A file cut short gives the rows it has.
    out[i] = rowsRead[i] > 0 ? out[i].copy(0, 0, regions[i].width(), rowsRead[i]) : QImage();
    if (offsets && !out[i].isNull()) (*offsets)[i] = regions[i].topLeft();
  }
  return out;
}

QImage Grey(const File& file, QRect region, QPoint* offset) {
  if (region.isEmpty()) return {};
  std::vector<QPoint> at;
  QImage grey = std::move(Greys(file, {region}, &at).front());
  if (offset && !grey.isNull()) *offset = at.front();
  return grey;
}

QImage Grey(const QByteArray& path, QRect region, QPoint* offset) {
  if (region.isEmpty()) return {};
  const std::shared_ptr<const File> file = Open(path);
  return file ? Grey(*file, region, offset) : QImage();
}

QImage Whole(const File& file, const std::function<QSize(QSize)>& wanted, int& orientation) {
  QImage pic;
  if (DecodeWhole(file, wanted, pic, orientation)) return pic;
  orientation = 0;
  return {};
}

QImage Whole(const QByteArray& path, const std::function<QSize(QSize)>& wanted, int& orientation) {
  orientation = 0;
  const std::shared_ptr<const File> file = Open(path);
  return file ? Whole(*file, wanted, orientation) : QImage();
}

}  // namespace JpegRegion

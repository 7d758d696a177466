#include "imaging/imageprocessing.h"

#include <zint.h>

QImage ImageProcessing::GenQRImage(const QString& code) {
  QImage pic;
  zint_symbol* symbol = ZBarcode_Create();
  if (!symbol) {
    mErrorMsg = QStringLiteral("UnknownError");
    return {};
  }
  symbol->scale = 4.0f;
  // One light module around the symbol: the card layouts place the picture
  // so that the symbol itself starts on the text column, and a reader needs
  // a light margin on a printed card. Zint draws its border width only as a
  // black frame (with its box options), so the margin is its whitespace.
  symbol->border_width = 1;
  symbol->whitespace_width = 1;
  symbol->whitespace_height = 1;
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = UNICODE_MODE;
  const QByteArray utf8 = code.toUtf8();
  const int err = ZBarcode_Encode_and_Buffer(
      symbol, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
  switch (err) {
    case 5: mErrorMsg = QStringLiteral("ErrorTooLong"); break;
    case 6: mErrorMsg = QStringLiteral("ErrorInvalidData"); break;
    case 7: mErrorMsg = QStringLiteral("ErrorInvalidCheck"); break;
    case 8: mErrorMsg = QStringLiteral("ErrorInvalidOption"); break;
    case 9: mErrorMsg = QStringLiteral("ErrorEncodingProblem"); break;
    case 10: mErrorMsg = QStringLiteral("ErrorFileAccess"); break;
    case 11: mErrorMsg = QStringLiteral("ErrorMemory"); break;
    default:
      // 0 and Zint's warnings (1 to 4) still give a usable symbol.
      mErrorMsg = err < ZINT_ERROR ? QString() : QStringLiteral("UnknownError");
      break;
  }
  if (mErrorMsg.isEmpty()) {
    if (symbol->bitmap && symbol->bitmap_width > 0 && symbol->bitmap_height > 0) {
      pic = QImage(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB32);
      if (!pic.isNull()) {
        const unsigned char* src = symbol->bitmap;
        for (int y = 0; y < pic.height(); ++y) {
          auto* line = reinterpret_cast<QRgb*>(pic.scanLine(y));
          for (int x = 0; x < pic.width(); ++x, src += 3) line[x] = qRgb(src[0], src[1], src[2]);
        }
      }
    }
    if (pic.isNull()) mErrorMsg = QStringLiteral("UnknownError");
  }
  ZBarcode_Delete(symbol);
  return mErrorMsg.isEmpty() ? pic : QImage();
}

#pragma once
// The QR readers' state an image service keeps between the reads of one
// picture: the decoders' settings, zbar's scanner, and the grey values and
// finder patterns of the last larger picture.

#include "imaging/imageprocessing.h"
#include "imaging/jpegregion.h"
#include "imaging/qrsymbols.h"

// Before ZXing's headers: zbar's C++ part has names that ZXing defines as macros.
#include <zbar.h>
#define ZX_USE_UTF8 1  // decoded text as UTF-8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QRectF>
#include <QtGlobal>

#include <memory>
#include <vector>

struct ImageProcessing::Reader {
  ZXing::DecodeHints hints;        // the first read: global-histogram binariser, one pass
  ZXing::DecodeHints harderHints;  // the further read: local-average binariser, every row
  ZXing::DecodeHints closeHints[2];  // around a located symbol: both binarisers, every row
  ZXing::DecodeHints moduleHints;    // modules read along a traced grid, drawn clean: the symbol alone
  zbar::zbar_image_scanner_t* zbar = nullptr;  // the second decoder, QR codes only
  // The grey values of the last larger picture read, and the finder
  // patterns in it, which the further reads look at again.
  qint64 greyKey = 0;
  std::vector<unsigned char> grey;
  bool findersFound = false;
  std::vector<QrSymbols::Finder> finders;
  std::vector<QrSymbols::Finder> stretched;  // too tall or wide for a card held towards the camera
  // The file behind the last larger picture as its reads have met it: the
  // file (asked once; null where it is no JPEG to read), and the parts
  // decoded at full size (where, in the larger picture's pixels; their grey
  // values as stored; their top left corner in the file's pixels). A later
  // read of the same picture that wants a part within one takes it instead
  // of decoding the file's rows down to it again, and no read opens the
  // file twice.
  struct FilePart {
    QRectF box;
    QImage grey;
    QPoint origin;
    bool aboutPair = false;
  };
  struct FileParts {
    bool asked = false;
    std::shared_ptr<const JpegRegion::File> file;
    std::vector<FilePart> parts;
  } file;
  ~Reader() {
    if (zbar) zbar::zbar_image_scanner_destroy(zbar);
  }
  Reader() {
    for (int i = 0; i < 2; ++i) {
      closeHints[i].setFormats(ZXing::BarcodeFormat::QRCode);
      closeHints[i].setTryRotate(false);
      closeHints[i].setTryDownscale(false);
      closeHints[i].setTryHarder(true);
      closeHints[i].setBinarizer(i == 0 ? ZXing::Binarizer::LocalAverage : ZXing::Binarizer::GlobalHistogram);
    }
    moduleHints.setFormats(ZXing::BarcodeFormat::QRCode);
    moduleHints.setIsPure(true);
    moduleHints.setTryHarder(false);
    moduleHints.setTryRotate(false);
    moduleHints.setTryDownscale(false);
    moduleHints.setBinarizer(ZXing::Binarizer::FixedThreshold);
    zbar = zbar::zbar_image_scanner_create();
    if (zbar) {
      zbar::zbar_image_scanner_set_config(zbar, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
      zbar::zbar_image_scanner_set_config(zbar, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
      // The symbol's bytes as they are: text is made of them here, not guessed.
      zbar::zbar_image_scanner_set_config(zbar, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    }
    for (ZXing::DecodeHints* h : {&hints, &harderHints}) {
      h->setFormats(ZXing::BarcodeFormat::QRCode);
      h->setTryRotate(false);
      h->setTryDownscale(false);
    }
    hints.setTryHarder(false);
    hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
    // Small, skewed cards in unevenly lit shots: the local threshold finds their
    // modules and the row-by-row search their finder patterns, also where the
    // picture lies turned. On generated hard shoots this one read found every
    // card that two single-pass reads (global, then local) left, at about half
    // their cost on pictures without a card, which are most of a shoot.
    harderHints.setTryHarder(true);
    harderHints.setBinarizer(ZXing::Binarizer::LocalAverage);
  }
};

/*
 * Runs the once-per-process setup before anything else an instance needs.
 */
#include "imaging/imageprocessing.h"

#include "imaging/qrreader.h"

ImageProcessing::ImageProcessing() {
  InitializeOnce();
  mReducedSize = 1024;
  mReader = std::make_unique<Reader>();
}

// Defaulted here because deleting mReader needs Reader's full type.
ImageProcessing::~ImageProcessing() = default;

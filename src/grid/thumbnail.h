#pragma once
// One image of the grid: what is drawn in its cell, which file it stands for,
// its QR code and what validation found out about that code.
// A plain record: whoever builds one fills it in and hands it to the grid
// model, which keeps the list and its order and is the only one to write it
// from then on; everyone else reads it const (ConstThumbnailPtr). Records are
// shared between the model and its undo stack, hence std::shared_ptr.

#include "sorting/sortplan.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Code states of a record (mQrKnown).
inline constexpr int32_t CodeUnchecked = 0;
inline constexpr int32_t CodeKnown = 1;
inline constexpr int32_t CodeUnknown = 2;

struct Thumbnail {
  static constexpr int32_t CodeUnchecked = ::CodeUnchecked;
  static constexpr int32_t CodeKnown = ::CodeKnown;
  static constexpr int32_t CodeUnknown = ::CodeUnknown;

  Thumbnail(int32_t width, int32_t height);

  // An independent copy, never selected, whose picture shares no pixels with this one.
  std::shared_ptr<Thumbnail> Clone() const;
  // Back to "not validated": code, customer and gallery fields emptied. Callers
  // that keep the code set it again afterwards.
  void ClearQrCodeData();
  // A card seen in the picture whose code is still missing.
  bool IsUnreadCard() const { return mCardUnread && mQrCode.isEmpty(); }
  // The record begins a run of cards: it carries a code or is an unread card.
  bool IsCard() const { return !mQrCode.isEmpty() || IsUnreadCard(); }

  int32_t Width = 0;   // of its cell; fixed at construction
  int32_t Height = 0;  // fixed at construction
  QString Caption;  // the file name as shown
  bool Selected = false;
  QImage mPic;  // null = no picture
  QByteArray mFname;  // the file's name in the input folder, as the file system's bytes
  QString mQrCode;  // empty = an ordinary photograph
  QString mCustNo;
  QString mGalNo;
  QString mCustLastName;
  int32_t mQrKnown = CodeUnchecked;
  QString mGalPassword;  // empty for a customer's group gallery
  // The image shows a QR card whose code no read could decode (mQrCode is
  // empty): it stands for a group of its own until its code is typed in.
  bool mCardUnread = false;
  // The file can't be decoded (damaged or cut short): no one can tell
  // whether it is a card, so it counts as a card not read (mCardUnread is
  // set too), under a headline of its own; mPic only stands in for it.
  bool mUnreadable = false;
  // The image follows, in the folder, an image that a sort not yet moved
  // back left in the hot folder, which may be its card: it begins a group
  // of its own, whose images stay in the input folder on a sort.
  bool mCardAway = false;
  // The image follows, in the folder, an image that an earlier sort of this
  // folder took into the hot folder: a card here was not photographed right
  // after the card before it in the grid, so it never joins that card's run.
  bool mAfterSorted = false;
  // An image that can't be decoded, as long as no code has been typed for it.
  bool IsUnreadableCard() const { return mUnreadable && IsUnreadCard(); }
  // The record begins a group of its own whatever stands before it.
  bool StartsOwnGroup() const {
    return IsUnreadCard() || (mCardAway && mQrCode.isEmpty()) || (mAfterSorted && !mQrCode.isEmpty());
  }
};

using ThumbnailPtr = std::shared_ptr<Thumbnail>;
using ConstThumbnailPtr = std::shared_ptr<const Thumbnail>;

// What a sort takes of the thumbnails, read from the list when it asks.
std::function<std::vector<SortRecord>()> SortRecordsFrom(const std::vector<ConstThumbnailPtr>* thumbs);
std::function<std::vector<SortRecord>()> SortRecordsFrom(const std::vector<ThumbnailPtr>* thumbs);

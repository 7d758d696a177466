#pragma once
// Where a folder load puts what it made: the grid's model, which the load
// knows only by this face.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// What a load saw in an image besides its code.
enum class LoadMark {
  None,
  CardUnread,  // a QR symbol that no read could decode
  Unreadable,  // the file itself can't be decoded (damaged or cut short): it may be a card
};

class LoadTarget {
public:
  virtual ~LoadTarget() = default;
  // The cell of a thumbnail; invalid while there is no grid to fill (so a
  // target that overrides nothing takes no image).
  virtual QSize LoadCellSize() const;
  // One loaded image, in the folder's order.
  virtual void AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                            LoadMark mark);
  // The records of a load that did not finish: no folder stands behind them.
  virtual void ForgetLoaded();
  // The load has ended with every image in.
  virtual void LoadEnded();
};

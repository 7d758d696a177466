#pragma once
// Where a folder load puts what it made: the grid's model, which the load
// knows only by this face.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class LoadTarget {
public:
  virtual ~LoadTarget() = default;
  // The cell of a thumbnail; invalid while there is no grid to fill (so a
  // target that overrides nothing takes no image).
  virtual QSize LoadCellSize() const;
  // One loaded image, in the folder's order.
  virtual void AppendLoaded(const QByteArray& fileName, const QImage& pic, const QString& code, QSize cell,
                            bool cardUnread);
  // The records of a load that did not finish: no folder stands behind them.
  virtual void ForgetLoaded();
  // The load has ended with every image in.
  virtual void LoadEnded();
};

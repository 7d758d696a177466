/*
 * Do-nothing defaults let a target override only what it needs.
 */
#include "imaging/loadtarget.h"

// A default QSize is -1 by -1, hence invalid.
QSize LoadTarget::LoadCellSize() const { return {}; }

void LoadTarget::AppendLoaded(const QByteArray&, const QImage&, const QString&, QSize, LoadMark) {}

void LoadTarget::ForgetLoaded() {}

void LoadTarget::LoadEnded() {}

#pragma once
// The validation's requests to the gallery server, each under the please-wait
// window: the customers and galleries of the grid's codes, and a new gallery
// for a customer. When they return, a failure has been shown to the
// photographer already.

#include "validation/ui/waitrpcwin.h"

#include <QString>
#include <QStringList>

class QrCodeHdl;
class QWidget;

// The records of the codes replace those the handler holds; after a failure
// it holds none. Given up by the photographer, the request leaves the
// records the handler held before.
[[nodiscard]] WaitOutcome FetchCodeRecords(QrCodeHdl& hdl, const QStringList& codes, QWidget* parent = nullptr);

// The new gallery's records join those the handler holds. Returns the code
// that names it (its own, or its customer's for a group gallery); empty when
// none was made.
QString CreateGallery(QrCodeHdl& hdl, const NewGallery& gallery, QWidget* parent = nullptr);

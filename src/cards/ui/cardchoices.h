#pragma once
// What a card or list PDF run asks the photographer, in the application's
// dialogs: the windows that start a run hand it these.

#include "cards/pdfdoc.h"

class QWidget;

// The save chooser of a PDF run ("Save PDF as"), belonging to parent (none:
// a window of its own).
PdfFileChooser PdfSaveChooser(QWidget* parent);

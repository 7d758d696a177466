#pragma once
// Answers for the card dialogs of "Print QR-codes", as a photographer fills
// them in: installed as the dialog seam's handler for the next dialog.

#include <QString>

// The dialog without server: the card kind chosen, count typed (the field
// keeps its "1" when count is empty), "generate" pressed.
void AnswerCardDialogWithoutServer(const QString& count, bool businessCards);
// The dialog with server: numbers typed into the customer-number field,
// "generate" pressed (which runs the request under the please-wait window).
void AnswerCardDialogWithServer(const QString& numbers);

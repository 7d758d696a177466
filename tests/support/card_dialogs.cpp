/*
 * Installs handlers that work a card dialog through its own widgets and hand back the result its
 * generate button left. A dialog of another class is reported as a test failure and rejected, so
 * the calling code still gets an answer.
 */
#include "support/card_dialogs.h"

#include "cards/ui/qrpdfwin.h"
#include "cards/ui/qrpdfwin_wo.h"
#include "controls/mrucombo.h"
#include "support/recording_seams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

void AnswerCardDialogWithoutServer(const QString& count, bool businessCards) {
  testUi().dialogHandler = [count, businessCards](QDialog* d) {
    auto* dlg = qobject_cast<QrPdfWin_WO*>(d);
    if (!dlg) {
      ADD_FAILURE() << "not the card dialog without server";
      return int(QDialog::Rejected);
    }
    (businessCards ? dlg->bcardRB() : dlg->dina4RB())->click();
    if (!count.isEmpty()) dlg->countTxt()->setText(count);
    dlg->genBtn()->click();
    return dlg->result();
  };
}

void AnswerCardDialogWithServer(const QString& numbers) {
  testUi().dialogHandler = [numbers](QDialog* d) {
    auto* dlg = qobject_cast<QrPdfWin*>(d);
    if (!dlg) {
      ADD_FAILURE() << "not the card dialog with server";
      return int(QDialog::Rejected);
    }
    QComboBox* combo = dlg->custNosCombo()->theCombo();
    combo->setCurrentIndex(-1);
    combo->setEditText(numbers);
    // Called directly, so the typed numbers are handed on before generate is pressed, whether or
    // not setEditText has already triggered it.
    dlg->custNosCombo()->theCombo_TextChanged();
    dlg->genBtn()->click();
    return dlg->result();
  };
}

#pragma once
// The customers-and-galleries window: creates customers and galleries on the
// gallery server and writes their password lists. Does all its work inside;
// the caller shows it modally and does nothing after it has closed.

#include <QDialog>

class CnGWin : public QDialog {
  Q_OBJECT
public:
  explicit CnGWin(QWidget* parent = nullptr);
};

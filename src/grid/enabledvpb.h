#pragma once

#include "base/enableobserver.h"

#include <QPushButton>
#include <QString>

// A push button that is visible only while its command is available, so a
// disabled one is never seen.
class EnabledVPB : public QPushButton, public EnableObserver {
  Q_OBJECT
public:
  explicit EnabledVPB(QWidget* parent = nullptr) : QPushButton(parent) {}
  void notify(const QString& name, bool enabled) override;
  QString getItemName() const override { return itemName; }
  void setItemName(const QString& name) override { itemName = name; }

private:
  QString itemName;
};

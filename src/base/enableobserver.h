#pragma once
// A control that follows one command entry's availability by its item name
// and acts only on its own name (the move-back button under the grid, which
// is visible only while moving back is offered there).

#include <QString>

class EnableObserver {
public:
  virtual ~EnableObserver() = default;
  virtual void notify(const QString& name, bool enabled) = 0;
  virtual QString getItemName() const = 0;
  virtual void setItemName(const QString& name) = 0;
};

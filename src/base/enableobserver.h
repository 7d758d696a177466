#pragma once
// Whatever follows a command's availability: the application keeps the state
// table and tells every observer; each acts only on its own name.

#include <QString>

class EnableObserver {
public:
  virtual ~EnableObserver() = default;
  virtual void notify(const QString& name, bool enabled) = 0;
  virtual QString getItemName() const = 0;
  virtual void setItemName(const QString& name) = 0;
};

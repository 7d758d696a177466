#pragma once
// The single application object: owns everything that lives for the whole run
// and keeps the command-state table.

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class App : public QObject {
  Q_OBJECT
public:
  App();
  ~App() override;

  // The single instance; null before it is created (and in tests that make none).
  static App* instance();

  // Records a command's availability and tells its observers.
  void NotifyEButton(const QString& itemName, bool state);
  // The recorded state of a command name (compared without regard to case); false when unknown.
  bool IsItemEnabled(const QString& itemName) const;

  // A gallery server is configured.
  bool mWithGalvora = false;

private:
  QHash<QString, bool> mItemStates;  // keys lower case
};

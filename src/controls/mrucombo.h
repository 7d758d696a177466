#pragma once
// A combo box that offers the values entered last, newest first, and accepts
// any typed text; the label beside it tells when the chosen value was entered
// (empty while the text is typed rather than chosen). The label is as wide as
// the longest time of the list needs, the combo box takes the rest.
// The values live in the recent-values file "Tessmark mrunos.txt" of the
// preferences folder, shared by every such panel: one "value|seconds" line per
// entry, oldest first, at most ten, seconds counted from 1 January 1904 in
// local time.

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;

class MruCombo : public QWidget {
  Q_OBJECT
public:
  explicit MruCombo(QWidget* parent = nullptr);

  QComboBox* theCombo() const { return mCombo; }
  QLabel* theLabel() const { return mLabel; }

  void theCombo_Change(int row);
  void theCombo_TextChanged();
  void Event_Open();

  // Records value as the newest entry now and writes the file; true when written.
  virtual bool AddEntry(const QString& value);
  // The chosen row's text, trimmed (fromList true), or the typed text as it is
  // (fromList false).
  virtual QString GetSelected(bool& fromList) const;
  // Loads the file and refills the list; false when the file could not be read.
  virtual bool ReadAndSetEntries();
  virtual QString GetText() const;
  // Chooses the newest row equal to value (trimmed, any letter case), else sets the text.
  virtual void SetText(const QString& value);

  // Oldest first; each "value|seconds".
  const QStringList& Entries() const { return mEntries; }

  static QString FileName() { return QStringLiteral("Tessmark mrunos.txt"); }
  // Whole seconds from 1 January 1904, 00:00 to the local moment t.
  static int64_t SecondsSince1904(const QDateTime& t);
  static QDateTime From1904(int64_t seconds);

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  // The time of an entry as the label shows it; empty when it has none.
  static QString TimeText(const QString& entry);
  // Label and combo box within the panel's width.
  void LayoutChildren();
  void AddFormattedRow(const QString& entry);
  void FillEntries();
  bool WriteYoungestKept();
  void HdlChange(int row);
  static QString ValueOf(const QString& entry);

  QStringList mEntries;

  QComboBox* mCombo = nullptr;
  QLabel* mLabel = nullptr;
  int mChosenRow = -1;  // -1 while the text was typed rather than chosen
  int mLabelWidth = kMinLabelWidth;
  static constexpr int kMinLabelWidth = 100;
  static constexpr int kGap = 12;
  bool mOpened = false;
};

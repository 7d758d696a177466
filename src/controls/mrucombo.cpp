/*
 * Keeps a short list of recent values in mEntries, oldest first, and shows it newest first in an
 * editable combo box with the entry time beside it. The first show reads the file; AddEntry
 * appends a value, writes the youngest ten back and refills the list. FillEntries rebuilds the
 * rows from mEntries, so row r stands for entry size - 1 - r and the two must stay in step.
 * mChosenRow tells a chosen row from typed text and decides what GetSelected returns.
 */
#include "controls/mrucombo.h"

#include "base/globals.h"
#include "base/iohelper.h"
#include "base/numbers.h"
#include "base/seams.h"
#include "base/sysprefshdl.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {
const QDateTime& Epoch1904() {
  static const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
  return epoch;
}
}  // namespace

int64_t MruCombo::SecondsSince1904(const QDateTime& t) {
  // Both ends in local time: the wall-clock reading counts, not the time zone.
  const QDateTime local = t.toLocalTime();
  // A wall clock at 00:01 on 1 January 1904 gives 60 in any time zone. Tagging the local reading
  // as UTC keeps daylight-saving shifts out of the count.
  return Epoch1904().secsTo(QDateTime(local.date(), local.time(), Qt::UTC));
}

QDateTime MruCombo::From1904(int64_t seconds) {
  const QDateTime u = Epoch1904().addSecs(seconds);
  return QDateTime(u.date(), u.time(), Qt::LocalTime);
}

MruCombo::MruCombo(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(300, 24);
  mCombo = new QComboBox(this);
  mCombo->setObjectName(QStringLiteral("theCombo"));
  mCombo->setEditable(true);
  // The default completer would fill in typed text from the list.
  mCombo->setCompleter(nullptr);
  // Enter must not add typed text as a row, since the rows have to match mEntries.
  mCombo->setInsertPolicy(QComboBox::NoInsert);
  mCombo->setGeometry(0, 0, 188, 20);
  QFont f = mCombo->font();
  f.setPixelSize(13);
  mCombo->setFont(f);

  mLabel = new QLabel(this);
  mLabel->setObjectName(QStringLiteral("theLabel"));
  mLabel->setGeometry(200, 2, kMinLabelWidth, 18);
  QFont lf = mLabel->font();
  lf.setPixelSize(10);
  mLabel->setFont(lf);
  QPalette pal = mLabel->palette();
  pal.setColor(QPalette::WindowText, QColor(126, 126, 126));
  mLabel->setPalette(pal);
  mLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  mLabel->setTextInteractionFlags(Qt::NoTextInteraction);

  connect(mCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &MruCombo::theCombo_Change);
  // currentIndexChanged stays silent when the user picks the row that is already current, for
  // instance after typing over it; activated catches that case.
  connect(mCombo, qOverload<int>(&QComboBox::activated), this, &MruCombo::theCombo_Change);
  // textEdited comes only from the user's typing, not from setEditText, so filling the list does
  // not count as typing.
  connect(mCombo->lineEdit(), &QLineEdit::textEdited, this, &MruCombo::theCombo_TextChanged);
}

void MruCombo::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutChildren();
}

void MruCombo::LayoutChildren() {
  // The combo box grows with the panel; the label keeps to its right edge.
  const int label = std::min(mLabelWidth, width());
  // At width 300 with a label of 100 the combo box gets 300 - 100 - 12 = 188; a very narrow panel
  // leaves it 0 rather than a negative width.
  mCombo->setGeometry(0, 0, std::max(0, width() - label - kGap), 20);
  mLabel->setGeometry(width() - label, 2, label, 18);
}

void MruCombo::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!mOpened) {
    mOpened = true;
    Event_Open();
  }
}

void MruCombo::Event_Open() {
  if (mEntries.isEmpty()) ReadAndSetEntries();
}

QString MruCombo::ValueOf(const QString& entry) { return entry.section(QLatin1Char('|'), 0, 0); }

bool MruCombo::ReadAndSetEntries() {
  mEntries.clear();
  const IoResult<QString> text = ioHelper().ReadTextFile(SysPrefsHdl::PreferencesFolder(), FileName());
  if (!text) {
    ErrMsgBox(text.error().message);
    mChosenRow = -1;
    mCombo->clear();
    mLabel->clear();
    return false;
  }
  static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
  for (const QString& line : text->split(lineEnd)) {
    const QString l = line.trimmed();
    if (!l.isEmpty()) mEntries << l;
  }
  FillEntries();
  return true;
}

void MruCombo::AddFormattedRow(const QString& entry) { mCombo->addItem(ValueOf(entry)); }

void MruCombo::FillEntries() {
  // Clearing and adding rows changes the current index, and the signal would reach HdlChange with
  // a half-filled list. With signals blocked, HdlChange(0) has to be called by hand below.
  const QSignalBlocker block(mCombo);
  mCombo->clear();
  for (qsizetype i = mEntries.size() - 1; i >= 0; --i) AddFormattedRow(mEntries[i]);
  // Room for the longest time of the list, so that no row's time is cut.
  const QFontMetrics fm(mLabel->font());
  int widest = kMinLabelWidth;
  for (const QString& e : std::as_const(mEntries))
    widest = std::max(widest, fm.horizontalAdvance(TimeText(e)) + 2 * mLabel->margin() + 2);
  mLabelWidth = widest;
  LayoutChildren();
  mChosenRow = -1;
  mCombo->setCurrentIndex(-1);
  mCombo->setEditText(QString());
  mLabel->clear();
  if (mCombo->count() > 0) {
    mCombo->setCurrentIndex(0);
    HdlChange(0);
  }
}

bool MruCombo::AddEntry(const QString& value) {
  mEntries << value + QLatin1Char('|') + QString::number(SecondsSince1904(Seams::clock().now()));
  return WriteYoungestKept();
}

bool MruCombo::WriteYoungestKept() {
  // With 11 entries mid(1) drops the oldest; with 10 or fewer it starts at 0 and keeps them all.
  const QStringList kept = mEntries.mid(std::max<qsizetype>(0, mEntries.size() - 10));
  QString text;
  for (const QString& e : kept) text += e + QLatin1Char('\n');
  const IoResult<void> written = ioHelper().WriteTextFile(SysPrefsHdl::PreferencesFolder(), FileName(), text);
  if (!written) {
    ErrMsgBox(written.error().message);
    return false;
  }
  mEntries = kept;
  FillEntries();
  return true;
}

void MruCombo::theCombo_Change(int row) { HdlChange(row); }

void MruCombo::theCombo_TextChanged() {
  mChosenRow = -1;
  mLabel->clear();
}

QString MruCombo::TimeText(const QString& entry) {
  // A line that this panel did not write may lack a time or hold another text.
  const auto secs = WholeTextInteger(entry.section(QLatin1Char('|'), 1, 1));
  if (!entry.contains(QLatin1Char('|')) || !secs) return {};
  const QDateTime t = From1904(*secs);
  const QLocale loc;
  return loc.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') + loc.toString(t.time(), QLocale::LongFormat);
}

void MruCombo::HdlChange(int row) {
  mChosenRow = row;
  if (row < 0 || row >= mEntries.size()) {
    mLabel->clear();
    return;
  }
  // With three entries row 0 shows the time of mEntries[2], the newest.
  mLabel->setText(TimeText(mEntries[mEntries.size() - 1 - row]));
}

QString MruCombo::GetText() const { return mCombo->currentText(); }

QString MruCombo::GetSelected(bool& fromList) const {
  if (mChosenRow >= 0 && mChosenRow < mCombo->count()) {
    fromList = true;
    return mCombo->itemText(mChosenRow).trimmed();
  }
  fromList = false;
  return GetText();
}

void MruCombo::SetText(const QString& value) {
  const QString v = value.trimmed();
  if (!v.isEmpty()) {
    for (qsizetype i = mEntries.size() - 1; i >= 0; --i) {
      if (ValueOf(mEntries[i]).trimmed().compare(v, Qt::CaseInsensitive) == 0) {
        // FillEntries selects row 0, so the found row is set after it. Among five entries a match
        // at i = 3 gives row 1.
        FillEntries();
        const int row = int(mEntries.size() - 1 - i);
        mCombo->setCurrentIndex(row);
        // When row is 0 the index does not change and no signal comes, so the label and mChosenRow
        // are set directly.
        HdlChange(row);
        return;
      }
    }
  }
  // For a value not in the list FillEntries would leave the newest row chosen; the lines below
  // undo that and leave v as typed text.
  FillEntries();
  const QSignalBlocker block(mCombo);
  mCombo->setCurrentIndex(-1);
  mCombo->setEditText(v);
  mChosenRow = -1;
  mLabel->clear();
}

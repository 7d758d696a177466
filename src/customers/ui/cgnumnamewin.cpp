/*
 * Shows the created customers in a table and carries edits of their names to the CGGenManager. The
 * delegate commits an edited text to the table; itemChanged then leads through Event_CellAction
 * and HandleCellAction to UpdateCustRects, with the row as index. mFilling shuts that path while
 * the table writes its own cells, and mLastEditRow and mLastEditCol remember the cell opened for
 * editing. The dialog's save button hands on that cell once more, starts the request through
 * CnGWinManager and stays locked by mSaving until FinishNClose is called.
 */
#include "customers/ui/cgnumnamewin.h"

#include "customers/ui/cngwinmanager.h"
#include "customers/cggenstrings.h"
#include "controls/spinwheel.h"
#include "base/appservices.h"
#include "controls/autohidelabel.h"
#include "base/generalwords.h"
#include "base/globals.h"
#include "controls/labels.h"
#include "base/numbers.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

constexpr int kRowHeight = 24;
constexpr int kNameColumn = 2;

// 1 for Tab, -1 for Shift+Tab, 0 for any other key.
int TabStep(const QKeyEvent* key) {
  // Ctrl, Alt or Meta make it a different key, left to the default handling; the keypad flag does
  // not count.
  if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return 0;
  // Qt normally reports Shift+Tab as Key_Backtab; the last line also covers a Key_Tab that arrives
  // with the Shift flag.
  if (key->key() == Qt::Key_Backtab) return -1;
  if (key->key() != Qt::Key_Tab) return 0;
  return (key->modifiers() & Qt::ShiftModifier) ? -1 : 1;
}

// Paints the rows in alternating colours (all grey while the list is
// disabled), the number and password grey, the group name black in a frame.
// In an editor Tab and Shift+Tab end the edit and go on to the next or the
// previous name, Return and Enter only end it.
class NameListDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && e->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(e);
      if (const int step = TabStep(key)) {
        // The commit comes before the close because closing gives up the editor and with it the
        // typed text. Committing changes the item, and that is what reports the new name.
        emit commitData(editor);
        // The hint ends up in CustNameLister::closeEditor, which picks the next name itself.
        emit closeEditor(editor, step > 0 ? EditNextItem : EditPreviousItem);
        return true;
      }
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          !(key->modifiers() & ~Qt::KeypadModifier)) {
        // Taken here: the dialog's default button would save and close.
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(watched, e);
  }

  void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool enabled = view && view->isEnabled();
    QColor back = QColor(221, 221, 221);
    if (enabled) back = index.row() % 2 == 0 ? QColor(243, 246, 250) : QColor(255, 255, 255);
    g->fillRect(option.rect, back);
    // The option is const, so a copy is filled with the text and font of this cell.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QColor ink = index.column() < 2 ? QColor(102, 102, 102) : QColor(0, 0, 0);
    g->save();
    g->setPen(ink);
    g->setFont(opt.font);
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width());
    g->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    if (index.column() == kNameColumn) {
      g->setPen(QPen(QColor(0, 0, 0), 1));
      // A one-pixel pen draws the right and bottom lines just outside the given rectangle. Without
      // the -1 a 24-pixel row would put its bottom line into the row below, which then paints over
      // it.
      g->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    g->restore();
  }
};

}  // namespace

// ---- list ------------------------------------------------------------------

CustNameLister::CustNameLister(QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new NameListDelegate(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  // No key or click opens an editor by itself; the editItem call in Event_CellClick is the one way
  // in, so the remembered cell matches the opened one.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->hide();
  // A row number doubles as the index given to UpdateCustRects, so the rows must keep the order in
  // which they were added.
  setSortingEnabled(false);
  QFont f = font();
  f.setPixelSize(13);
  setFont(f);
  // Reacts to committed edits only; cells written while the list is being filled also raise
  // itemChanged and are skipped through mFilling.
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!mFilling && item) Event_CellAction(item->row(), item->column());
  });
  Event_Open();
}

void CustNameLister::Event_Open() {
  mLastEditRow = -1;
  mLastEditCol = -1;
}

void CustNameLister::SetUpColumns(const QStringList& headings, const QString& widths) {
  mFilling = true;
  // An editor still open belongs to the old rows.
  if (QWidget* ed = indexWidget(currentIndex())) closeEditor(ed, QAbstractItemDelegate::NoHint);
  // clear() drops the items and headings but keeps the row and column counts, so the rows are
  // removed separately and the headings are set again below.
  clear();
  setRowCount(0);
  setColumnCount(4);
  QStringList labels = headings;
  while (labels.size() < 4) labels << QString();
  // Padded to four, because Qt would show the section number over a column without a heading.
  setHorizontalHeaderLabels(labels);
  horizontalHeader()->show();
  // Kept for resizeEvent, which works the shares out again for the new width.
  mWidths = widths;
  ApplyWidths();
  // A remembered cell would name a row of the earlier list.
  mLastEditRow = -1;
  mLastEditCol = -1;
  mFilling = false;
}

// Turns the shares into pixels, cutting off fractions. With "15%,35%,50%" and a viewport 555 wide,
// the first two columns get 83 and 194, and the third gets 555 - 277 = 278 instead of the 277 its
// share would give. The fourth column has no share and gets 0. A share without a percent sign
// counts as pixels, and one that is no number counts as 0.
void CustNameLister::ApplyWidths() {
  const QStringList shares = mWidths.split(QLatin1Char(','), Qt::SkipEmptyParts);
  const int total = viewport()->width();
  int used = 0;
  for (int c = 0; c < columnCount(); ++c) {
    int w = 0;
    if (c < shares.size()) {
      QString s = shares[c].trimmed();
      if (s.endsWith(QLatin1Char('%'))) {
        s.chop(1);
        w = int(total * (WholeTextNumber(s) ? Val(s) : 0.0) / 100.0);
      } else {
        w = WholeTextInt32(s).value_or(0);
      }
    }
    // The last share takes what the rounding left.
    if (c == shares.size() - 1) w = std::max(0, total - used);
    setColumnWidth(c, w);
    used += w;
  }
}

void CustNameLister::resizeEvent(QResizeEvent* e) {
  QTableWidget::resizeEvent(e);
  // A vertical scroll bar that appears as rows are added narrows the viewport and leads here too,
  // so the columns keep fitting without a horizontal bar.
  ApplyWidths();
}

void CustNameLister::changeEvent(QEvent* e) {
  QTableWidget::changeEvent(e);
  // The rows turn grey while the list is disabled.
  if (e->type() == QEvent::EnabledChange) viewport()->update();
}

void CustNameLister::AddCustomerRow(const QString& number, const QString& password,
                                    const QString& groupName) {
  // Setting the items below raises itemChanged, which must not pass for an edit by the user.
  mFilling = true;
  const int row = rowCount();
  insertRow(row);
  const QStringList cells{number, password, groupName, QString()};
  for (int c = 0; c < 4; ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Without this flag editItem opens no editor, so number and password stay read-only.
    if (c >= kNameColumn) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The table takes ownership of the item.
    setItem(row, c, item);
  }
  setRowHeight(row, kRowHeight);
  mFilling = false;
}

void CustNameLister::mousePressEvent(QMouseEvent* e) {
  const QModelIndex idx = indexAt(e->position().toPoint());
  // A click on the empty area below the rows has no cell and gets the standard handling.
  if (!idx.isValid()) {
    QTableWidget::mousePressEvent(e);
    return;
  }
  // The click is taken here: the list neither selects the row nor edits on its own.
  Event_CellClick(idx.row(), idx.column());
  e->accept();
}

void CustNameLister::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
    QTableWidget::closeEditor(editor, hint);
    return;
  }
  // Read before the editor closes, while the current index still names the edited row; the
  // remembered row stands in when there is no current index.
  const int row = currentIndex().isValid() ? currentIndex().row() : mLastEditRow;
  // Closed without a hint, since the base class would otherwise move on to a neighbouring cell by
  // its own rules, before EditNameAfter makes its move.
  QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
  EditNameAfter(row, hint == QAbstractItemDelegate::EditNextItem ? 1 : -1);
}

// Wraps at both ends. With five rows, row 4 and step 1 give 5 % 5 = 0. Row 0 and step -1 give -1 %
// 5 = -1 in C++, so 5 is added and the remainder taken again, which gives 4. A list with a single
// row comes back to the same name.
void CustNameLister::EditNameAfter(int row, int step) {
  const int rows = rowCount();
  if (rows <= 0) return;
  // Round the list, as the focus must never leave it for nowhere.
  const int next = row < 0 ? (step > 0 ? 0 : rows - 1) : ((row + step) % rows + rows) % rows;
  Event_CellClick(next, kNameColumn);
  scrollToItem(item(next, kNameColumn));
}

void CustNameLister::keyPressEvent(QKeyEvent* e) {
  // Tab with no editor open starts at the name after the current row.
  if (const int step = TabStep(e); step != 0 && rowCount() > 0) {
    EditNameAfter(currentIndex().isValid() ? currentIndex().row() : -1, step);
    e->accept();
    return;
  }
  // Also reached by Tab in an empty list, where there is no name to go to.
  QTableWidget::keyPressEvent(e);
}

void CustNameLister::Event_CellClick(int32_t row, int32_t column) {
  // A click anywhere ends an edit under way, keeping what was typed.
  if (QWidget* ed = indexWidget(currentIndex())) {
    // Must precede the close: the commit changes the item, and itemChanged passes the name to the
    // manager while the old row is still the current one.
    commitData(ed);
    // NoHint takes the plain branch of closeEditor; a next or previous hint would call
    // EditNameAfter and come back into this method.
    closeEditor(ed, QAbstractItemDelegate::NoHint);
  }
  clearSelection();
  // Cleared before the column is checked, so after a click on a number or password the save button
  // finds no remembered cell.
  mLastEditRow = -1;
  mLastEditCol = -1;
  if (column != 2 && column != 3) return;
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  mLastEditRow = row;
  mLastEditCol = column;
  // NoUpdate moves the current cell without selecting it. The current index has to follow the
  // edited cell, because the open editor is looked up through it.
  setCurrentItem(cell, QItemSelectionModel::NoUpdate);
  editItem(cell);
  auto* editor = qobject_cast<QLineEdit*>(indexWidget(indexFromItem(cell)));
  if (!editor) return;
  // The number the prefix got is what one usually changes: it is selected.
  const QString text = editor->text();
  const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
  // With "Group 12" the last blank is at 5, so the selection starts at 6 and takes 8 - 5 - 1 = 2
  // characters, the "12". A name without a blank keeps the selection the editor opened with.
  if (blank >= 0) editor->setSelection(int(blank + 1), int(text.size() - blank - 1));
}

void CustNameLister::Event_CellAction(int32_t row, int32_t column) { HandleCellAction(row, column); }

void CustNameLister::HandleCellAction(int32_t row, int32_t column) {
  // Column 3 can be edited too, but its text is not passed on. Without a manager the edit stays in
  // the table.
  if (column != kNameColumn || !mMng) return;
  if (row < 0 || row >= rowCount()) return;
  QTableWidgetItem* cell = item(row, column);
  if (!cell) return;
  QString text = cell->text();
  if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(indexFromItem(cell)))) text = editor->text();
  // The row serves as the index of the customer, which holds because FillCGNameList adds the rows
  // in the order of CustRecs.
  mMng->UpdateCustRects(row, text);
}

// ---- dialog ----------------------------------------------------------------

cgNumNameWin::cgNumNameWin(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString());
  setFixedSize(600, 254);
  // Asks for a title bar without a close button; the dialog is left through the save button or
  // Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  mLabel1 = new QLabel(CaptionText(CGGenStrings::HEADLINE()), this);
  mLabel1->setTextFormat(Qt::PlainText);
  mLabel1->setGeometry(20, 8, 544, 26);
  mLabel1->setAlignment(Qt::AlignCenter);
  QFont hf = mLabel1->font();
  hf.setBold(true);
  hf.setPixelSize(20);
  mLabel1->setFont(hf);

  mCgNameListBox = new CustNameLister(this);
  mCgNameListBox->setGeometry(20, 68, 560, 134);

  mCgCreateStoreBtn = new QPushButton(GeneralWords::SAVENCLOSE(), this);
  mCgCreateStoreBtn->setGeometry(420, 213, 160, 20);
  // Return and Enter outside an editor therefore save and close.
  mCgCreateStoreBtn->setDefault(true);

  mCgUpdateSpinWheel = new SpinWheel(this);
  mCgUpdateSpinWheel->setGeometry(392, 215, 16, 16);
  mCgUpdateSpinWheel->hide();

  mCgAHLabel = new AutoHideLabel(this);
  mCgAHLabel->setTextFormat(Qt::PlainText);
  mCgAHLabel->setGeometry(20, 214, 360, 20);
  mCgAHLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  mCgAHLabel->setAttribute(Qt::WA_TranslucentBackground);
  mCgAHLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont lf = mCgAHLabel->font();
  lf.setPixelSize(12);
  mCgAHLabel->setFont(lf);
  mCgAHLabel->hide();

  mLabel2 = new QLabel(CGGenStrings::HEAD_NAME_EDITABLE(), this);
  mLabel2->setTextFormat(Qt::PlainText);
  mLabel2->setGeometry(20, 40, 544, 16);
  mLabel2->setAlignment(Qt::AlignCenter);
  QFont sf = mLabel2->font();
  sf.setPixelSize(12);
  mLabel2->setFont(sf);

  connect(mCgCreateStoreBtn, &QPushButton::clicked, this, &cgNumNameWin::cgCreateStoreBtn_Action);
}

void cgNumNameWin::SetManager(CnGWinManager* mng) {
  mMng = mng;
  // The list talks to the engine directly, as UpdateCustRects belongs to it; a null manager leaves
  // the list without a receiver.
  mCgNameListBox->SetManager(mng ? &mng->Engine() : nullptr);
}

void cgNumNameWin::EnableGUI(bool enabled) {
  mCgNameListBox->setEnabled(enabled);
  mCgCreateStoreBtn->setEnabled(enabled);
}

void cgNumNameWin::cgCreateStoreBtn_Action() {
  // A second click during a running request is dropped.
  if (mSaving || !mMng) return;
  CustNameLister* list = mCgNameListBox;
  // A name still open in its editor may not have reached the table yet. It has to be handed on
  // before UNNothingToDo is asked, or that last edit would not be counted.
  if (list->LastEditRow() >= 0) list->HandleCellAction(list->LastEditRow(), list->LastEditCol());
  mCgUpdateSpinWheel->show();
  // With nothing to send, the dialog ends as after a successful answer, but without a request.
  if (mMng->Engine().UNNothingToDo()) {
    FinishNClose(true);
    return;
  }
  // Set before the request starts, so that a FinishNClose arriving within the call can clear it
  // again and is not undone afterwards.
  mSaving = true;
  EnableGUI(false);
  mMng->UNConnectRequest(this);
}

void cgNumNameWin::FinishNClose(bool ok) {
  // Must be cleared before close() below: closeEvent and done both refuse while it is set, and the
  // dialog would stay open.
  mSaving = false;
  mCgUpdateSpinWheel->hide();
  EnableGUI(true);
  if (ok) {
    mCgAHLabel->SetPeriod(900);
    mCgAHLabel->Show(392, 214, QStringLiteral("OK"), 24, QColor(0, 204, 0));
  } else {
    ErrMsgBox(CGGenStrings::ERR_CANT_RENAME());
  }
  // Reached after success and failure alike; the error box has been answered by then.
  close();
}

bool cgNumNameWin::Event_CancelClose(bool appQuitting) {
  if (appQuitting) return false;
  hide();
  return true;
}

void cgNumNameWin::closeEvent(QCloseEvent* e) {
  // Read once, so that both decisions below rest on the same answer. While quitting, the running
  // request no longer holds the dialog back here.
  const bool quitting = TheApp::Quitting();
  // While the names are being sent the dialog waits for the answer.
  if (mSaving && !quitting) {
    e->ignore();
    return;
  }
  if (Event_CancelClose(quitting)) {
    // Hidden, not gone: the modal showing of the dialog ends here.
    e->ignore();
    if (isModal() || testAttribute(Qt::WA_ShowModal)) QDialog::done(QDialog::Accepted);
    return;
  }
  QDialog::closeEvent(e);
}

// QDialog::reject ends in done as well, so this one check covers Escape without a separate
// override.
void cgNumNameWin::done(int r) {
  // Escape asks to close like any other close request.
  if (mSaving) return;
  QDialog::done(r);
}

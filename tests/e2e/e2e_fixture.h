#pragma once
// The whole application as a photographer runs it: started with a fresh
// preferences folder, commands given through the main window's dispatcher,
// folders chosen and dialogs answered through the recording seams, shoots
// made of generated JPEGs in temporary folders.

#include "grid/thumbnail.h"
#include "grid/thumbnailhdl.h"
#include "grid/thumbscanvas.h"
#include "grid/thumbspane.h"
#include "grid/zoomwindow.h"
#include "imaging/thumbcreatoriterator.h"
#include "imaging/thumbnailcreator.h"
#include "shell/app.h"
#include "base/globals.h"
#include "shell/mainmenubar.h"
#include "base/sysprefshdl.h"
#include "shell/w1toolbar.h"
#include "shell/window1.h"
#include "support/fakegalleryserver.h"
#include "support/imaging_fixtures.h"
#include "support/grid_fixtures.h"
#include "support/recording_seams.h"
#include "validation/ui/editinsertwindow.h"

// The started application of the shell's own tests, with its preferences helpers.
#include "support/shell_app_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace E2e {

namespace F = ImagingFixtures;

// Long enough for a loaded CI machine; the tests never measure time.
inline constexpr int kPatienceMs = 60000;

// One picture of a shoot: a photo, a QR card (code) or a quadrant picture
// stored under an EXIF orientation (exif).
struct Shot {
  QString name;
  QString code;
  int exif = 0;
};

// The file names of a folder, sorted; hidden entries included.
inline QStringList Listing(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                QDir::Name);
}

class AppTest : public ShellAppTest {
protected:
  void SetUp() override {
    ShellAppTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
  }

  // Starts the application; a non-null prefs is written as the preferences file first.
  void Start(const QByteArray& prefs = QByteArray()) {
    ShellAppTest::Start(prefs);
    window()->resize(900, 700);
  }

  // Starts the application with the account of server in its preferences.
  void StartWith(const FakeGalleryServer& server) {
    DictPtr account = Dict::create();
    server.fillPrefs(account);
    QList<QPair<QString, QString>> entries;
    for (const QString& k : account->keys()) entries.append({k, account->str(k)});
    Start(PrefsXml(entries));
    ASSERT_TRUE(app->ServerConfigured());
  }

  // A new folder below the test's temporary folder holding the shots as JPEGs
  // of the size given (before orientation).
  QString MakeShoot(const QString& folderName, const std::vector<Shot>& shots, QSize size = {1200, 900}) {
    const QString dir = QDir(tmp.path()).filePath(folderName);
    EXPECT_TRUE(QDir().mkpath(dir));
    unsigned seed = 1;
    for (const Shot& s : shots) {
      const QImage pic = s.exif ? F::CornerPicture(size.width(), size.height())
                                 : F::Photo(size.width(), size.height(), s.code, seed++);
      EXPECT_FALSE(F::WriteFile(dir, s.name, F::Jpeg(pic, s.exif)).isEmpty()) << s.name.toStdString();
    }
    return QDir(dir).absolutePath();
  }

  // The Open command with the folder chooser answering folder; returns once
  // the load has ended (Open is offered again and the job is idle).
  void Open(const QString& folder) {
    testUi().folderAnswers.push_back(folder);
    window()->ActionHdl(Command::Open);
    WaitForLoadEnd();
  }
  void WaitForLoadEnd() {
    ThumbnailCreator* creator = model()->Creator().get();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return app->IsItemEnabled(QStringLiteral("OpenItem")) &&
                 !creator->Loading();
        },
        kPatienceMs));
    QCoreApplication::processEvents();
  }
  // Waits until the enlarged view holds the image of file name.
  void WaitForZoom(const QString& name) {
    ZoomWindow* zw = app->EnlargedView();
    ASSERT_NE(zw, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::decodeName(zw->ShownFile()) == name && !zw->Loading() && !zw->HasPendingRequest() && zw->HasImage(); },
        kPatienceMs))
        << "shown: " << zw->ShownFile().toStdString() << " wanted: " << name.toStdString();
  }

  // The edit or insert dialog answers with code (or is cancelled); shownCode
  // gets the code the dialog offered.
  void AnswerDialogWith(const QString& code, bool cancel = false) {
    testUi().dialogHandler = [code, cancel, this](QDialog* d) {
      auto* dlg = qobject_cast<EditInsertWindow*>(d);
      if (!dlg) {
        ADD_FAILURE() << "unexpected dialog";
        return int(QDialog::Rejected);
      }
      shownCode = dlg->codeTxt()->text();
      if (cancel) {
        dlg->cancelBtn_Action();
        return int(QDialog::Rejected);
      }
      dlg->codeTxt()->setText(code);
      dlg->saveBtn_Action();
      return int(QDialog::Accepted);
    };
  }

  // The file names of the grid in display order.
  QStringList Names() const {
    QStringList out;
    for (const auto& t : model()->Records().Thumbs()) out << QFile::decodeName(t->mFname);
    return out;
  }
  QStringList Codes() const {
    QStringList out;
    for (const auto& t : model()->Records().Thumbs()) out << t->mQrCode;
    return out;
  }
  int IndexOf(const QString& name) const { return int(Names().indexOf(name)); }
  QString SelectedName() const {
    auto t = model()->Records().Thumb(model()->Records().SelectedIndex());
    return t ? QFile::decodeName(t->mFname) : QString();
  }

  // A click of the left button in the middle of the record's cell.
  void ClickOn(int index) {
    auto t = model()->Records().Thumb(index);
    ASSERT_NE(t, nullptr);
    ThumbsCanvas* canvas = pane()->Canvas();
    const QPoint p = CellMiddle(t);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, p);
  }

  // The enabled state of a command in the toolbar or the menus, as the user sees it.
  bool Shown(const QString& name) const {
    if (QAction* a = window()->MyToolBar()->Item(name)) return a->isEnabled();
    if (QAction* a = MainMenuBar::instance()->Item(name)) return a->isEnabled();
    ADD_FAILURE() << "no command " << name.toStdString();
    return false;
  }

  ThumbnailHdl* model() const { return app->Model(); }
  // Where the grid's layout puts the record at row, or record t.
  QRect Cell(int row) const { return pane()->Layout().Cell(row); }
  QRect Cell(const ConstThumbnailPtr& t) const { return GridCell(*pane(), t); }
  // The middle of record t's cell on the grid's canvas, as it is scrolled now.
  QPoint CellMiddle(const ConstThumbnailPtr& t) const {
    const QRect c = Cell(t);
    ThumbsCanvas* canvas = pane()->Canvas();
    return QPoint(c.x() + t->Width / 2 + canvas->ScrollX(), c.y() + t->Height / 2 + canvas->ScrollY());
  }
  QStringList Boxes() const { return testUi().texts(); }

  QTemporaryDir tmp;
  QString shownCode;
};

}  // namespace E2e

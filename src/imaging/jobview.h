#pragma once
// What a long job (a load, a sort, a move back) shows while it runs: a line of
// text, its progress and Cancel. The job only knows this face; the window
// behind it is the application's, which sets the maker at start. Without a
// maker a job runs without a view.

#include <QString>

#include <functional>
#include <memory>

class JobView {
public:
  virtual ~JobView() = default;
  // Where the job's share done (0..100) goes; safe to call after the view is gone.
  virtual std::function<void(int)> ProgressSink() = 0;
  // The job has ended: text tells its outcome, and the view stays until the
  // photographer closes it.
  virtual void ShowResult(const QString& text) = 0;
  virtual bool ShowsResult() const = 0;
  virtual void Close() = 0;
  // The owner goes: Cancel and closing call nothing from now on.
  virtual void Detach() = 0;
};

namespace JobViews {

// Opens the view of a job with its title and text; onCancel is called on the
// event loop when the photographer cancels or closes it.
using Maker = std::function<std::unique_ptr<JobView>(const QString& title, const QString& intro,
                                                     std::function<void()> onCancel)>;
void SetMaker(Maker maker);
// The view of a new job; nullptr when no maker is set.
std::unique_ptr<JobView> Open(const QString& title, const QString& intro, std::function<void()> onCancel);

// How a job tells the photographer why it failed or could not start: the
// application's windows set the teller at start. A fault of the program
// gets the plain box, a summary of work done the note box, anything else the
// error box; a broken contract of the program stops it (Fatal: the teller
// does not return). Without a teller the text goes to the log only.
enum class Box { Error, Plain, Note, Fatal };
using Teller = std::function<void(const QString& text, Box box)>;
void SetTeller(Teller teller);
void Tell(const QString& text, Box box = Box::Error);

}  // namespace JobViews

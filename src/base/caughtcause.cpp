/*
 * Rethrows the exception being handled and lets the order of the catch clauses pick its text.
 */
#include "base/caughtcause.h"

#include "base/seams.h"

#include <exception>
#include <new>

QString CaughtCause() {
  const std::exception_ptr caught = std::current_exception();
  // Rethrowing a null exception_ptr is undefined, so this must return first.
  if (!caught) return QStringLiteral("no exception");
  try {
    std::rethrow_exception(caught);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its clause must stand before that one.
    return QStringLiteral("out of memory");
  } catch (const std::exception& e) {  // GraphicsMagick's exceptions too
    const QString what = QString::fromLocal8Bit(e.what());
    return what.isEmpty() ? QStringLiteral("an exception without a message") : what;
  } catch (const Seams::FatalStopped& stop) {
    return QStringLiteral("fatal stop: ") + stop.message;
  } catch (...) {
    return QStringLiteral("an exception of unknown kind");
  }
}

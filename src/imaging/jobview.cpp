/*
 * Holds the application's two hooks in function-local statics, which are built on first use and so
 * do not depend on initialisation order; setting an empty function brings back the behaviour
 * without a hook.
 */
#include "imaging/jobview.h"

#include "base/globals.h"

namespace {

JobViews::Maker& TheMaker() {
  static JobViews::Maker maker;
  return maker;
}

JobViews::Teller& TheTeller() {
  static JobViews::Teller teller;
  return teller;
}

}  // namespace

void JobViews::SetMaker(Maker maker) { TheMaker() = std::move(maker); }

std::unique_ptr<JobView> JobViews::Open(const QString& title, const QString& intro, std::function<void()> onCancel) {
  return TheMaker() ? TheMaker()(title, intro, std::move(onCancel)) : nullptr;
}

void JobViews::SetTeller(Teller teller) { TheTeller() = std::move(teller); }

void JobViews::Tell(const QString& text, Box box) {
  if (TheTeller())
    TheTeller()(text, box);
  else
    Log(text);
}

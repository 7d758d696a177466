#include "imaging/jobview.h"

namespace {

JobViews::Maker& TheMaker() {
  static JobViews::Maker maker;
  return maker;
}

}  // namespace

void JobViews::SetMaker(Maker maker) { TheMaker() = std::move(maker); }

std::unique_ptr<JobView> JobViews::Open(const QString& title, const QString& intro, std::function<void()> onCancel) {
  return TheMaker() ? TheMaker()(title, intro, std::move(onCancel)) : nullptr;
}

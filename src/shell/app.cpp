#include "shell/app.h"

namespace {
App* gApp = nullptr;
}

App::App() { gApp = this; }

App::~App() {
  if (gApp == this) gApp = nullptr;
}

App* App::instance() { return gApp; }

void App::NotifyEButton(const QString& itemName, bool state) {
  mItemStates.insert(itemName.toLower(), state);
}

bool App::IsItemEnabled(const QString& itemName) const {
  return mItemStates.value(itemName.toLower(), false);
}

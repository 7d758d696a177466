/*
 * Holds the one registered host in a file-wide pointer that it never deletes, and gives every
 * window service a default that does nothing.
 */
#include "grid/gridhost.h"

namespace {
GridHost* gHost = nullptr;
}  // namespace

void Grid::SetHost(GridHost* host) { gHost = host; }

GridHost* Grid::Host() { return gHost; }

ZoomWindow* GridHost::EnlargedView() const { return nullptr; }

void GridHost::SetEnlargedView(ZoomWindow*) {}

void GridHost::EnlargedViewWanted(ThumbnailHdl*) {}

ThumbnailHdl* GridHost::MainController() const { return nullptr; }

bool GridHost::DispatchToMain(Command) { return false; }

void GridHost::RaiseMain() {}

void GridHost::MinimizeMainWith(bool) {}

#include "grid/gridhost.h"

namespace {
GridHost* gHost = nullptr;
}  // namespace

void Grid::SetHost(GridHost* host) { gHost = host; }

GridHost* Grid::Host() { return gHost; }

#pragma once
// What the mover's sort, journal and move-back files share.

#include "sorting/fileops.h"

#include <QByteArray>
#include <QList>

namespace MoverSteps {

// Opens the first count folders of parts below from, one after another and
// never through a link; at then points to the last folder opened (held in
// holder), or to from for none. 0, or the error that stopped the walk.
inline int Walk(FileOps& ops, const Dir& from, const QList<QByteArray>& parts, qsizetype count, Dir& holder,
         const Dir*& at) {
  at = &from;
  for (qsizetype k = 0; k < count && k < parts.size(); ++k) {
    Dir next;
    if (const int e = ops.OpenChild(*at, parts.at(k), next)) return e;
    holder = std::move(next);
    at = &holder;
  }
  return 0;
}

}  // namespace MoverSteps

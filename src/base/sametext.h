#pragma once
// Texts compared as the program compares them unless told otherwise: without
// regard to letter case.

#include <QString>

inline bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

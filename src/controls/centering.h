#pragma once
// Placing a window over the main window: nearly every window opens centred
// above it and is kept on the screen.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The window that CenterAboveWindow1 centres over: the main window registers
// itself when it is created (null to unregister).
void SetCenteringAnchor(QWidget* mainWindow);
QWidget* CenteringAnchor();

// Where a window of size w goes over a main window with the geometry main on
// a screen whose usable area measures avail (counted from 0,0): centred, then
// kept at left >= 0 and 20 <= top <= 200, moved to the left edge when it
// would cross the right one, and to top 20 when it would cross the bottom.
QPoint CenterAboveRect(const QRect& main, const QSize& w, const QSize& avail);
// Moves w to CenterAboveRect over the registered main window on the primary
// screen; with none registered, over the screen's usable area.
void CenterAboveWindow1(QWidget* w);

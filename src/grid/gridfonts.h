#pragma once
// The fonts of the grid and the enlarged view: "System" and "SmallSystem"
// stand for the application's regular font at a pixel size.

#include <QFont>

#include <cstdint>

// The platform font at pixelSize pixels.
QFont GridSystemFont(int pixelSize);
QFont GridSmallSystemFont(int pixelSize);
// Line height of the small font at the preference "small_sfont_size": the
// program's one measurement (gSmallSFontHeight), made on first use on the UI thread.
int32_t GridSmallFontHeight();
// Whole-number value of a numeric preference (truncated toward zero).
int32_t GridPrefInt(const char* key);
double GridPrefNumber(const char* key);

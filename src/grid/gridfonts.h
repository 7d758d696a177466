#pragma once
// The fonts of the grid and the enlarged view: "System" and "SmallSystem"
// stand for the application's regular font at a pixel size.

#include <QFont>

#include <cstdint>

class QPainter;
class QString;

// The platform font at pixelSize pixels.
QFont GridSystemFont(int pixelSize);
// Line height of the small font at the preference "small_sfont_size": the
// program's one measurement (gSmallSFontHeight), made on first use on the UI thread.
int32_t GridSmallFontHeight();
// The grey note centred in an empty w x h view ("no images loaded").
void DrawCentredNote(QPainter& g, int32_t w, int32_t h, const QString& text);

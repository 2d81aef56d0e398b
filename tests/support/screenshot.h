#pragma once

#include <QImage>

class QWidget;

namespace zelmora::Test {

// Screenshots of real windows, for the tests that run on a virtual display.

// Grabs the window from the screen until it shows drawn content (enough dark pixels, as rendered
// pages of text and lines give), then once more after a short pause for the last renders; a null
// image when nothing was drawn within timeoutMs.
QImage grabWhenDrawn(QWidget& window, int timeoutMs);

} // namespace zelmora::Test

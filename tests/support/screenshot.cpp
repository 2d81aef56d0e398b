#include "tests/support/screenshot.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

namespace zelmora::Test {

namespace {

int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            count += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
    }
    return count;
}

QImage grab(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

} // namespace

QImage grabWhenDrawn(QWidget& window, int timeoutMs)
{
    // A page of text gives thousands; an empty window a few from its frame and labels.
    constexpr int drawnContent = 400;
    if (!QTest::qWaitFor([&window] { return darkPixels(grab(window)) > drawnContent; }, timeoutMs))
        return {};
    QTest::qWait(500);
    return grab(window);
}

} // namespace zelmora::Test

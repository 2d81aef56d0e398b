// Shows a document whose pages make Poppler work for seconds, to draw and to give their text, in a
// real window, and presses a key every 250 ms while the first pages are drawn and their text is
// read; prints the GUI thread's longest stall, the longest wait from a key press to the next
// painting of the view, and the longest of the translucent fills of 2000 × 2000 pixels that it
// makes on the GUI thread after each press, as Qt's painting of a large window does:
//
//     xvfb-run -a taskset -c 0,1 build/bench/stall_benchmark [--seconds N]
//
// On two cores the thread pools have two threads each. The document is written by the benchmark:
// twelve pages slow to draw and to read (see slowDocument()). The pointer rests on the first page,
// which starts the build of its reading order (its text), a copy band drawn over it has its text
// read, and the window is 1280 × 1600, so that its painting fills large areas.

#include "bench/stallmeter.h"
#include "viewer/documentview.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using zelmora::Bench::StallMeter;

constexpr int pageCount = 12;
// Each page draws a small square 117,649 times through forms nested six deep, seven calls each:
// about two seconds of Poppler's time for a drawing at the view's resolution and a third of that
// for the text, which goes through every operator; within the content budget. Renders end one
// after another, and the GUI thread converts each image while the others are drawn.
constexpr int fillsPerLevel = 7;
constexpr int fillLevels = 6;
constexpr int textLines = 60;
constexpr int keyInterval = 250;

QByteArray stream(const QByteArray& content, const QByteArray& dictionary)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
        + content + "endstream";
}

QByteArray reference(qsizetype object)
{
    return QByteArray::number(object) + " 0 R";
}

// A PDF of `pageCount` such pages, each with lines of text in Helvetica over the squares.
QByteArray slowDocument()
{
    QList<QByteArray> objects {{}, {}, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    const QByteArray box = "/Type /XObject /Subtype /Form /BBox [0 0 612 792]";
    objects.append(stream(QByteArray("10 10 10 10 re f\n").repeated(fillsPerLevel), box));
    for (int level = 1; level < fillLevels; ++level) {
        objects.append(stream(QByteArray("/Next Do\n").repeated(fillsPerLevel),
                              box + " /Resources << /XObject << /Next " + reference(objects.size())
                                  + " >> >>"));
    }
    const qsizetype fills = objects.size();

    QByteArray text = "0.5 g /Fills Do 0 g BT /F1 10 Tf 1 0 0 1 40 760 Tm 12 TL\n";
    for (int line = 0; line < textLines; ++line) {
        text += "(the quick brown fox jumps over the lazy dog, line " + QByteArray::number(line)
            + ") '\n";
    }
    text += "ET\n";
    objects.append(stream(text, {}));
    const qsizetype content = objects.size();

    QByteArray kids;
    for (int page = 0; page < pageCount; ++page) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                       "<< /F1 3 0 R >> /XObject << /Fills "
                       + reference(fills) + " >> >> /Contents " + reference(content) + " >>");
        kids += reference(objects.size()) + ' ';
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1]
        = "<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [" + kids + "] >>";

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int index = 0; index < objects.size(); ++index) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The longest wait from a key press to the next painting of the watched widget.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }

    void pressed()
    {
        if (!m_waiting) {
            m_waiting = true;
            m_pressed.start();
        }
    }
    double longestSeconds() const { return double(m_longest) / 1e9; }
    int unanswered() const { return m_waiting ? 1 : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_waiting) {
            m_waiting = false;
            m_longest = qMax(m_longest, m_pressed.nsecsElapsed());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_pressed;
    bool m_waiting = false;
    qint64 m_longest = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    int seconds = 30;
    const QStringList arguments = QApplication::arguments();
    const qsizetype secondsAt = arguments.indexOf(QStringLiteral("--seconds"));
    if (secondsAt >= 0 && secondsAt + 1 < arguments.size()) {
        seconds = arguments.at(secondsAt + 1).toInt();
    }

    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("slow.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(slowDocument()) < 0) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();

    zelmora::DocumentView view;
    view.resize(1280, 1600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !view.open(path)) {
        std::fprintf(stderr, "Cannot show %s\n", qPrintable(path));
        return 1;
    }
    QWidget* const viewport = view.viewport();
    PaintWatch paints(viewport);
    StallMeter stalls;
    stalls.start();
    QTest::mouseMove(viewport, QPoint(400, 300));
    // A copy band over the first page: its text is read while the pages are drawn.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 200));
    QTest::mouseMove(viewport, QPoint(900, 1000));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, QPoint(900, 1000));

    int presses = 0;
    qint64 longestFill = 0;
    QImage canvas(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    QTimer keys;
    keys.setInterval(keyInterval);
    QObject::connect(&keys, &QTimer::timeout, &view, [&]() {
        paints.pressed();
        QTest::keyClick(viewport, presses % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
        ++presses;
        // A translucent fill as large as Qt's own painting of a large window makes, which Qt
        // splits over its global pool.
        QElapsedTimer fill;
        fill.start();
        QPainter painter(&canvas);
        painter.fillRect(canvas.rect(), QColor(0, 0, 0, 100));
        longestFill = qMax(longestFill, fill.nsecsElapsed());
    });
    keys.start();
    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    QApplication::exec();
    stalls.stop();

    std::printf("key presses: %d, still awaiting a painting: %d\n", presses, paints.unanswered());
    std::printf("longest GUI stall: %.3f s\n", stalls.longestSeconds());
    std::printf("longest wait from a key press to a painting: %.3f s\n", paints.longestSeconds());
    std::printf("longest translucent fill of 2000 x 2000 on the GUI thread: %.3f s\n",
                double(longestFill) / 1e9);
    std::fflush(stdout);
    // Renders and text reads of the slow pages may still run: the process ends without them.
    std::_Exit(0);
}

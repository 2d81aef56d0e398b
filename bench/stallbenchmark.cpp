// Shows a document whose pages make Poppler work for seconds, to draw and to give their text, in a
// real window, and presses a key every 250 ms while the first pages are drawn and their text is
// read; prints the GUI thread's longest stall and the longest wait from a key press to the next
// painting of the view:
//
//     xvfb-run -a taskset -c 0,1 build/bench/stall_benchmark [--seconds N]
//
// On two cores the thread pools have two threads each. The document is written by the benchmark:
// three pages of 2,000 lines of 200 characters each in a one-point font, within the content
// budget. The pointer rests on the first page, which starts the build of its reading order (its
// text), and the window is 1280 × 1600, so that its painting fills large areas.

#include "bench/stallmeter.h"
#include "viewer/documentview.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using zelmora::Bench::StallMeter;

constexpr int pageCount = 3;
constexpr int linesPerPage = 2000;
constexpr int charactersPerLine = 200;
constexpr int keyInterval = 250;

// A PDF of `pageCount` pages dense with text in Helvetica.
QByteArray slowDocument()
{
    QByteArray line(charactersPerLine, 'x');
    for (int index = 0; index < charactersPerLine; ++index) {
        line[index] = char('a' + index % 26);
    }
    QByteArray content = "BT /F1 1 Tf 1 0 0 1 20 780 Tm 0.38 TL\n";
    for (int index = 0; index < linesPerPage; ++index) {
        content += "(" + line + ") '\n";
    }
    content += "ET\n";

    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    for (int page = 0; page < pageCount; ++page) {
        kids += QByteArray::number(4 + 2 * page) + " 0 R ";
    }
    objects.append("<< /Type /Pages /Count " + QByteArray::number(pageCount) + " /Kids [" + kids
                   + "] >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int page = 0; page < pageCount; ++page) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                       "<< /F1 3 0 R >> >> /Contents "
                       + QByteArray::number(5 + 2 * page) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                       + content + "endstream");
    }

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
    int seconds = 20;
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

    int presses = 0;
    QTimer keys;
    keys.setInterval(keyInterval);
    QObject::connect(&keys, &QTimer::timeout, &view, [&]() {
        paints.pressed();
        QTest::keyClick(viewport, presses % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
        ++presses;
    });
    keys.start();
    QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    QApplication::exec();
    stalls.stop();

    std::printf("key presses: %d, still awaiting a painting: %d\n", presses, paints.unanswered());
    std::printf("longest GUI stall: %.3f s\n", stalls.longestSeconds());
    std::printf("longest wait from a key press to a painting: %.3f s\n", paints.longestSeconds());
    std::fflush(stdout);
    // Renders and text reads of the slow pages may still run: the process ends without them.
    std::_Exit(0);
}

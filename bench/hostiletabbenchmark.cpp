// Follows a document tab of 1280 × 800 on the offscreen platform through what a person does with a
// file whose pages make Poppler work for long, and tells after each step how long the GUI thread
// stalled, how long until the process's CPU fell idle and the peak resident memory:
//
//     hostile_tab_benchmark FILE.pdf
//
// The steps: open the file in a tab; move the pointer over the first page (which starts its text
// job); reload the document, as the automatic reload does; move the pointer over the page again
// and close the tab at once, while its text may still be read. The tab is closed as the tab bar
// closes one: deleted at once. After the pointer's step it tells how much of the first page's text
// was read.
//
// The GUI thread's longest stall is measured over the step and the second after it. The CPU is
// sampled every 100 ms from /proc/self/stat (in clock ticks of 10 ms) on a thread of its own; the
// process counts as idle from the first second, ten samples in a row, in which it used under 50 ms
// of CPU time (5 % of one core). A step waits for that for at most two minutes.

#include "bench/benchenvironment.h"
#include "bench/benchview.h"
#include "bench/stallmeter.h"
#include "main/documenttabwidget.h"
#include "viewer/documentview.h"
#include "viewer/render/pageitem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using zelmora::Bench::StallMeter;

constexpr QSize tabSize(1280, 800);
constexpr auto samplePeriod = 100ms;
constexpr int idleSamples = 10;
constexpr qint64 idleCpuNanoseconds = 50'000'000;
constexpr qint64 stepTimeoutMilliseconds = 120'000;

qint64 processCpuNanoseconds()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray stat = file.readAll();
    // The fields after the command name, which may hold spaces, start after its closing bracket;
    // utime and stime are the 14th and 15th fields of the whole line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * (1'000'000'000 / sysconf(_SC_CLK_TCK));
}

QByteArray statusField(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(qstrlen(name)).trimmed();
        }
    }
    return {};
}

// The CPU used in each period since start, sampled on a thread of its own so that a stalled GUI
// thread does not stop the sampling.
class CpuSampler
{
public:
    CpuSampler()
        : m_thread([this]() { run(); })
    { }

    ~CpuSampler()
    {
        m_stop = true;
        m_thread.join();
    }

    // Milliseconds after `fromMilliseconds` at which the idle run began, -1 while there is none.
    qint64 idleSince(qint64 fromMilliseconds) const
    {
        const std::lock_guard locker(m_mutex);
        std::size_t first = 0;
        while (first < m_samples.size() && m_samples.at(first).milliseconds <= fromMilliseconds) {
            ++first;
        }
        for (std::size_t index = first; index + idleSamples <= m_samples.size(); ++index) {
            qint64 cpu = 0;
            for (std::size_t sample = index; sample < index + idleSamples; ++sample) {
                cpu += m_samples.at(sample).cpu;
            }
            if (cpu < idleCpuNanoseconds) {
                const qint64 began = m_samples.at(index).milliseconds
                    - std::chrono::duration_cast<std::chrono::milliseconds>(samplePeriod).count();
                return std::max<qint64>(0, began - fromMilliseconds);
            }
        }
        return -1;
    }

    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    struct Sample
    {
        qint64 milliseconds = 0;
        qint64 cpu = 0;
    };

    void run()
    {
        qint64 last = processCpuNanoseconds();
        while (!m_stop) {
            std::this_thread::sleep_for(samplePeriod);
            const qint64 now = processCpuNanoseconds();
            const std::lock_guard locker(m_mutex);
            m_samples.push_back({m_clock.elapsed(), now - last});
            last = now;
        }
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::atomic_bool m_stop {false};
    std::thread m_thread;
};

// Runs the event loop for a second with the stall meter on, then without it (its ticks cost CPU)
// until the process is idle after the step that began at `began`, and prints the step's figures.
void report(const char* step, const CpuSampler& sampler, qint64 began, StallMeter& stall)
{
    QTest::qWait(1000);
    stall.stop();
    qint64 idle = -1;
    while ((idle = sampler.idleSince(began)) < 0
           && sampler.elapsed() - began < stepTimeoutMilliseconds) {
        QTest::qWait(50);
    }
    std::printf("%-28s GUI stall %8.1f ms; CPU idle after %s; VmHWM %s, VmRSS %s\n", step,
                stall.longestSeconds() * 1e3,
                idle < 0 ? "(not within 120 s)" : qPrintable(QStringLiteral("%1 ms").arg(idle)),
                statusField("VmHWM:").constData(), statusField("VmRSS:").constData());
    std::fflush(stdout);
}

// Moves the pointer over the middle of the first page in a few steps.
void hoverFirstPage(zelmora::DocumentView& view)
{
    const zelmora::PageItem* item = zelmora::Bench::pageItem(view, 0);
    if (item == nullptr) {
        return;
    }
    const QPoint centre = view.mapFromScene(item->mapToScene(item->boundingRect().center()));
    QWidget* const viewport = view.viewport();
    for (int step = 0; step < 5; ++step) {
        const QPoint position = centre + QPoint(10 * step, 10 * step);
        QMouseEvent move(QEvent::MouseMove, position, viewport->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
}

// Whether the first page's text was read, once the pointer over it has had it read.
void reportText(const zelmora::DocumentView& view)
{
    const zelmora::PageItem* item = zelmora::Bench::pageItem(view, 0);
    if (item == nullptr || !item->isTextOrderReady()) {
        std::printf("%-28s not read\n", "text of the page");
    } else {
        std::printf("%-28s %lld characters\n", "text of the page",
                    static_cast<long long>(item->textLayout().size()));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const zelmora::Bench::BenchEnvironment environment;
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: hostile_tab_benchmark FILE.pdf\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const CpuSampler sampler;
    StallMeter stall;

    auto tab = std::make_unique<DocumentTabWidget>();
    qint64 began = sampler.elapsed();
    stall.start();
    if (!zelmora::Bench::showView(*tab, tabSize) || !tab->openPdfFile(path, path)) {
        std::fprintf(stderr, "the tab did not open %s\n", qPrintable(path));
        return 1;
    }
    report("opened", sampler, began, stall);

    began = sampler.elapsed();
    stall.start();
    hoverFirstPage(*tab->documentView());
    report("pointer over the page", sampler, began, stall);
    reportText(*tab->documentView());

    began = sampler.elapsed();
    stall.start();
    tab->documentView()->refresh();
    report("reloaded", sampler, began, stall);

    began = sampler.elapsed();
    stall.start();
    hoverFirstPage(*tab->documentView());
    QTest::qWait(200);
    tab.reset();
    report("pointer over it, tab closed", sampler, began, stall);
    return 0;
}

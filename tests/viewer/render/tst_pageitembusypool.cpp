#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/poolgate.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "tests/viewer/render/tabbedpage.h"
#include "viewer/model/document.h"
#include "viewer/render/documenthold.h"
#include "viewer/render/pageitem.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QGraphicsView>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using namespace zelmora;
using zelmora::Test::ChildRun;
using zelmora::Test::DelayedRelease;
using zelmora::Test::FakePage;
using zelmora::Test::PoolGate;
using zelmora::Test::runChild;
using zelmora::Test::TabbedPage;
using zelmora::Test::waitForTextOrder;

namespace {

const QPointF bandStart(120.0, 220.0);
const QPointF bandEnd(320.0, 300.0);

// Should the GUI thread wait for held work, the release lets that work go on, and the checks then
// see that it did.
constexpr std::chrono::minutes safetyRelease(2);

// The argument that makes the test program the program that quits while its work is held.
constexpr char quitWhileHeldArgument[] = "--quit-while-held";

// A page owned as a document view owns its pages (DocumentHold), whose end is seen from outside.
class WatchedPage : public FakePage
{
public:
    explicit WatchedPage(std::atomic_bool* gone)
        : m_gone(gone)
    { }
    ~WatchedPage() override { m_gone->store(true); }

private:
    Q_DISABLE_COPY_MOVE(WatchedPage)

    std::atomic_bool* const m_gone;
};

// Shows the page in a tab, with its render held under way and the text under a copy band held
// while it is read.
bool startHeldWork(FakePage* page, TabbedPage& tab)
{
    if (!QTest::qWaitForWindowExposed(tab.window()) || !page->waitForRenderCalls(1)
        || !waitForTextOrder(tab.item())) {
        return false;
    }
    page->holdText();
    tab.drawBand(bandStart, bandEnd);
    return QTest::qWaitFor([page]() { return !page->textRects().isEmpty(); },
                           zelmora::Test::tryTimeoutMs);
}

// The program's end with a render and a text read held for ever: the tab closes, the event loop
// ends, and the process ends through the program's own end, which waits a while for the pool.
int quitWhileHeld(int argc, char* argv[])
{
    QApplication application(argc, argv);
    auto* const page = new FakePage;
    DocumentHold::Hold hold = DocumentHold::adopt(nullptr, {page});
    page->setText(QStringLiteral("Held words"));
    page->hold();
    int exitCode = 1;
    {
        TabbedPage tab(page);
        if (!startHeldWork(page, tab)) {
            return 2;
        }
        QTimer::singleShot(0, &application, [&tab]() {
            tab.clickCloseButton();
            std::puts("closed");
            QCoreApplication::quit();
        });
        exitCode = QApplication::exec();
    }
    hold.reset();
    settleWorkPool(exitCode, 100ms);
    // Only when the held work ended, which it never does.
    return 3;
}

} // namespace

// The program's own work runs on a pool of its own, where a page that Poppler takes minutes over
// may hold every thread: the window still paints, scrolls, opens and closes tabs and quits, and
// closing never waits for work that cannot be stopped, which ends on its own afterwards with the
// page it holds.
class TestPageItemBusyPool : public QObject
{
    Q_OBJECT

private slots:
    void windowGoesOnWhileThePoolIsHeld();
    void closingLeavesHeldWorkToEnd_data();
    void closingLeavesHeldWorkToEnd();
    void programEndsWhileWorkIsHeld();
};

void TestPageItemBusyPool::windowGoesOnWhileThePoolIsHeld()
{
    FakePage page;
    std::atomic_bool watchdogOpened {false};
    PoolGate gate;
    QVERIFY(gate.waitUntilClosed());
    // Qt splits large fills and conversions over its own pool and waits for them: should they queue
    // behind the held threads, the GUI thread hangs until this opens the gate.
    std::optional<DelayedRelease> watchdog;
    watchdog.emplace(
        [&gate, &watchdogOpened]() {
            watchdogOpened.store(true);
            gate.open();
        },
        safetyRelease);

    TabbedPage tab(&page);
    tab.window()->resize(2000, 2000);
    tab.view()->scale(4.0, 4.0);
    QVERIFY(QTest::qWaitForWindowExposed(tab.window()));

    bool done = false;
    QTimer::singleShot(0, tab.window(), [&]() {
        const auto quit = qScopeGuard([]() { QCoreApplication::quit(); });
        QImage large(2000, 2000, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&large);
            painter.fillRect(large.rect(), QColor(10, 20, 30, 200));
        }
        QCOMPARE_NE(large.convertToFormat(QImage::Format_RGB888).pixel(1999, 1999), 0u);
        QVERIFY(!tab.window()->grab().isNull());
        QScrollBar* const bar = tab.view()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QVERIFY(!tab.window()->grab().isNull());
        tab.window()->setCurrentIndex(tab.window()->addTab(new QWidget, QStringLiteral("other")));
        QVERIFY(!tab.window()->grab().isNull());
        delete tab.window()->widget(1);
        QVERIFY(!tab.window()->grab().isNull());
        done = true;
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(done);
    QVERIFY(!watchdogOpened.load());
    // The page's render waits in the held pool.
    QCOMPARE(page.renderCallCount(), 0);
    watchdog.reset();
    gate.open();
    tab.destroyWindow();
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
}

void TestPageItemBusyPool::closingLeavesHeldWorkToEnd_data()
{
    QTest::addColumn<bool>("closeTab");

    QTest::newRow("the tab's close button") << true;
    QTest::newRow("the window, after the event loop") << false;
}

void TestPageItemBusyPool::closingLeavesHeldWorkToEnd()
{
    QFETCH(bool, closeTab);

    std::atomic_bool gone {false};
    // On the heap and owned through a hold, so that a job touching it after its deletion shows
    // under AddressSanitizer.
    auto* const page = new WatchedPage(&gone);
    DocumentHold::Hold hold = DocumentHold::adopt(nullptr, {page});
    page->setText(QStringLiteral("Held words"));
    page->hold();
    std::optional<DelayedRelease> safety;
    safety.emplace(
        [page]() {
            page->release();
            page->releaseText();
        },
        safetyRelease);

    TabbedPage tab(page);
    QVERIFY(startHeldWork(page, tab));
    if (closeTab) {
        tab.clickCloseButton();
    } else {
        tab.destroyWindow();
    }
    QVERIFY(tab.item().isNull());
    // The close returned while the render and the read were still held.
    QCOMPARE(page->endedRenderCount(), 0);
    QCOMPARE(page->endedTextCount(), 0);

    // The jobs hold the page once its owner has let go of it, and let go of it when they end.
    hold.reset();
    QVERIFY(!gone.load());
    safety.reset();
    QVERIFY(QTest::qWaitFor([&gone]() { return gone.load(); }, zelmora::Test::tryTimeoutMs));
    QVERIFY(workPool()->waitForDone(zelmora::Test::tryTimeoutMs));
    // What the ended jobs posted goes nowhere.
    QCoreApplication::processEvents();
}

void TestPageItemBusyPool::programEndsWhileWorkIsHeld()
{
    const ChildRun run = runChild(quitWhileHeldArgument);
    QVERIFY(run.ended);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.output, QByteArray("closed\n"));
    QCOMPARE(run.exitCode, 0);
}

ZELMORA_TEST_MAIN_WITH_CHILD(TestPageItemBusyPool, quitWhileHeldArgument, quitWhileHeld)

#include "tst_pageitembusypool.moc"

#include "common/workpool.h"
#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/presentationsupport.h"
#include "viewer/documentview.h"
#include "viewer/presentationview.h"
#include "viewer/render/pageitem.h"
#include "viewer/render/pixmapcache.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

constexpr int prefetchDistance = 3;
constexpr int prefetchDelay = 250;

// The renders of all pages in the order the pool ran them.
class RenderLog
{
public:
    struct Entry
    {
        int page = 0;
        Rotation rotation = Rotation0;
    };

    void record(int page, Rotation rotation)
    {
        const std::lock_guard locker(m_mutex);
        m_entries.append({page, rotation});
    }

    QList<Entry> entries() const
    {
        const std::lock_guard locker(m_mutex);
        return m_entries;
    }

    QList<int> pages() const
    {
        QList<int> pages;
        for (const Entry& entry : entries()) {
            pages.append(entry.page);
        }
        return pages;
    }

    void clear()
    {
        const std::lock_guard locker(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
};

class LoggedPage : public FakePage
{
public:
    LoggedPage(int number, RenderLog& log)
        : m_number(number)
        , m_log(log)
    { }

    QImage render(qreal horizontalResolution, qreal verticalResolution, Rotation rotation,
                  const QRect& boundingRect) const override
    {
        m_log.record(m_number, rotation);
        return FakePage::render(horizontalResolution, verticalResolution, rotation, boundingRect);
    }

private:
    const int m_number;
    RenderLog& m_log;
};

void settle()
{
    workPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Whether the view waits for its prefetch: its timer of the prefetch delay runs and nothing has
// rendered yet.
bool prefetchPending(const PresentationView& view, const RenderLog& log)
{
    const QList<QTimer*> timers = view.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    return log.entries().isEmpty()
        && std::any_of(timers.cbegin(), timers.cend(), [](const QTimer* timer) {
               return timer->isSingleShot() && timer->interval() == prefetchDelay
                   && timer->isActive();
           });
}

} // namespace

// With prefetching, a prefetch distance of 3, a background colour, inverted colours in the document
// view and synchronised views stored before the settings are first read.
class TestPresentationViewSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void prefetchGoesForwardFromTheCurrentPageThenBack_data();
    void prefetchGoesForwardFromTheCurrentPageThenBack();
    void aChangeStartsAPrefetchLater_data();
    void aChangeStartsAPrefetchLater();
    void backgroundColourComesFromTheSettings();
    void synchronizedViewsDriveEachOther();

private:
    // A view that is never shown, so only prefetching renders, at the original size.
    void makeView(int page);
    // The pool's one thread takes the first render of a prefetch and blocks in it, so that the
    // others queue in the order they were started; then all run.
    void expectRendersInStartOrder(const QList<int>& renders);

    RenderLog m_log;
    std::vector<std::unique_ptr<LoggedPage>> m_pages;
    QList<Model::Page*> m_modelPages;
    std::unique_ptr<PresentationView> m_view;
};

void TestPresentationViewSettings::initTestCase()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                    QStringLiteral("zelmora"));
    store.setValue(QStringLiteral("documentView/prefetch"), true);
    store.setValue(QStringLiteral("documentView/prefetchDistance"), prefetchDistance);
    store.setValue(QStringLiteral("documentView/invertColors"), true);
    store.setValue(QStringLiteral("presentationView/synchronize"), true);
    store.setValue(QStringLiteral("presentationView/backgroundColor"), QColor(0x33, 0x66, 0x99));
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);

    // One render at a time, in the order started. An idle pool thread that is handed a task
    // queues it without priority, behind renders started just after it; a thread that ends as
    // soon as it is idle leaves the next task a fresh thread, which runs it at once.
    workPool()->setMaxThreadCount(1);
    workPool()->setExpiryTimeout(0);
}

void TestPresentationViewSettings::init()
{
    pixmapCache().clear();
    for (int number = 1; number <= 10; ++number) {
        m_pages.push_back(std::make_unique<LoggedPage>(number, m_log));
        m_modelPages.append(m_pages.back().get());
    }
}

void TestPresentationViewSettings::cleanup()
{
    m_view.reset();
    m_modelPages.clear();
    m_pages.clear();
    m_log.clear();
    pixmapCache().clear();
}

void TestPresentationViewSettings::makeView(int page)
{
    m_view = std::make_unique<PresentationView>(m_modelPages);
    m_view->originalSize();
    m_view->jumpToPage(page);
}

void TestPresentationViewSettings::expectRendersInStartOrder(const QList<int>& renders)
{
    // The prefetch starts all its renders from one timer event, so once the first render has
    // begun, every other one is queued.
    QTRY_VERIFY_WITH_TIMEOUT(!m_log.pages().isEmpty(), zelmora::Test::tryTimeoutMs);
    for (const auto& loggedPage : m_pages) {
        loggedPage->release();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_log.pages(), renders, zelmora::Test::tryTimeoutMs);
}

void TestPresentationViewSettings::prefetchGoesForwardFromTheCurrentPageThenBack_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QList<int>>("renders");

    // From half the distance before the page, rounded down, to the distance after it.
    QTest::newRow("middle") << 5 << QList<int> {5, 6, 7, 8, 4};
    QTest::newRow("first page") << 1 << QList<int> {1, 2, 3, 4};
    QTest::newRow("last page") << 10 << QList<int> {10, 9};
}

void TestPresentationViewSettings::prefetchGoesForwardFromTheCurrentPageThenBack()
{
    QFETCH(int, page);
    QFETCH(QList<int>, renders);

    for (const auto& loggedPage : m_pages) {
        loggedPage->hold();
    }
    makeView(page);
    QVERIFY(prefetchPending(*m_view, m_log));

    expectRendersInStartOrder(renders);
    settle();
    QCOMPARE(m_log.pages(), renders);
}

void TestPresentationViewSettings::aChangeStartsAPrefetchLater_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rotation");

    QTest::newRow("rotation") << "rotation" << 1;
    QTest::newRow("render flags") << "flags" << 0;
    QTest::newRow("scale factor") << "scale factor" << 0;
    QTest::newRow("scale mode") << "scale mode" << 0;
    QTest::newRow("changes in a row") << "rotation, then flags" << 1;
}

void TestPresentationViewSettings::aChangeStartsAPrefetchLater()
{
    QFETCH(QString, change);
    QFETCH(int, rotation);

    makeView(5);
    const QList<int> renders {5, 6, 7, 8, 4};
    QTRY_COMPARE_WITH_TIMEOUT(m_log.pages(), renders, zelmora::Test::tryTimeoutMs);
    settle();
    m_log.clear();

    PresentationView& view = *m_view;
    if (change == QLatin1String("rotation, then flags")) {
        view.rotateRight();
        QVERIFY(prefetchPending(view, m_log));
    }
    for (const auto& loggedPage : m_pages) {
        loggedPage->hold();
    }
    if (change == QLatin1String("rotation")) {
        view.rotateRight();
    } else if (change == QLatin1String("scale factor")) {
        view.setScaleFactor(0.5);
    } else if (change == QLatin1String("scale mode")) {
        QTest::keyClick(&view, Qt::Key_9, Qt::ControlModifier);
    } else {
        QTest::keyClick(&view, Qt::Key_U, Qt::ControlModifier);
    }

    // Each change starts the wait again; one prefetch follows them all.
    QVERIFY(prefetchPending(view, m_log));
    expectRendersInStartOrder(renders);
    for (const RenderLog::Entry& entry : m_log.entries()) {
        QCOMPARE(int(entry.rotation), rotation);
    }
}

void TestPresentationViewSettings::backgroundColourComesFromTheSettings()
{
    makeView(1);
    QCOMPARE(m_view->scene()->backgroundBrush().color(), QColor(0x33, 0x66, 0x99));
    QTest::keyClick(m_view.get(), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(m_view->scene()->backgroundBrush().color(), QColor(0xcc, 0x99, 0x66));
}

void TestPresentationViewSettings::synchronizedViewsDriveEachOther()
{
    QTemporaryDir folder;
    const QString path = savePresentationPdf(folder.path(), QStringLiteral("six.pdf"), 6);
    QVERIFY(!path.isEmpty());
    DocumentView documentView;
    documentView.resize(600, 400);
    documentView.show();
    QVERIFY(documentView.open(path));
    documentView.jumpToPage(2);

    documentView.startPresentation();
    const QPointer<PresentationView> presentation = findPresentation();
    QVERIFY(presentation);
    QCOMPARE(presentation->currentPage(), 2);
    // The view's flags come with it, and the background follows them.
    QCOMPARE(presentation->renderFlags(), RenderFlags(InvertColors));
    QCOMPARE(presentation->scene()->backgroundBrush().color(), QColor(0xcc, 0x99, 0x66));
    QSignalSpy presentationChanged(presentation.data(), &PresentationView::currentPageChanged);
    QSignalSpy viewChanged(&documentView, &DocumentView::currentPageChanged);

    documentView.jumpToPage(4);
    QCOMPARE(presentation->currentPage(), 4);
    presentation->nextPage();
    QCOMPARE(documentView.currentPage(), 5);
    // Each side moved once per step: the echo of a move finds the other side there already.
    QCOMPARE(presentationChanged.count(), 2);
    QCOMPARE(viewChanged.count(), 2);

    // A history move is passed on untracked, a tracked step tracked.
    presentation->jumpBackward();
    QCOMPARE(documentView.currentPage(), 4);
    QCOMPARE(viewChanged.last().at(1).toBool(), false);
    documentView.previousPage();
    QCOMPARE(presentation->currentPage(), 3);
    QCOMPARE(presentationChanged.last().at(1).toBool(), true);

    presentation->close();
    QTRY_VERIFY_WITH_TIMEOUT(presentation.isNull(), zelmora::Test::tryTimeoutMs);
    documentView.jumpToPage(6);
    QCOMPARE(documentView.currentPage(), 6);
}

ZELMORA_TEST_MAIN(TestPresentationViewSettings)

#include "tst_presentationviewsettings.moc"

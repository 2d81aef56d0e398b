#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentview.h"
#include "viewer/model/pdf/pdfpage.h"

#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// 40^3 whole-page fills: many minutes of drawing for Poppler, so that a closing view that returns
// at all has stopped the rendering part-way.
constexpr int fillsPerLevel = 40;
constexpr int fillLevels = 3;
constexpr int textPages = 8;
// Only against a hang: the first abort check comes after a handful of fills.
constexpr int watchdogMs = 120000;

quint64 stoppedRenders()
{
    return Model::PdfPage::abortCheckCounts().stopped;
}

// Waits until a rendering stopped inside its page after `stopped` renderings had: closing returns
// before the rendering it canceled has seen the cancel.
bool renderStopped(quint64 stopped)
{
    return QTest::qWaitFor([stopped] { return stoppedRenders() > stopped; }, watchdogMs);
}

// Waits until Poppler asks a rendering whether to stop, which it does only inside a page.
bool renderUnderWay()
{
    const quint64 asked = Model::PdfPage::abortCheckCounts().asked;
    return QTest::qWaitFor([asked] { return Model::PdfPage::abortCheckCounts().asked > asked; },
                           watchdogMs);
}

} // namespace

// A document view whose page takes long to draw can still be closed and reloaded at once, also
// while a search waits for the document: the rendering is told to stop inside the page, and does.
class TestDocumentViewSlowPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void closesAndReloadsWhileRendering_data();
    void closesAndReloadsWhileRendering();

private:
    QTemporaryDir m_directory;
    QString m_path;
};

void TestDocumentViewSlowPage::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    const int slow = builder.addPage();
    builder.addNestedFills(slow, fillsPerLevel, fillLevels);
    for (int page = 0; page < textPages; ++page) {
        builder.addText(builder.addPage(), QPointF(72.0, 72.0), 12.0,
                        QStringLiteral("needle %1").arg(page));
    }
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("slow.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewSlowPage::closesAndReloadsWhileRendering_data()
{
    addClosingRows();
}

void TestDocumentViewSlowPage::closesAndReloadsWhileRendering()
{
    QFETCH(bool, reload);
    QFETCH(bool, search);

    std::unique_ptr<DocumentView> view = openShownView(m_path);
    QVERIFY(view != nullptr);
    QVERIFY(renderUnderWay());
    if (search) {
        view->startSearch(QStringLiteral("needle"), false, false);
    }

    if (reload) {
        const quint64 stopped = stoppedRenders();
        QVERIFY(view->refresh());
        QVERIFY(renderStopped(stopped));
        // The reloaded page renders again; closing stops that too.
        QVERIFY(renderUnderWay());
    }
    const quint64 stopped = stoppedRenders();
    view.reset();
    QVERIFY(renderStopped(stopped));
}

ZELMORA_TEST_MAIN(TestDocumentViewSlowPage)
#include "tst_documentviewslowpage.moc"

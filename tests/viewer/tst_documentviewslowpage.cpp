#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/documentviewprobe.h"
#include "viewer/documentview.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Thousands of whole-page fills keep Poppler drawing the first page for many seconds.
constexpr int slowFills = 4000;
constexpr int textPages = 8;
// Closing or reloading the view takes well under this while the page renders.
constexpr qint64 closeBoundMs = 2000;

// Waits until some render has been running for a moment, so that Poppler is inside the page.
bool renderUnderWay()
{
    QTest::qWait(300);
    return QThreadPool::globalInstance()->activeThreadCount() > 0;
}

} // namespace

// A document view whose page takes long to draw can still be closed and reloaded at once, also
// while a search waits for the document.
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
    builder.addContent(slow, QByteArray("0 0 612 792 re f\n").repeated(slowFills));
    for (int page = 0; page < textPages; ++page) {
        builder.addText(builder.addPage(), QPointF(72.0, 72.0), 12.0,
                        QStringLiteral("needle %1").arg(page));
    }
    m_path = builder.saveIn(m_directory.path(), QStringLiteral("slow.pdf"));
    QVERIFY(!m_path.isEmpty());
}

void TestDocumentViewSlowPage::closesAndReloadsWhileRendering_data()
{
    QTest::addColumn<bool>("reload");
    QTest::addColumn<bool>("search");

    QTest::newRow("close") << false << false;
    QTest::newRow("reload") << true << false;
    QTest::newRow("close while a search waits") << false << true;
    QTest::newRow("reload while a search waits") << true << true;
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

    QElapsedTimer timer;
    timer.start();
    if (reload) {
        QVERIFY(view->refresh());
        QVERIFY2(timer.elapsed() < closeBoundMs, qPrintable(QString::number(timer.elapsed())));
        // The reloaded page renders again; closing stops that too.
        QVERIFY(renderUnderWay());
        timer.restart();
    }
    view.reset();
    QVERIFY2(timer.elapsed() < closeBoundMs, qPrintable(QString::number(timer.elapsed())));
}

ZELMORA_TEST_MAIN(TestDocumentViewSlowPage)
#include "tst_documentviewslowpage.moc"

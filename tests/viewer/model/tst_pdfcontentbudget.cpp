#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>

#include <QTemporaryDir>

using namespace zelmora;
using zelmora::Test::PdfBuilder;

namespace {

// One word and two hundred cheap operators, listed over and over in the page's /Contents.
QByteArray savedStates()
{
    return QByteArray("q Q ").repeated(100);
}

// The first page of the builder's file, with the document that owns it.
struct LoadedPage
{
    std::unique_ptr<Model::Document> document;
    std::unique_ptr<Model::Page> page;
};

LoadedPage loadFirstPage(const PdfBuilder& builder, const QString& folder, const QString& name)
{
    LoadedPage loaded;
    loaded.document.reset(
        PdfDocumentFactory::instance()->loadDocument(builder.saveIn(folder, name)));
    if (loaded.document) {
        loaded.page.reset(loaded.document->page(0));
    }
    return loaded;
}

// A page with the word "Hello" and the saved states, its content listed `repeats` times.
LoadedPage loadWordPage(int repeats, const QString& folder, const QString& name)
{
    PdfBuilder builder;
    builder.addPage();
    builder.addText(0, QPointF(72, 72), 12, QStringLiteral("Hello"));
    builder.addContent(0, savedStates());
    builder.setContentRepeats(0, repeats);
    return loadFirstPage(builder, folder, name);
}

} // namespace

// Pages whose content lists the same stream many times: past a budget of operators the page is
// damaged, blank and without text, and it is not run again.
class TestPdfContentBudget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void damagedPageHasNoImageAndNoText_data();
    void damagedPageHasNoImageAndNoText();
    void damagedPageIsNotRunAgain();
    void stoppedReadingIsNotKept_data();
    void stoppedReadingIsNotKept();

private:
    QTemporaryDir m_folder;
};

void TestPdfContentBudget::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

void TestPdfContentBudget::damagedPageHasNoImageAndNoText_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("listed 10 times") << 10 << false;
    QTest::newRow("listed 6000 times") << 6000 << true;
}

void TestPdfContentBudget::damagedPageHasNoImageAndNoText()
{
    QFETCH(int, repeats);
    QFETCH(bool, damaged);

    const LoadedPage loaded
        = loadWordPage(repeats, m_folder.path(), QStringLiteral("repeats%1.pdf").arg(repeats));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    // Text first, so that the budget is found by the text's own check, not by a rendering.
    const QRectF whole(QPointF(), page->size());
    QCOMPARE(page->text(whole).isEmpty(), damaged);
    QCOMPARE(page->textFromTextBoxes(whole).isEmpty(), damaged);
    QCOMPARE(page->characters().isEmpty(), damaged);
    QCOMPARE(page->search(QStringLiteral("Hello"), false, false).isEmpty(), damaged);
    QCOMPARE(page->render(36, 36, Rotation0, QRect()).isNull(), damaged);
}

// Counts the polls of the caller's check: the first rendering stops at the budget, the next one
// does not run the page at all.
void TestPdfContentBudget::damagedPageIsNotRunAgain()
{
    PdfBuilder builder;
    builder.addPage();
    builder.addContent(0, savedStates());
    builder.setContentRepeats(0, 6000);
    const LoadedPage loaded = loadFirstPage(builder, m_folder.path(), QStringLiteral("again.pdf"));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    int polls = 0;
    const Model::Page::AbortCheck count = [&polls] {
        ++polls;
        return false;
    };
    QVERIFY(page->render(36, 36, Rotation0, QRect(), count).isNull());
    // The whole content would be polled some 120000 times.
    QVERIFY2(polls > 0 && polls < 60000, qPrintable(QString::number(polls)));

    polls = 0;
    QVERIFY(page->render(36, 36, Rotation0, QRect(), count).isNull());
    QCOMPARE(polls, 0);
}

void TestPdfContentBudget::stoppedReadingIsNotKept_data()
{
    damagedPageHasNoImageAndNoText_data();
}

// A reading of the characters stopped by its caller stops the run against the budget at once, and
// leaves neither a verdict on the page nor its text behind.
void TestPdfContentBudget::stoppedReadingIsNotKept()
{
    QFETCH(int, repeats);
    QFETCH(bool, damaged);

    const LoadedPage loaded
        = loadWordPage(repeats, m_folder.path(), QStringLiteral("stopped%1.pdf").arg(repeats));
    QVERIFY(loaded.page);
    const Model::Page* page = loaded.page.get();

    int polls = 0;
    const Model::Page::AbortCheck stopSoon = [&polls] {
        return ++polls > 10;
    };
    QVERIFY(page->characters(stopSoon).isEmpty());
    // The whole content would be polled some 200 or 120000 times.
    QVERIFY2(polls <= 20, qPrintable(QString::number(polls)));

    QCOMPARE(page->characters().isEmpty(), damaged);
}

ZELMORA_TEST_MAIN(TestPdfContentBudget)

#include "tst_pdfcontentbudget.moc"

/*
 * Tests the PDF document model on files that Test::PdfBuilder writes into a temporary directory.
 * It covers outline entries, document properties, page layout preferences, page index bounds, page
 * labels, saved copies and the fonts model. A three-page outlined document is loaded once in
 * initTestCase and shared by the outline, page bounds, save and empty-fonts checks; the other
 * tests build their own small files.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QDateTime>

using namespace zelmora;

class TestPdfDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void outlineEntries_data();
    void outlineEntries();
    void documentWithoutOutline();

    void propertiesInOrder();

    void layoutPreferences_data();
    void layoutPreferences();

    void pageBeyondTheCount();
    void labelsFromPageLabels();

    void savedCopyLoadsAgain();

    void fontsModel();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_outlined;
};

namespace {

using Destination = Test::PdfBuilder::Destination;
using Item = Test::PdfBuilder::OutlineItem;

// A NaN expected coordinate means the destination leaves that coordinate unchanged; sameCoordinate
// then requires the actual value to be NaN as well.
constexpr qreal unchanged = std::numeric_limits<qreal>::quiet_NaN();

std::unique_ptr<Model::Document> load(const QString& path)
{
    return std::unique_ptr<Model::Document>(PdfDocumentFactory::instance()->loadDocument(path));
}

bool sameCoordinate(qreal actual, qreal expected)
{
    // Since NaN never compares equal to anything, a NaN expected value is checked with qIsNaN.
    // Other values match within 1e-6, so 0.2500000001 matches 0.25.
    return qIsNaN(expected) ? qIsNaN(actual) : qAbs(actual - expected) < 1e-6;
}

// Three Letter pages; positions of destinations are PDF user space (origin bottom-left), and
// Poppler rounds them to whole points.
Test::PdfBuilder outlinedDocument()
{
    Test::PdfBuilder builder;
    for (int index = 0; index < 3; ++index) {
        builder.addPage();
    }
    // Chapter's destination at 153 and 594 on a 612 by 792 page gives left 153/612 = 0.25 and top
    // (792-594)/792 = 0.25. The -40 and 900 entry and the 700 and -30 entry fall outside the page,
    // so their positions clamp to 0 and to 1.
    builder.setOutline({
        {QStringLiteral("Chapter"),
         Destination {1, 153.0, 594.0, false},
         {
             {QStringLiteral("Section"),
              Destination {2, std::nullopt, std::nullopt, true},
              {
                  {QStringLiteral("Page zero"), Destination {0, 100.0, 100.0, false}, {}, {}},
                  {QStringLiteral("Beyond the last"), Destination {9, 100.0, 100.0, false}, {}, {}},
              },
              {}},
             {QStringLiteral("Without destination"), std::nullopt, {}, {}},
         },
         {}},
        {QStringLiteral("Left and top unchanged"),
         Destination {3, std::nullopt, std::nullopt},
         {},
         {}},
        {QStringLiteral("Before the page"), Destination {2, -40.0, 900.0}, {}, {}},
        {QStringLiteral("Past the page"), Destination {2, 700.0, -30.0}, {}, {}},
        {QStringLiteral("Other file"), Destination {9, 0.5, 0.25}, {}, QStringLiteral("other.pdf")},
    });
    return builder;
}

} // namespace

void TestPdfDocument::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_outlined
        = load(outlinedDocument().saveIn(m_directory.path(), QStringLiteral("outlined.pdf")));
    QVERIFY(m_outlined != nullptr);
}

void TestPdfDocument::outlineEntries_data()
{
    // path lists child indices from the top level down; children is the number of entries expected
    // under the entry found.
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("page");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("children");

    QTest::newRow("position") << QList<int> {0} << QStringLiteral("Chapter") << 1 << 0.25 << 0.25
                              << QString() << 2;
    QTest::newRow("fit") << QList<int> {0, 0} << QStringLiteral("Section") << 2 << unchanged
                         << unchanged << QString() << 2;
    QTest::newRow("page 0 becomes the first")
        << QList<int> {0, 0, 0} << QStringLiteral("Page zero") << 1 << 0.0 << 0.0 << QString() << 0;
    // Poppler reports page 0 for a page of this file beyond the last.
    QTest::newRow("beyond the last in this file")
        << QList<int> {0, 0, 1} << QStringLiteral("Beyond the last") << 1 << 0.0 << 0.0 << QString()
        << 0;
    QTest::newRow("no destination") << QList<int> {0, 1} << QStringLiteral("Without destination")
                                    << -1 << unchanged << unchanged << QString() << 0;
    QTest::newRow("null left and top") << QList<int> {1} << QStringLiteral("Left and top unchanged")
                                       << 3 << unchanged << unchanged << QString() << 0;
    QTest::newRow("before the page clamps to 0")
        << QList<int> {2} << QStringLiteral("Before the page") << 2 << 0.0 << 0.0 << QString() << 0;
    QTest::newRow("past the page clamps to 1")
        << QList<int> {3} << QStringLiteral("Past the page") << 2 << 1.0 << 1.0 << QString() << 0;
    // Poppler keeps the page of a destination in another file and reports its position as 0.
    QTest::newRow("other file beyond the last becomes the last")
        << QList<int> {4} << QStringLiteral("Other file") << 3 << 0.0 << 0.0
        << QStringLiteral("other.pdf") << 0;
}

void TestPdfDocument::outlineEntries()
{
    QFETCH(QList<int>, path);
    QFETCH(QString, title);
    QFETCH(int, page);
    QFETCH(qreal, left);
    QFETCH(qreal, top);
    QFETCH(QString, fileName);
    QFETCH(int, children);

    const Model::Outline outline = m_outlined->outline();
    QCOMPARE(outline.size(), 5);

    // A root entry wrapping the whole outline lets the loop descend uniformly. For example, path
    // {0, 0, 1} goes from Chapter to Section to "Beyond the last".
    Model::OutlineEntry entry {QString(), {}, outline};
    for (const int index : path) {
        // This keeps children.at from being called out of range when the outline is shallower than
        // the path.
        QVERIFY(index < entry.children.size());
        entry = entry.children.at(index);
    }

    QCOMPARE(entry.title, title);
    QCOMPARE(entry.link.page, page);
    QVERIFY2(sameCoordinate(entry.link.left, left), qPrintable(QString::number(entry.link.left)));
    QVERIFY2(sameCoordinate(entry.link.top, top), qPrintable(QString::number(entry.link.top)));
    // A destination without a file name must give a null string, not just an empty one.
    QCOMPARE(entry.link.urlOrFileName.isNull(), fileName.isNull());
    QCOMPARE(entry.link.urlOrFileName, fileName);
    QVERIFY(entry.link.boundary.isEmpty());
    QCOMPARE(entry.children.size(), children);
}

void TestPdfDocument::documentWithoutOutline()
{
    Test::PdfBuilder builder;
    builder.addPage();
    const std::unique_ptr<Model::Document> document
        = load(builder.saveIn(m_directory.path(), QStringLiteral("plain.pdf")));
    QVERIFY(document != nullptr);
    QVERIFY(document->outline().isEmpty());
}

void TestPdfDocument::propertiesInOrder()
{
    Test::PdfBuilder builder;
    builder.addPage();
    builder.addInfo("Title", QStringLiteral("Fixture"));
    builder.addInfo("CreationDate", QStringLiteral("D:20240131120000Z"));
    // Unlike CreationDate, the Subject value with a lowercase "d:" is expected back verbatim.
    builder.addInfo("Subject", QStringLiteral("d:20240131120000Z"));
    builder.addInfo("Author", QStringLiteral("M\u00fcller"));
    const std::unique_ptr<Model::Document> document
        = load(builder.saveIn(m_directory.path(), QStringLiteral("info.pdf")));
    QVERIFY(document != nullptr);

    // The same instant as the CreationDate string, in UTC, formatted with Qt::TextDate.
    const QString date
        = QDateTime(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC).toString(Qt::TextDate);
    // The Info entries are expected in the order they were added, followed by PDF version,
    // Encrypted and Linearized.
    const Model::Properties expected {
        {QStringLiteral("Title"), QStringLiteral("Fixture")},
        {QStringLiteral("CreationDate"), date},
        {QStringLiteral("Subject"), QStringLiteral("d:20240131120000Z")},
        {QStringLiteral("Author"), QStringLiteral("M\u00fcller")},
        {QStringLiteral("PDF version"), QStringLiteral("1.7")},
        {QStringLiteral("Encrypted"), QStringLiteral("No")},
        {QStringLiteral("Linearized"), QStringLiteral("No")},
    };
    QCOMPARE(document->properties(), expected);
}

void TestPdfDocument::layoutPreferences_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<bool>("singlePage");
    QTest::addColumn<bool>("twoPages");
    QTest::addColumn<bool>("twoPagesWithCoverPage");

    // With no layout set, every preference is false. The OneColumn and TwoColumn values are
    // continuous and the Page values are not. Left variants map to two pages and Right variants to
    // two pages with a cover page.
    QTest::newRow("none") << QByteArray() << false << false << false << false;
    QTest::newRow("SinglePage") << QByteArray("SinglePage") << false << true << false << false;
    QTest::newRow("OneColumn") << QByteArray("OneColumn") << true << true << false << false;
    QTest::newRow("TwoColumnLeft") << QByteArray("TwoColumnLeft") << true << false << true << false;
    QTest::newRow("TwoColumnRight")
        << QByteArray("TwoColumnRight") << true << false << false << true;
    QTest::newRow("TwoPageLeft") << QByteArray("TwoPageLeft") << false << false << true << false;
    QTest::newRow("TwoPageRight") << QByteArray("TwoPageRight") << false << false << false << true;
}

void TestPdfDocument::layoutPreferences()
{
    QFETCH(QByteArray, layout);
    QFETCH(bool, continuous);
    QFETCH(bool, singlePage);
    QFETCH(bool, twoPages);
    QFETCH(bool, twoPagesWithCoverPage);

    Test::PdfBuilder builder;
    builder.addPage();
    builder.setPageLayout(layout);
    const std::unique_ptr<Model::Document> document
        = load(builder.saveIn(m_directory.path(), QStringLiteral("layout.pdf")));
    QVERIFY(document != nullptr);

    QCOMPARE(document->prefersContinuousMode(), continuous);
    QCOMPARE(document->prefersSinglePageLayout(), singlePage);
    QCOMPARE(document->prefersTwoPagesLayout(), twoPages);
    QCOMPARE(document->prefersTwoPagesWithCoverPageLayout(), twoPagesWithCoverPage);
    QVERIFY(!document->prefersRightToLeftMode());
}

void TestPdfDocument::pageBeyondTheCount()
{
    QCOMPARE(m_outlined->numberOfPages(), 3);
    QVERIFY(std::unique_ptr<Model::Page>(m_outlined->page(2)) != nullptr);
    // Valid indices are 0 to 2, so both 3 and -1 must give no page.
    QVERIFY(std::unique_ptr<Model::Page>(m_outlined->page(3)) == nullptr);
    QVERIFY(std::unique_ptr<Model::Page>(m_outlined->page(-1)) == nullptr);
}

void TestPdfDocument::labelsFromPageLabels()
{
    Test::PdfBuilder builder;
    for (int index = 0; index < 4; ++index) {
        builder.addPage();
    }
    // Lowercase roman numbering from page 0 gives "i" and "ii". Decimal numbering with the prefix
    // "A-" from page 2, starting at 7, gives "A-7" and "A-8".
    builder.addPageLabels(0, "r");
    builder.addPageLabels(2, "D", QStringLiteral("A-"), 7);
    const std::unique_ptr<Model::Document> document
        = load(builder.saveIn(m_directory.path(), QStringLiteral("labels.pdf")));
    QVERIFY(document != nullptr);

    QStringList labels;
    for (int index = 0; index < document->numberOfPages(); ++index) {
        labels.append(std::unique_ptr<Model::Page>(document->page(index))->label());
    }
    QCOMPARE(labels,
             QStringList({QStringLiteral("i"), QStringLiteral("ii"), QStringLiteral("A-7"),
                          QStringLiteral("A-8")}));
}

void TestPdfDocument::savedCopyLoadsAgain()
{
    for (const bool withChanges : {false, true}) {
        const QString copy = m_directory.filePath(withChanges ? QStringLiteral("changes.pdf")
                                                              : QStringLiteral("copy.pdf"));
        // Both save modes must write a file that reloads with the same three pages and five
        // top-level outline entries.
        QVERIFY(m_outlined->save(copy, withChanges));

        const std::unique_ptr<Model::Document> reloaded = load(copy);
        QVERIFY(reloaded != nullptr);
        QCOMPARE(reloaded->numberOfPages(), 3);
        QCOMPARE(reloaded->outline().size(), 5);
    }

    // Saving into a folder that does not exist must return false.
    QVERIFY(!m_outlined->save(m_directory.filePath(QStringLiteral("no/such/folder.pdf")), false));
}

void TestPdfDocument::fontsModel()
{
    // The outlined document has no text, so its model has no rows but still has all five columns
    // and their headers.
    const std::unique_ptr<QAbstractItemModel> none(m_outlined->fonts());
    QCOMPARE(none->rowCount(), 0);
    QCOMPARE(none->columnCount(), 5);
    QStringList headers;
    for (int column = 0; column < none->columnCount(); ++column) {
        headers.append(none->headerData(column, Qt::Horizontal).toString());
    }
    QCOMPARE(
        headers,
        QStringList({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Embedded"),
                     QStringLiteral("Subset"), QStringLiteral("File")}));

    Test::PdfBuilder builder;
    builder.addText(builder.addPage(), {72, 72}, 12, QStringLiteral("Fonts"));
    const std::unique_ptr<Model::Document> document
        = load(builder.saveIn(m_directory.path(), QStringLiteral("fonts.pdf")));
    QVERIFY(document != nullptr);
    const std::unique_ptr<QAbstractItemModel> fonts(document->fonts());
    // The tester checks the model's consistency for as long as it exists and reports any problem
    // as a QtTest failure.
    const QAbstractItemModelTester tester(fonts.get(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The single text run uses one font, which the model reports as Helvetica, Type 1, not
    // embedded and not a subset.
    QCOMPARE(fonts->rowCount(), 1);
    QCOMPARE(fonts->index(0, 0).data().toString(), QStringLiteral("Helvetica"));
    QCOMPARE(fonts->index(0, 1).data().toString(), QStringLiteral("Type 1"));
    QCOMPARE(fonts->index(0, 2).data().toString(), QStringLiteral("No"));
    QCOMPARE(fonts->index(0, 3).data().toString(), QStringLiteral("No"));
}

ZELMORA_TEST_MAIN(TestPdfDocument)

#include "tst_pdfdocument.moc"

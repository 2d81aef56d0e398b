/*
 * Builds DjVu fixture pages with a covered rectangle and decodes them. It then reduces each mask
 * to a quarter in two ways: the library renders its coverage layer at the rounded-up quarter size,
 * and MaskCoverage is fed the full-resolution mask in bands. Both results are kept width bytes a
 * row and compared byte for byte, reporting the first differing cell. A second test checks that
 * MaskCoverage refuses rows past the height and emits the partly filled last cell row.
 */
#include "plugins/djvu/codecs/maskcoverage.h"
#include "plugins/djvu/reading/djvudocument.h"
#include "plugins/djvu/reading/djvupage.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/testenvironment.h"

#include <QTemporaryDir>
#include <QTest>

// The coverage counted from a page's mask at full resolution against the library's own rendering
// of the mask at a quarter of the resolution, which it stands in for: they must agree byte for
// byte, on pages whose sides are no multiple of 4 too.
using zelmora::Test::DjvuFixtures;
using PageKind = DjvuFixtures::PageKind;

class TestMaskCoverage : public QObject
{
    Q_OBJECT

private slots:
    void matchesTheLibrarysReducedMask_data();
    void matchesTheLibrarysReducedMask();
    void refusesRowsBeyondTheHeight();

private:
    // One folder for every table row; the file name joins kind and height, which differ between
    // rows, so no document overwrites another.
    QTemporaryDir m_folder;
};

void TestMaskCoverage::matchesTheLibrarysReducedMask_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QSize>("pixels");
    // Rows of mask a band holds as they arrive, not aligned to the cells.
    QTest::addColumn<int>("bandRows");

    // Band heights 37, 64, 1, 300 and 7: most end partway through a 4-row cell, so MaskCoverage
    // must carry partial cells across calls (37 rows are nine cells and one row over).
    QTest::newRow("bitonal, sides multiples of 4") << PageKind::Bitonal << QSize(640, 480) << 37;
    QTest::newRow("bitonal, one row and column over") << PageKind::Bitonal << QSize(641, 481) << 64;
    QTest::newRow("bitonal, three rows and columns over")
        << PageKind::Bitonal << QSize(643, 483) << 1;
    QTest::newRow("compound, two rows and columns over")
        << PageKind::Compound << QSize(902, 1202) << 300;
    QTest::newRow("two colours") << PageKind::TwoColourText << QSize(900, 1201) << 7;
}

void TestMaskCoverage::matchesTheLibrarysReducedMask()
{
    QFETCH(PageKind, kind);
    QFETCH(QSize, pixels);
    QFETCH(int, bandRows);

    DjvuFixtures fixtures(m_folder.path());
    const DjvuFixtures::Page page {
        kind, pixels, 150, 0, {{QStringLiteral("covered"), 40, 100, 400, 180}}};
    const QString path = fixtures.document(
        QStringLiteral("%1-%2.djvu").arg(int(kind)).arg(pixels.height()), {page});
    QVERIFY(!path.isEmpty());
    QString error;
    const std::unique_ptr<DjvuDocument> document = DjvuDocument::open(path, &error);
    QVERIFY2(document, qPrintable(error));
    const std::unique_ptr<DjvuPage> decoded = document->decodePage(0, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(QSize(decoded->width(), decoded->height()), pixels);

    // Rounded up: 641 pixels give 161 cells, the last covering one pixel column.
    const int width = (pixels.width() + 3) / 4;
    const int height = (pixels.height() + 3) / 4;
    QByteArray library;
    QVERIFY(decoded->renderLayer(DjvuPage::Layer::Coverage, width, height,
                                 [&](char* rows, int count, int rowBytes) {
                                     for (int i = 0; i < count; ++i)
                                         library.append(rows + std::ptrdiff_t(i) * rowBytes, width);
                                     return true;
                                 }));
    QCOMPARE(library.size(), qsizetype(width) * height);
    // Not blank, or the comparison would show little.
    QVERIFY(library.count(char(255)) < library.size());

    QByteArray counted;
    // Takes the full pixel size and hands back cell rows through the same callback shape, trimmed
    // the same way.
    MaskCoverage coverage(pixels.width(), pixels.height(),
                          [&](const char* rows, int count, int rowBytes) {
                              for (int i = 0; i < count; ++i)
                                  counted.append(rows + std::ptrdiff_t(i) * rowBytes, width);
                              return true;
                          });
    QByteArray mask;
    int maskRowBytes = 0;
    // The whole mask is rendered first and sliced afterwards, so the band sizes under test are
    // chosen here rather than by the renderer; the stride is taken from the rendered rows.
    QVERIFY(decoded->renderLayer(DjvuPage::Layer::Mask, pixels.width(), pixels.height(),
                                 [&](char* rows, int count, int rowBytes) {
                                     mask.append(rows, qsizetype(count) * rowBytes);
                                     maskRowBytes = rowBytes;
                                     return true;
                                 }));
    // For 481 rows in bands of 64 this makes seven bands of 64 and a last one of 33.
    for (int top = 0; top < pixels.height(); top += bandRows) {
        const int rows = std::min(bandRows, pixels.height() - top);
        QVERIFY(coverage.addRows(mask.constData() + std::ptrdiff_t(top) * maskRowBytes, rows,
                                 maskRowBytes));
    }
    QCOMPARE(counted.size(), library.size());
    for (qsizetype i = 0; i < library.size(); ++i) {
        if (counted.at(i) != library.at(i)) {
            // Index i is cell (i % width, i / width) in the quarter-size grid.
            QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3 counted, %4 rendered")
                                 .arg(i % width)
                                 .arg(i / width)
                                 .arg(quint8(counted.at(i)))
                                 .arg(quint8(library.at(i)))));
        }
    }
}

void TestMaskCoverage::refusesRowsBeyondTheHeight()
{
    int rowsReceived = 0;
    // 16 × 6 pixels make 4 × 2 cells: 6 rows round up to two cell rows.
    MaskCoverage coverage(16, 6, [&](const char*, int count, int) {
        rowsReceived += count;
        return true;
    });
    const QByteArray rows(2 * 7, '\xFF');
    // Seven rows of 2 bytes (16 pixels) exceed the height of 6 and are refused.
    QVERIFY(!coverage.addRows(rows.constData(), 7, 2));
    QVERIFY(coverage.addRows(rows.constData(), 6, 2));
    // Two rows of cells: the top one of the two rows left over.
    QCOMPARE(rowsReceived, 2);
    // Once all six rows are in, any further row is refused.
    QVERIFY(!coverage.addRows(rows.constData(), 1, 2));
}

ZELMORA_TEST_MAIN(TestMaskCoverage)

#include "tst_maskcoverage.moc"

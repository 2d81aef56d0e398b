#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/convertedpdf.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QPluginLoader>
#include <QTemporaryDir>

using namespace zelmora::Test;

using Page = DjvuFixtures::Page;
using PageKind = DjvuFixtures::PageKind;

// Compound DjVu pages converted by the plug-in as the program loads it: the PDF keeps the page's
// layers apart (pdfimages lists them) and the page, drawn by Poppler, looks as djvulibre's own
// renderer draws it.
class TestDjvuLayers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsTheLayersApart_data();
    void keepsTheLayersApart();

private:
    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
};

void TestDjvuLayers::initTestCase()
{
    m_plugin = ConvertedPdf::loadPlugin(m_pluginLoader);
    QVERIFY(m_plugin);
    // The program makes the Temp folder at start-up.
    QVERIFY(QDir().mkpath(ConvertedPdf::tempFolder()));
    QVERIFY(m_folder.isValid());
}

void TestDjvuLayers::keepsTheLayersApart_data()
{
    QTest::addColumn<PageKind>("kind");
    // Each image of the page as "type encoding width x height", in the order pdfimages lists
    // them; a mask follows the image it masks.
    QTest::addColumn<QStringList>("images");

    // 900 x 1200 pixels: the background at a third of that, the foreground colours at a quarter.
    QTest::newRow("image foreground over a photograph")
        << PageKind::Compound
        << QStringList {QStringLiteral("image jpeg 300x400"), QStringLiteral("image image 225x300"),
                        QStringLiteral("mask jbig2 900x1200")};
    QTest::newRow("rainbow foreground over a photograph")
        << PageKind::RainbowCompound
        << QStringList {QStringLiteral("image jpeg 300x400"), QStringLiteral("image jpeg 225x300"),
                        QStringLiteral("mask jbig2 900x1200")};
    QTest::newRow("two colours over white") << PageKind::TwoColourText
                                            << QStringList {QStringLiteral("image image 225x300"),
                                                            QStringLiteral("mask jbig2 900x1200")};
    QTest::newRow("one colour over white")
        << PageKind::OneColourText << QStringList {QStringLiteral("stencil jbig2 900x1200")};
}

void TestDjvuLayers::keepsTheLayersApart()
{
    QFETCH(PageKind, kind);
    QFETCH(QStringList, images);

    DjvuFixtures fixtures(m_folder.path());
    const Page page {
        kind, QSize(900, 1200), 150, 0, {{QStringLiteral("layered"), 150, 300, 500, 380}}};
    const QString name = QStringLiteral("layers-%1.djvu").arg(int(kind));
    const QString path = fixtures.document(name, {page});
    QVERIFY(!path.isEmpty());

    const auto recorder = ConvertedPdf::convert(*m_plugin, path);
    QVERIFY(recorder);
    const auto pdf = ConvertedPdf::open(*recorder);
    QVERIFY(pdf);
    QStringList found;
    for (const ConvertedPdf::Image& image : ConvertedPdf::images(recorder->finalEvent().text)) {
        found.append(QStringLiteral("%1 %2 %3x%4")
                         .arg(image.type, image.encoding)
                         .arg(image.size.width())
                         .arg(image.size.height()));
    }
    QCOMPARE(found, images);
    if (kind == PageKind::TwoColourText) {
        // The two colours as a palette, one bit a pixel.
        const ConvertedPdf::Image colours
            = ConvertedPdf::images(recorder->finalEvent().text).first();
        QCOMPARE(colours.colour, QStringLiteral("index"));
        QCOMPARE(colours.bitsPerComponent, 1);
    }

    // The text layer lies over the layers as over a whole page.
    const std::unique_ptr<Poppler::Page> converted = pdf->page(0);
    QVERIFY(converted);
    QCOMPARE(converted->search(QStringLiteral("layered"), Poppler::Page::WholeWords).size(), 1);

    // At the page's own resolution the mask's edges fall on whole pixels in both renderings.
    const QImage drawn = converted->renderToImage(page.dpi, page.dpi);
    const QImage reference = ConvertedPdf::djvuRendering(path, 1, m_folder.path());
    const double difference = ConvertedPdf::meanDifference(drawn, reference, 4);
    QVERIFY2(difference >= 0 && difference < 4, qPrintable(QString::number(difference)));
}

ZELMORA_TEST_MAIN(TestDjvuLayers)
#include "tst_djvulayers.moc"

/*
 * Checks that the links and outline of DjVu documents survive conversion, read back through
 * Poppler. initTestCase loads the plug-in and makes the Temp folder. Each test then converts a
 * document through ConvertedPdf and reduces Poppler's links and outline items to short strings
 * with describe, describeLinks and describeOutline, so a whole page or outline is checked in one
 * QCOMPARE. One test runs pdf2djvu on a PDF built here; the others write map areas or bookmarks
 * into the mixed fixture pages.
 */
#include "plugin_api/idocumentplugin.h"
#include "tests/plugins/djvu/convertedpdf.h"
#include "tests/plugins/djvu/djvufixtures.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace zelmora::Test;

// The links and the outline of DjVu documents, converted by the plug-in as the program loads it
// and read back with Poppler as the viewer reads them: documents made by pdf2djvu from PDFs with
// an outline and links, and documents whose map areas and bookmarks djvused wrote, for the odd
// cases.
namespace {

// A link as the test describes it: "page N" (from 1) or "uri TEXT", and its area in points from
// the page's top-left corner, rounded.
QString describe(const Poppler::Link& link, const QSizeF& pageSize)
{
    // Poppler gives the area as fractions of the page, so it is scaled by the page size in points.
    // normalized() makes width and height positive when corners come in reverse order. For
    // example, a left edge of 0.125 on a 576-point-wide page gives 72.
    const QRectF area = link.linkArea().normalized();
    const QString where = QStringLiteral(" at %1,%2 %3x%4")
                              .arg(qRound(area.left() * pageSize.width()))
                              .arg(qRound(area.top() * pageSize.height()))
                              .arg(qRound(area.width() * pageSize.width()))
                              .arg(qRound(area.height() * pageSize.height()));
    // Goto links give their page counted from 1 and Browse links give their URL. Any other type
    // becomes other, so an unexpected link still shows up in the comparison.
    if (link.linkType() == Poppler::Link::Goto) {
        return QStringLiteral("page %1").arg(
                   static_cast<const Poppler::LinkGoto&>(link).destination().pageNumber())
            + where;
    }
    if (link.linkType() == Poppler::Link::Browse)
        return QStringLiteral("uri ") + static_cast<const Poppler::LinkBrowse&>(link).url() + where;
    return QStringLiteral("other") + where;
}

QStringList describeLinks(Poppler::Document& pdf, int pageIndex)
{
    const std::unique_ptr<Poppler::Page> page = pdf.page(pageIndex);
    QStringList links;
    // One string per link, in Poppler's order, which the expected lists follow.
    for (const auto& link : page->links())
        links.append(describe(*link, page->pageSizeF()));
    return links;
}

// The outline one entry a line, indented by depth: "title -> page N", "title -> uri TEXT" or
// "title" for an entry that leads nowhere.
void describeOutline(const QVector<Poppler::OutlineItem>& items, int depth, QStringList& lines)
{
    for (const Poppler::OutlineItem& item : items) {
        // Two spaces per level: a child of a top-level entry starts with two spaces, a grandchild
        // with four.
        QString line = QString(depth * 2, QLatin1Char(' ')) + item.name();
        // A page destination takes precedence over a URI. An entry with neither keeps only its
        // title.
        if (const auto destination = item.destination())
            line += QStringLiteral(" -> page %1").arg(destination->pageNumber());
        else if (!item.uri().isEmpty())
            line += QStringLiteral(" -> uri ") + item.uri();
        lines.append(line);
        // Children are written right after their parent, depth first, so the lines follow the
        // outline's order.
        describeOutline(item.children(), depth + 1, lines);
    }
}

} // namespace

class TestDjvuNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsWhatPdf2djvuKept();
    void followsMapAreas_data();
    void followsMapAreas();
    void keepsTheBookmarks();

private:
    // Kept loaded, as the program keeps its plug-ins.
    QPluginLoader m_pluginLoader {QStringLiteral(BRISQUEL_DJVU_PLUGIN)};
    IDocumentPlugin* m_plugin = nullptr;
    QTemporaryDir m_folder;
};

void TestDjvuNavigation::initTestCase()
{
    // The Temp folder, which the conversion uses, is made here as the program makes it at
    // start-up.
    m_plugin = ConvertedPdf::loadPlugin(m_pluginLoader);
    QVERIFY(m_plugin);
    QVERIFY(QDir().mkpath(ConvertedPdf::tempFolder()));
    QVERIFY(m_folder.isValid());
}

void TestDjvuNavigation::keepsWhatPdf2djvuKept()
{
    PdfBuilder builder;
    for (int page = 0; page < 4; ++page) {
        builder.addPage();
        builder.addText(page, QPointF(72, 100), 24, QStringLiteral("Page %1").arg(page + 1));
    }
    // Builder page indexes count from 0 while destinations count from 1: this link on the first
    // page to destination 3 is expected back as page 3.
    builder.addGoToLink(0, QRectF(72, 200, 144, 36), {3, {}, {}, true});
    builder.addUriLink(0, QRectF(72, 300, 216, 36), QStringLiteral("https://example.org/manual"));
    builder.addGoToLink(2, QRectF(300, 500, 100, 50), {1, {}, {}, true});
    PdfBuilder::Destination second {2, {}, {}, true};
    PdfBuilder::Destination third {3, {}, {}, true};
    PdfBuilder::Destination fourth {4, {}, {}, true};
    builder.setOutline(
        {{QStringLiteral("Introduction"),
          PdfBuilder::Destination {1, {}, {}, true},
          {{QStringLiteral("Background"), second, {}, {}}},
          {}},
         {QStringLiteral("Reference"), third, {{QStringLiteral("Commands"), fourth, {}, {}}}, {}}});
    const QString pdfPath = builder.saveIn(m_folder.path(), QStringLiteral("navigation.pdf"));
    QVERIFY(!pdfPath.isEmpty());
    const QString djvuPath = m_folder.filePath(QStringLiteral("navigation.djvu"));
    QProcess pdf2djvu;
    // At --dpi=72 one DjVu pixel is one point, so link areas can be compared in the PDF's own
    // numbers.
    pdf2djvu.start(QStringLiteral("pdf2djvu"),
                   {QStringLiteral("--dpi=72"), QStringLiteral("-o"), djvuPath, pdfPath});
    // Fails, showing the start error and pdf2djvu's standard error, if the tool does not finish
    // within the timeout or exits with a non-zero code.
    QVERIFY2(pdf2djvu.waitForFinished(ConvertedPdf::timeoutMs) && pdf2djvu.exitCode() == 0,
             qPrintable(pdf2djvu.errorString() + pdf2djvu.readAllStandardError()));

    const auto pdf = ConvertedPdf::convertedDocument(*m_plugin, djvuPath);
    QVERIFY(pdf);
    QCOMPARE(pdf->numPages(), 4);
    QStringList outline;
    describeOutline(pdf->outline(), 0, outline);
    QCOMPARE(outline,
             (QStringList {
                 QStringLiteral("Introduction -> page 1"), QStringLiteral("  Background -> page 2"),
                 QStringLiteral("Reference -> page 3"), QStringLiteral("  Commands -> page 4")}));
    // At 72 dpi a DjVu pixel is a point, so the areas come back as they were.
    QCOMPARE(describeLinks(*pdf, 0),
             (QStringList {QStringLiteral("page 3 at 72,200 144x36"),
                           QStringLiteral("uri https://example.org/manual at 72,300 216x36")}));
    // Only the first and third pages were given links, so the second must have none.
    QCOMPARE(describeLinks(*pdf, 1), QStringList());
    QCOMPARE(describeLinks(*pdf, 2), QStringList {QStringLiteral("page 1 at 300,500 100x50")});
}

void TestDjvuNavigation::followsMapAreas_data()
{
    QTest::addColumn<QByteArray>("area");
    // The link as describe() gives it; empty when there is to be none.
    QTest::addColumn<QString>("link");

    // Page 2 of the mixed pages: 800 x 600 pixels at 100 dpi, 576 x 432 points; DjVu's
    // rectangles are x y w h from the bottom-left corner.
    QTest::newRow("rectangle to a page by number")
        << QByteArray("(maparea \"#3\" \"\" (rect 100 100 200 50))")
        << QStringLiteral("page 3 at 72,324 144x36");
    // The rectangle row above works out like this, on the 600-pixel-high page. The left edge at
    // 100 px is 72 pt, a width of 200 px is 144 pt, and a height of 50 px is 36 pt. The top lies
    // 600 - 100 - 50 = 450 px below the page top, which is 324 pt. The oval has the same box, and
    // #+1 from page 2 leads to page 3.
    QTest::newRow("oval to the next page")
        << QByteArray("(maparea \"#+1\" \"\" (oval 100 100 200 50))")
        << QStringLiteral("page 3 at 72,324 144x36");
    // The points span x 100 to 300 and y 100 to 150, the same 200 x 50 box as the rectangle, and
    // #-1 from page 2 leads to page 1.
    QTest::newRow("polygon to the page before, by its bounding box")
        << QByteArray("(maparea \"#-1\" \"\" (poly 100 100 300 100 200 150))")
        << QStringLiteral("page 1 at 72,324 144x36");
    // The page file name p0001.djvu is expected to lead to the first page.
    QTest::newRow("text box to a page by its file name")
        << QByteArray("(maparea \"#p0001.djvu\" \"\" (text 100 100 200 50))")
        << QStringLiteral("page 1 at 72,324 144x36");
    QTest::newRow("URL with a target frame")
        << QByteArray("(maparea (url \"https://example.org/\" \"_blank\") \"\" (rect 100 100 200 "
                      "50))")
        << QStringLiteral("uri https://example.org/ at 72,324 144x36");
    // The space, the non-ASCII bytes and the escaped quotes must come out percent-encoded, while
    // parentheses, ? and & stay as written.
    QTest::newRow("URL with odd characters")
        << QByteArray("(maparea \"https://example.org/a b/\xc3\xbc?q=(1)&r=\\\"x\\\"\" \"\" (rect "
                      "100 100 200 50))")
        << QStringLiteral("uri https://example.org/a%20b/%C3%BC?q=(1)&r=%22x%22 at 72,324 144x36");
    // The mixed document has three pages, so #9, and #+2 from page 2, point past the end and must
    // give no link, as must an unknown name or an empty target.
    QTest::newRow("page beyond the last")
        << QByteArray("(maparea \"#9\" \"\" (rect 100 100 200 50))") << QString();
    QTest::newRow("distance beyond the last")
        << QByteArray("(maparea \"#+2\" \"\" (rect 100 100 200 50))") << QString();
    QTest::newRow("unknown page name")
        << QByteArray("(maparea \"#chapter\" \"\" (rect 100 100 200 50))") << QString();
    QTest::newRow("no target") << QByteArray("(maparea \"\" \"\" (rect 100 100 200 50))")
                               << QString();
}

void TestDjvuNavigation::followsMapAreas()
{
    QFETCH(QByteArray, area);
    QFETCH(QString, link);

    DjvuFixtures fixtures(m_folder.path());
    // Each row gets its own document, named from its data tag with every run of non-word
    // characters turned into a dash; for example, "oval to the next page" becomes
    // oval-to-the-next-page.
    const QString name
        = QString::fromUtf8(QTest::currentDataTag())
              .replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
    const QString path
        = fixtures.document(name + QStringLiteral(".djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!path.isEmpty());
    // The map area goes on page 2, which is index 1 for Poppler. Page 1 gets nothing and must stay
    // without links.
    QVERIFY(fixtures.setAnnotations(path, 2, area));

    const auto pdf = ConvertedPdf::convertedDocument(*m_plugin, path);
    QVERIFY(pdf);
    QCOMPARE(describeLinks(*pdf, 1), link.isEmpty() ? QStringList() : QStringList {link});
    QCOMPARE(describeLinks(*pdf, 0), QStringList());
}

void TestDjvuNavigation::keepsTheBookmarks()
{
    DjvuFixtures fixtures(m_folder.path());
    const QString path
        = fixtures.document(QStringLiteral("bookmarks.djvu"), DjvuFixtures::mixedPages());
    QVERIFY(!path.isEmpty());
    // Covers a non-ASCII title given as UTF-8 bytes, a target named by page file, three levels of
    // nesting, a target past the last page that has a child, and a URL containing a space.
    QVERIFY(fixtures.setOutline(path,
                                "(bookmarks"
                                " (\"Gr\xc3\xbc\xc3\x9f"
                                "e\" \"#1\""
                                "  (\"Second\" \"#p0002.djvu\""
                                "   (\"Third (deep)\" \"#3\")))"
                                " (\"Missing\" \"#9\" (\"Kept below it\" \"#+1\"))"
                                " (\"Web\" \"https://example.org/a b\"))"));

    const auto pdf = ConvertedPdf::convertedDocument(*m_plugin, path);
    QVERIFY(pdf);
    QStringList outline;
    describeOutline(pdf->outline(), 0, outline);
    // The entry pointing past the end keeps its title and its child but gets no target, and the
    // URL's space comes back as %20.
    QCOMPARE(outline,
             (QStringList {QStringLiteral("Gr\u00fc\u00dfe -> page 1"),
                           QStringLiteral("  Second -> page 2"),
                           QStringLiteral("    Third (deep) -> page 3"), QStringLiteral("Missing"),
                           QStringLiteral("  Kept below it -> page 2"),
                           QStringLiteral("Web -> uri https://example.org/a%20b")}));
}

ZELMORA_TEST_MAIN(TestDjvuNavigation)
#include "tst_djvunavigation.moc"

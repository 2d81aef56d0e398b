#include "main/documenttabwidget.h"
#include "main/leftpanel.h"
#include "main/thumbnailview.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentview.h"

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Page by page, two pages with a cover page, at 250 %: none of what a tab opens with.
void storeOtherModes()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                       QStringLiteral("zelmora"));
    settings.setValue(QStringLiteral("documentView/continuousMode"), false);
    settings.setValue(QStringLiteral("documentView/layoutMode"), int(TwoPagesWithCoverPageMode));
    settings.setValue(QStringLiteral("documentView/scaleMode"), int(ScaleFactorMode));
    settings.setValue(QStringLiteral("documentView/scaleFactor"), 2.5);
    settings.sync();
}

QString savePdf(const QString& folder, const QString& name, const QByteArray& pageLayout)
{
    PdfBuilder builder = needlesDocument(6);
    builder.setPageLayout(pageLayout);
    return builder.saveIn(folder, name);
}

} // namespace

// A tab opens its document continuous, one page wide and fitted to the page size, whatever
// modes the viewer settings kept from earlier views and whatever layout the document asks for.
// The modes are stored before the first view is made.
class TestDocumentTabModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aPlainViewTakesTheStoredModes();
    void tabOpensWithItsOwnModes_data();
    void tabOpensWithItsOwnModes();

private:
    QTemporaryDir m_folder;
};

void TestDocumentTabModes::initTestCase()
{
    storeOtherModes();
    QVERIFY(m_folder.isValid());
}

// Every tab stores its modes as the view's setters do; each test starts from the other ones.
void TestDocumentTabModes::init()
{
    storeOtherModes();
}

// Without the tab, a view starts with the stored modes: the tab's set-up is what changes them.
void TestDocumentTabModes::aPlainViewTakesTheStoredModes()
{
    const QString path = savePdf(m_folder.path(), QStringLiteral("plain.pdf"), {});
    DocumentView view;
    QVERIFY(view.open(path));

    QVERIFY(!view.continuousMode());
    QCOMPARE(view.layoutMode(), TwoPagesWithCoverPageMode);
    QCOMPARE(view.scaleMode(), ScaleFactorMode);
    QCOMPARE(view.scaleFactor(), 2.5);
    QCOMPARE(view.dragMode(), QGraphicsView::ScrollHandDrag);
}

void TestDocumentTabModes::tabOpensWithItsOwnModes_data()
{
    QTest::addColumn<QByteArray>("pageLayout");
    QTest::addColumn<bool>("delivered");

    QTest::newRow("no layout asked for") << QByteArray() << false;
    QTest::newRow("two pages asked for") << QByteArrayLiteral("TwoPageLeft") << false;
    QTest::newRow("two pages with a cover asked for")
        << QByteArrayLiteral("TwoColumnRight") << false;
    QTest::newRow("delivered as bytes") << QByteArrayLiteral("TwoPageRight") << true;
}

void TestDocumentTabModes::tabOpensWithItsOwnModes()
{
    QFETCH(QByteArray, pageLayout);
    QFETCH(bool, delivered);

    const QString path = savePdf(m_folder.path(),
                                 QString::fromLatin1(QTest::currentDataTag()) + ".pdf", pageLayout);
    DocumentTabWidget tab;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(delivered ? tab.openPdfData(path, file.readAll()) : tab.openPdfFile(path, path));

    const DocumentView& view = *tab.documentView();
    QVERIFY(view.continuousMode());
    QCOMPARE(view.layoutMode(), SinglePageMode);
    QCOMPARE(view.scaleMode(), FitToPageSizeMode);
    QCOMPARE(view.dragMode(), QGraphicsView::NoDrag);
    QCOMPARE(view.rubberBandMode(), ModifiersMode);
    QCOMPARE(tab.leftPanel()->thumbnailView()->scene(), view.thumbnailsScene());
}

ZELMORA_TEST_MAIN(TestDocumentTabModes)
#include "tst_documenttabmodes.moc"

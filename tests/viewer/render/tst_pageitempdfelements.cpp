/*
 * Builds a PDF with a page link, two filled text fields and a note, then loads its first page
 * through the PDF back end once for the whole test case. A page item over that page is driven with
 * real clicks and keys. The test checks the link signal, and that a field click opens editors over
 * both fields with focus on the clicked one. It also checks that Return and Escape close the field
 * and note overlays, with only the typed key counted as a change.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <algorithm>
#include <memory>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

// Areas in points of a Letter page, which is what item coordinates are at 72 dpi and zoom 1.
const QRectF linkArea(72.0, 72.0, 100.0, 20.0);
// The fields lie 60 points apart vertically, so a click at either centre hits only that field.
const QRectF nameArea(72.0, 200.0, 200.0, 24.0);
const QRectF cityArea(72.0, 260.0, 200.0, 24.0);
const QRectF noteArea(400.0, 400.0, 24.0, 24.0);

int proxyCount(const PageItem& item)
{
    const QList<QGraphicsItem*> children = item.childItems();
    // Counts only the direct children that are proxy widgets, that is, the open editors.
    return int(std::count_if(children.cbegin(), children.cend(), [](QGraphicsItem* child) {
        return qgraphicsitem_cast<QGraphicsProxyWidget*>(child) != nullptr;
    }));
}

// The editor whose proxy has the scene's focus.
QWidget* focusedEditor(const Test::InteractionScene& scene)
{
    // qgraphicsitem_cast yields null both when nothing has focus and when the focus item is no
    // proxy, and either case returns null.
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(scene.scene()->focusItem());
    return proxy != nullptr ? proxy->widget() : nullptr;
}

} // namespace

// A page of a real PDF file: its link, form fields and note through the PDF back end and the
// editing widgets that it makes.
class TestPageItemPdfElements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linksAndEditors();

private:
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_page;
};

void TestPageItemPdfElements::initTestCase()
{
    PdfBuilder builder;
    builder.addPage();
    builder.addPage();
    // The link's target carries 2, which the test expects back as the click signal's second
    // argument.
    builder.addGoToLink(0, linkArea, {2, {}, {}, false});
    PdfBuilder::FormField name;
    name.name = QStringLiteral("name");
    name.area = nameArea;
    name.text = QStringLiteral("Ada");
    builder.addFormField(0, name);
    // Copied from name, so city differs only in name, area and text.
    PdfBuilder::FormField city = name;
    city.name = QStringLiteral("city");
    city.area = cityArea;
    city.text = QStringLiteral("Paris");
    builder.addFormField(0, city);
    builder.addAnnotation(0,
                          {PdfBuilder::AnnotationKind::Note, noteArea, QStringLiteral("A note"),
                           QString(), QByteArray()});

    const QString path = builder.saveIn(m_directory.path(), QStringLiteral("elements.pdf"));
    // The settings come from a file in the temporary directory rather than from the user's own
    // settings.
    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    m_document.reset(loadPdfDocument(path, settings));
    QVERIFY(m_document != nullptr);
    // The page and document are kept for the whole test case and dropped in cleanupTestCase.
    m_page.reset(m_document->page(0));
    QVERIFY(m_page != nullptr);
}

void TestPageItemPdfElements::cleanupTestCase()
{
    // Jobs settle while the page and document still exist, and the page is released before the
    // document it came from.
    Test::settleJobs();
    m_page.reset();
    m_document.reset();
}

void TestPageItemPdfElements::linksAndEditors()
{
    Test::InteractionScene scene;
    auto* item = new PageItem(m_page.get(), 0);
    QVERIFY(scene.add(item));
    // An active window lets the clicked editor take the focus that focusedEditor reads.
    scene.view()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scene.view()));
    item->startLoadInteractiveElements();
    QVERIFY(Test::waitForElements(item));
    // qOverload picks the linkClicked overload taking (bool, int, qreal, qreal).
    QSignalSpy clicked(item, qOverload<bool, int, qreal, qreal>(&PageItem::linkClicked));
    QSignalSpy modified(item, &PageItem::wasModified);

    scene.click(linkArea.center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.constFirst().at(1).toInt(), 2);

    // Both fields get editors, the clicked one the focus; one typed key is one change.
    scene.click(nameArea.center());
    // Both the name field and the city field get an editor.
    QCOMPARE(proxyCount(*item), 2);
    auto* nameEditor = qobject_cast<QLineEdit*>(focusedEditor(scene));
    QVERIFY(nameEditor != nullptr);
    QCOMPARE(nameEditor->text(), QStringLiteral("Ada"));
    QTest::keyClick(nameEditor, Qt::Key_X);
    QCOMPARE(modified.count(), 1);

    // Return puts the editor away, and with it the overlay.
    QTest::keyClick(nameEditor, Qt::Key_Return);
    QVERIFY(!item->showsFormFieldOverlay());

    // The note's editor goes on Escape.
    scene.click(noteArea.center());
    QVERIFY(item->showsAnnotationOverlay());
    auto* noteEditor = qobject_cast<QPlainTextEdit*>(focusedEditor(scene));
    QVERIFY(noteEditor != nullptr);
    QCOMPARE(noteEditor->toPlainText(), QStringLiteral("A note"));
    QTest::keyClick(noteEditor, Qt::Key_Escape);
    QVERIFY(!item->showsAnnotationOverlay());
    // Still 1: neither Return nor opening and closing the note counted as a change.
    QCOMPARE(modified.count(), 1);
}

ZELMORA_TEST_MAIN(TestPageItemPdfElements)
#include "tst_pageitempdfelements.moc"

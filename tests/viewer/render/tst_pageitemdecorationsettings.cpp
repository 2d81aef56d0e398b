#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/decorationprobe.h"
#include "tests/viewer/render/interactionscene.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/render/pageitem.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

const QStringList names {QStringLiteral("first"), QStringLiteral("second"),
                         QStringLiteral("third")};
// Page fractions of three elements of a page of 400 × 600 points, far enough apart that an
// editor over one leaves the others free.
const QList<QRectF> boundaries {QRectF(0.1, 0.1, 0.2, 0.05), QRectF(0.25, 0.5, 0.5, 0.05),
                                QRectF(0.25, 0.8, 0.5, 0.05)};

// The texts of the editors laid over the item (the fake editors show the element's name or
// contents), and the one that has the focus.
QStringList editorTexts(const PageItem& item)
{
    QStringList texts;
    for (QGraphicsItem* const child : item.childItems()) {
        if (auto* const proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(child)) {
            texts.append(qobject_cast<const QLineEdit*>(proxy->widget())->text());
        }
    }
    texts.sort();
    return texts;
}

QString focusedEditorText(const QGraphicsScene& scene)
{
    auto* const proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(scene.focusItem());
    return proxy ? qobject_cast<const QLineEdit*>(proxy->widget())->text() : QString();
}

} // namespace

// The page item's settings other than the defaults, kept for the whole process: links and form
// fields are not outlined, a click on an annotation opens editors over all annotations of the
// page, and a click on a form field opens only that field's editor.
class TestPageItemDecorationSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outlinesSwitchedOff();
    void overlays_data();
    void overlays();
};

void TestPageItemDecorationSettings::initTestCase()
{
    presetViewerSettings({{QStringLiteral("pageItem/decorateLinks"), false},
                          {QStringLiteral("pageItem/decorateFormFields"), false},
                          {QStringLiteral("pageItem/annotationOverlay"), true},
                          {QStringLiteral("pageItem/formFieldOverlay"), false}});
}

void TestPageItemDecorationSettings::outlinesSwitchedOff()
{
    FakePage page(DecorationProbe::pageSize);
    DecorationProbe::addElements(&page);
    PageItem item(&page, 0);
    item.startLoadInteractiveElements();
    QVERIFY(waitForElements(&item));

    const QImage image = paintRendered(&item);
    QCOMPARE(DecorationProbe::box(image, Qt::red), QRect());
    QCOMPARE(DecorationProbe::box(image, Qt::blue), QRect());
    QCOMPARE(image.pixelColor(DecorationProbe::imageRect(item, DecorationProbe::link).topLeft()),
             QColor(Qt::white));
}

void TestPageItemDecorationSettings::overlays_data()
{
    QTest::addColumn<bool>("annotations");
    QTest::addColumn<QStringList>("afterSecond");
    QTest::addColumn<QStringList>("afterThird");

    QTest::newRow("annotations, all at once") << true << names << names;
    QTest::newRow("form fields, one at a time")
        << false << QStringList {names.at(1)} << QStringList {names.at(2)};
}

void TestPageItemDecorationSettings::overlays()
{
    QFETCH(bool, annotations);
    QFETCH(QStringList, afterSecond);
    QFETCH(QStringList, afterThird);

    FakePage page(QSizeF(400, 600));
    QList<FakeAnnotation::Setup> notes;
    QList<FakeFormField::Setup> fields;
    for (int index = 0; index < names.size(); ++index) {
        notes.append({boundaries.at(index), names.at(index), QSize(), true});
        fields.append({boundaries.at(index), names.at(index), QSize(), true});
    }
    if (annotations) {
        page.setAnnotations(notes);
    } else {
        page.setFormFields(fields);
    }
    auto* const item = new PageItem(&page, 0);
    InteractionScene scene;
    QVERIFY(scene.add(item));
    item->startLoadInteractiveElements();
    QVERIFY(waitForElements(item));
    scene.view()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(scene.view()));
    const auto centreOf = [item](int index) {
        return item->normalizedTransform().mapRect(boundaries.at(index)).center();
    };

    scene.click(centreOf(1));
    QCOMPARE(editorTexts(*item), afterSecond);
    QCOMPARE(focusedEditorText(*scene.scene()), names.at(1));

    scene.click(centreOf(2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(editorTexts(*item), afterThird);
    QCOMPARE(focusedEditorText(*scene.scene()), names.at(2));
    QCOMPARE(item->showsAnnotationOverlay(), annotations);
    QCOMPARE(item->showsFormFieldOverlay(), !annotations);
}

ZELMORA_TEST_MAIN(TestPageItemDecorationSettings)

#include "tst_pageitemdecorationsettings.moc"

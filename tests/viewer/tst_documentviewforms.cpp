#include "common/workpool.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/pdfsyntax.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/documentviewprobe.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "tests/viewer/pageitems.h"
#include "tests/viewer/render/focusededitor.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/documentview.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/render/pageitem.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace zelmora;
using namespace zelmora::Test;
using PdfSyntax::ref;

namespace {

// Where every generated field lies, in points from the top of a Letter page.
const QRectF fieldArea(72.0, 100.0, 300.0, 24.0);
const QString typedWord = QStringLiteral("Łódź 42");
// Inside a field near its left end, where its value begins and a label set right before it ends.
constexpr qreal clickInset = 2.0;

// Ends the process with a message when a test has not finished long after it should: a form that
// kept a worker of the pool for ever would otherwise keep the process from ending at all.
class Watchdog
{
public:
    Watchdog()
        : m_thread([this]() {
            std::unique_lock<std::mutex> locker(m_mutex);
            if (!m_stopped.wait_for(locker, std::chrono::milliseconds(tryTimeoutMs),
                                    [this]() { return m_stop; })) {
                qFatal("The form kept the view from closing");
            }
        })
    { }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> locker(m_mutex);
            m_stop = true;
        }
        m_stopped.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::thread m_thread;
};

// A one-page file of a form written object by object, with `form` as its /AcroForm (none when
// empty). Objects 1 to 5 are the catalogue, the page tree, the page (with `annotations` as its
// /Annots), its content ("Name:" ending just before the field) and Helvetica; `fields` follow from
// object 6 on.
QByteArray formFile(const QByteArray& form, const QByteArray& annotations,
                    const QList<QByteArray>& fields)
{
    const QByteArray content = "BT /F1 10 Tf 40.5 "
        + PdfSyntax::number(792.0 - fieldArea.bottom() + 7.0) + " Td (Name:) Tj ET";
    PdfObjectTable objects;
    const int catalog
        = objects.add("<< /Type /Catalog /Pages 2 0 R"
                      + (form.isEmpty() ? QByteArray() : " /AcroForm " + form) + " >>");
    objects.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
                " /Resources << /Font << /F1 5 0 R >> >> /Annots ["
                + annotations + "] >>");
    objects.add(PdfSyntax::stream(content));
    objects.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                " /Encoding /WinAnsiEncoding >>");
    for (const QByteArray& field : fields) {
        objects.add(field);
    }
    return PdfSyntax::file(objects, catalog);
}

// The entries of a text widget at `fieldArea` on the page, object 3.
QByteArray widgetEntries(int flags = 4)
{
    return "/Type /Annot /Subtype /Widget /Rect " + PdfSyntax::rectangle(fieldArea, 792.0) + " /F "
        + QByteArray::number(flags) + " /P 3 0 R";
}

QString saveFile(const QString& folder, const QString& name, const QByteArray& data)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() ? path : QString();
}

// The point of the viewport that shows `point` (page points) of the first page.
QPoint viewportPoint(const DocumentView& view, const QPointF& point)
{
    const PageItem* item = pageItems(view).constFirst();
    return view.mapFromScene(item->mapToScene(item->pageTransform().map(point)));
}

// Whether the item has loaded its links, annotations and fields, which the view starts when it
// first draws the page.
bool elementsLoaded(const PageItem* item)
{
    return QTest::qWaitFor([item]() { return item->findChild<QFutureWatcher<void>*>() != nullptr; },
                           tryTimeoutMs)
        && waitForElements(item, tryTimeoutMs);
}

// Where a person clicks into the field of the page called `name`, in points.
QPointF clickPoint(const Model::Page& page, const QString& name)
{
    QPointF centre;
    for (Model::FormField* field : page.formFields()) {
        const std::unique_ptr<Model::FormField> owned(field);
        if (field->name() == name) {
            const QRectF fraction = field->boundary();
            centre = QPointF(fraction.left() * page.size().width() + clickInset,
                             fraction.center().y() * page.size().height());
        }
    }
    return centre;
}

} // namespace

// Forms in a document view as a person uses them: a click on a text field shows its editor,
// what is typed shows in it, and the saved file holds it. First the shapes that form tools write,
// from fields of their own through inherited appearances and forms that need a repaired copy
// before Poppler can write them; then forms whose fields loop through their parents or kids,
// which must still open, draw, answer the mouse, save and close.
class TestDocumentViewForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void clickedFieldTakesTypedText_data();
    void clickedFieldTakesTypedText();
    void loopingFormOpensAndCloses_data();
    void loopingFormOpensAndCloses();

private:
    QString writeBuilt(const QString& name, const PdfBuilder::FormField& field,
                       const QByteArray& formResources, const QByteArray& formAppearance = {});

    QTemporaryDir m_directory;
    QString m_interactive;
};

void TestDocumentViewForms::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_interactive = writeInteractiveFixture(m_directory.path());
    QVERIFY(!m_interactive.isEmpty());
}

QString TestDocumentViewForms::writeBuilt(const QString& name, const PdfBuilder::FormField& field,
                                          const QByteArray& formResources,
                                          const QByteArray& formAppearance)
{
    PdfBuilder builder;
    builder.addPage();
    PdfBuilder::FormField typed = field;
    typed.name = QStringLiteral("typed");
    typed.area = fieldArea;
    builder.addFormField(0, typed);
    if (formResources != "sound") {
        builder.setFormResources(formResources);
    }
    builder.setFormAppearance(formAppearance);
    return builder.saveIn(m_directory.path(), name + QStringLiteral(".pdf"));
}

void TestDocumentViewForms::clickedFieldTakesTypedText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");

    const QString latex = QStringLiteral(ZELMORA_TEST_DATA_DIR "/latex-form.pdf");
    // The field "single" of the LaTeX form lies beside its label, near the top of the page.
    QTest::newRow("LaTeX form, single line") << latex << QPointF() << "single" << QString();
    QTest::newRow("LaTeX form, multi-line") << latex << QPointF() << "multi" << QString();
    QTest::newRow("LaTeX form, with a value") << latex << QPointF() << "filled"
                                              << "Ada";
    QTest::newRow("generated single line")
        << m_interactive << QPointF() << "name" << QStringLiteral("Ada");

    const QPointF inside(fieldArea.left() + clickInset, fieldArea.center().y());
    using Kind = PdfBuilder::FieldKind;
    using At = PdfBuilder::AppearanceAt;
    const struct
    {
        const char* name;
        Kind kind;
        At at;
        int widgets;
        const char* parent;
        QByteArray formResources;
        QByteArray fieldResources;
    } shapes[] = {
        {"appearance on the field", Kind::Text, At::Field, 0, "", "sound", {}},
        {"appearance only on the form", Kind::Text, At::Form, 0, "", "sound", {}},
        {"appearance on a parent of one widget", Kind::Text, At::Field, 1, "", "sound", {}},
        {"one field shown by two widgets", Kind::Text, At::Field, 2, "", "sound", {}},
        {"field under a named parent", Kind::Text, At::Parent, 0, "person", "sound", {}},
        {"multi-line", Kind::MultilineText, At::Field, 0, "", "sound", {}},
        {"comb", Kind::CombText, At::Field, 0, "", "sound", {}},
        {"password", Kind::PasswordText, At::Field, 0, "", "sound", {}},
        {"no form resources", Kind::Text, At::Field, 0, "", {}, {}},
        {"form resources without fonts", Kind::Text, At::Field, 0, "", "<< >>", {}},
        {"field resources without fonts", Kind::MultilineText, At::Field, 0, "", "sound", "<< >>"},
    };
    int index = 0;
    for (const auto& shape : shapes) {
        PdfBuilder::FormField field;
        field.kind = shape.kind;
        field.appearanceAt = shape.at;
        field.widgets = shape.widgets;
        field.parentName = QString::fromLatin1(shape.parent);
        field.maximumLength = shape.kind == Kind::CombText ? 16 : -1;
        field.resources = shape.fieldResources;
        const QString path
            = writeBuilt(QStringLiteral("shape-%1").arg(index++), field, shape.formResources);
        const QString name
            = field.parentName.isEmpty() ? QStringLiteral("typed") : field.parentName + ".typed";
        QTest::newRow(shape.name) << path << inside << name << QString();
    }

    // As LaTeX's l3pdffield package writes a text field: the field holds the appearance, at a
    // size with decimals, and one widget kid of no flags through an indirect /Kids array, and
    // nothing anywhere holds resources; Poppler can write it only from a repaired copy.
    for (const int flags : {0, 4}) {
        const QByteArray field = "<< /FT /Tx /T (textfield) /DA (/Helv 9.96 Tf 0 g) /Kids 8 0 R >>";
        const QByteArray widget
            = "<< " + widgetEntries(flags) + " /Parent 6 0 R /MK << /BC [0 0 1] >> >>";
        const QString path
            = saveFile(m_directory.path(), QStringLiteral("l3-%1.pdf").arg(flags),
                       formFile("<< /Fields [6 0 R] >>", "7 0 R", {field, widget, "[7 0 R]"}));
        QTest::addRow("one widget kid, no resources, flags %d", flags)
            << path << inside << "textfield" << QString();
    }
}

void TestDocumentViewForms::clickedFieldTakesTypedText()
{
    QFETCH(QString, path);
    QFETCH(QPointF, point);
    QFETCH(QString, field);
    QFETCH(QString, before);

    std::unique_ptr<DocumentView> view = openShownView(path);
    QVERIFY(view != nullptr);
    PageItem* item = pageItems(*view).constFirst();
    if (point.isNull()) {
        point = clickPoint(*item->page(), field);
    }
    // The click lands once the page has loaded its elements and, the pointer having come over
    // the page, its text, as a person's click does.
    QVERIFY(elementsLoaded(item));
    QTest::mouseMove(view->viewport(), viewportPoint(*view, point));
    item->startTextOrder();
    QTRY_VERIFY_WITH_TIMEOUT(item->isTextOrderReady(), tryTimeoutMs);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(*view, point));
    QWidget* editor = focusedEditor(*view->scene());
    QVERIFY(editor);
    QCOMPARE(editorText(editor), before);

    if (auto* lines = qobject_cast<QPlainTextEdit*>(editor)) {
        lines->moveCursor(QTextCursor::End);
    } else {
        qobject_cast<QLineEdit*>(editor)->end(false);
    }
    for (const QChar character : typedWord) {
        // With its text, as a keyboard layout that has the letter delivers it.
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
    QCOMPARE(editorText(editor), before + typedWord);
    QTest::keyClick(editor, Qt::Key_Escape);

    const QString copy = m_directory.filePath(QStringLiteral("typed.pdf"));
    QVERIFY(view->save(copy, true));
    QCOMPARE(interactiveValues(copy).value(field), before + typedWord);
    view.reset();
    QVERIFY(workPool()->waitForDone(tryTimeoutMs));
}

void TestDocumentViewForms::loopingFormOpensAndCloses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("told");

    const QByteArray form = "<< /Fields [6 0 R] /DA (/Helv 10 Tf 0 g)"
                            " /DR << /Font << /Helv 5 0 R >> >> >>";
    const QByteArray text = widgetEntries() + " /FT /Tx /V (Ada)";
    const struct
    {
        const char* name;
        QByteArray form;
        QByteArray annotations;
        QList<QByteArray> fields;
    } shapes[] = {
        {"parent loop of two",
         form,
         "6 0 R",
         {"<< " + text + " /T (a) /Parent 7 0 R >>", "<< /T (p) /Kids [6 0 R] /Parent 6 0 R >>"}},
        {"parent loop of three",
         "<< /Fields [8 0 R] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
         "6 0 R",
         {"<< " + text + " /T (a) /Parent 7 0 R >>", "<< /T (p) /Kids [6 0 R] /Parent 8 0 R >>",
          "<< /T (q) /Kids [7 0 R] /Parent 6 0 R >>"}},
        {"its own parent", form, "6 0 R", {"<< " + text + " /T (a) /Parent 6 0 R >>"}},
        {"kids cycle",
         form,
         "7 0 R",
         {"<< /FT /Tx /T (p) /Kids [7 0 R] >>",
          "<< " + widgetEntries() + " /T (k) /Parent 6 0 R /Kids [6 0 R] >>"}},
        {"its own kid", form, "6 0 R", {"<< " + text + " /T (a) /Kids [6 0 R] >>"}},
        {"loop reached only through the page",
         "<< /Fields [] /DA (/Helv 10 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>",
         "6 0 R",
         {"<< " + text + " /T (a) /Parent 7 0 R >>", "<< /T (p) /Kids [6 0 R] /Parent 6 0 R >>"}},
        // Without a form the file is not checked; Poppler still makes a field of the widget.
        {"loop under a widget of no form",
         {},
         "6 0 R",
         {"<< " + text + " /T (a) /Parent 7 0 R >>", "<< /T (p) /Kids [6 0 R] /Parent 6 0 R >>"}},
    };
    int index = 0;
    for (const auto& shape : shapes) {
        QTest::newRow(shape.name) << saveFile(m_directory.path(),
                                              QStringLiteral("loop-%1.pdf").arg(index++),
                                              formFile(shape.form, shape.annotations, shape.fields))
                                  << !shape.form.isEmpty();
    }
}

void TestDocumentViewForms::loopingFormOpensAndCloses()
{
    QFETCH(QString, path);
    QFETCH(bool, told);

    const Watchdog watchdog;
    // The check tells that the form loops, which keeps every field of it from Poppler.
    if (told) {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("loop through their parents or kids")));
    }
    std::unique_ptr<DocumentView> view = openShownView(path);
    QVERIFY(view != nullptr);
    PageItem* item = pageItems(*view).constFirst();
    // Drawn, its elements loaded, hovered, its text read and clicked.
    QVERIFY(!item->page()->render(72.0, 72.0, Rotation0, QRect()).isNull());
    QVERIFY(elementsLoaded(item));
    const QPoint centre = viewportPoint(*view, fieldArea.center());
    QTest::mouseMove(view->viewport(), centre);
    item->startTextOrder();
    QTRY_VERIFY_WITH_TIMEOUT(item->isTextOrderReady(), tryTimeoutMs);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    if (QWidget* editor = focusedEditor(*view->scene())) {
        QTest::keyClicks(editor, QStringLiteral("Typed"));
        QTest::keyClick(editor, Qt::Key_Escape);
    }

    const QString copy = m_directory.filePath(QStringLiteral("looping.pdf"));
    QVERIFY(view->save(copy, true));
    view.reset();
    QVERIFY(workPool()->waitForDone(tryTimeoutMs));
}

ZELMORA_TEST_MAIN(TestDocumentViewForms)
#include "tst_documentviewforms.moc"

/*
 * Tests the PDF model's annotations and form fields against a fixture written once per run. It
 * covers which elements a page hands out, their normalised boundaries, the editor widget each kind
 * yields, how edits reach the document and a saved file, and how adding or removing annotations is
 * refused. init() opens the document and both pages before each test, and cleanup() drops them in
 * reverse. annotations() and formField() park every element they return in m_elements, so the test
 * owns those elements until cleanup.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "tests/viewer/model/pdf/lockprobe.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "viewer/model/annotation.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfannotation.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfformfield.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>

#include <poppler-annotation.h>
#include <poppler-form.h>
#include <poppler-qt6.h>

using namespace zelmora;

class TestPdfAnnotations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageHandsOutOnlyEditableElements();
    void boundariesAreNormalised();

    void widgetForEachFieldKind_data();
    void widgetForEachFieldKind();
    void widgetForEachAnnotationKind_data();
    void widgetForEachAnnotationKind();

    void typingIntoANoteWritesThenSignalsOnce();
    void annotationWidgetGoesSoonAfterItsAnnotation();

    void addingAndRemovingIsRefusedWithAnInformationBox();
    void editsReachTheFileOnlyWhenSavedWithChanges();

private:
    QList<Model::Annotation*> annotations() const;
    Model::FormField* formField(const QString& name) const;

    QTemporaryDir m_directory;
    QString m_fixture;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_page;
    std::unique_ptr<Model::Page> m_secondPage;
    // Mutable so the const helpers annotations() and formField() can take ownership of what the
    // page hands them.
    mutable std::vector<std::unique_ptr<QObject>> m_elements;
};

namespace {

QStringList contentsOf(const QList<Model::Annotation*>& annotations)
{
    QStringList contents;
    for (const Model::Annotation* annotation : annotations) {
        contents.append(annotation->contents());
    }
    return contents;
}

} // namespace

void TestPdfAnnotations::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_fixture = Test::writeInteractiveFixture(m_directory.path());
    QVERIFY(!m_fixture.isEmpty());
}

void TestPdfAnnotations::init()
{
    // Each test gets a freshly loaded document, so edits made in one test never show up in the
    // next.
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(m_fixture));
    QVERIFY(m_document);
    m_page.reset(m_document->page(0));
    m_secondPage.reset(m_document->page(1));
    QVERIFY(m_page && m_secondPage);
}

// Elements and their widgets go before the pages, and the pages before their document.
void TestPdfAnnotations::cleanup()
{
    m_elements.clear();
    m_secondPage.reset();
    m_page.reset();
    m_document.reset();
}

QList<Model::Annotation*> TestPdfAnnotations::annotations() const
{
    // Every annotation goes into m_elements, so callers get raw pointers that stay valid until
    // cleanup().
    const QList<Model::Annotation*> annotations = m_page->annotations();
    for (Model::Annotation* annotation : annotations) {
        m_elements.emplace_back(annotation);
    }
    return annotations;
}

Model::FormField* TestPdfAnnotations::formField(const QString& name) const
{
    Model::FormField* found = nullptr;
    // Takes ownership of every field, not only the match; the last field with the name wins, and
    // nullptr is returned when none matches.
    for (Model::FormField* field : m_page->formFields()) {
        m_elements.emplace_back(field);
        if (field->name() == name) {
            found = field;
        }
    }
    return found;
}

void TestPdfAnnotations::pageHandsOutOnlyEditableElements()
{
    // The fixture's square and link are not among the annotations a page hands out.
    QCOMPARE(contentsOf(annotations()), QStringList({"A note", "A highlight", "An attachment"}));

    QStringList names;
    for (Model::FormField* field : m_page->formFields()) {
        m_elements.emplace_back(field);
        names.append(field->name());
    }
    // The read-only, hidden, file select, push button and signature fields are left out. The radio
    // buttons appear under their own names "1", "2" and "3".
    QCOMPARE(names,
             QStringList({"name", "address", "secret", "agree", "colour", "size", "toppings",
                          "single", "1", "2", "3"}));

    QVERIFY(m_secondPage->annotations().isEmpty());
    QVERIFY(m_secondPage->formFields().isEmpty());
}

void TestPdfAnnotations::boundariesAreNormalised()
{
    const QRectF note = annotations().first()->boundary();
    // Boundaries are divided by the 612 by 792 page size; the note placed at (300, 60) points
    // comes out at about (0.490, 0.0758).
    QCOMPARE(note.topLeft(), QPointF(300.0 / 612.0, 60.0 / 792.0));
    QCOMPARE(note.size(), QSizeF(20.0 / 612.0, 20.0 / 792.0));

    const QRectF name = formField(QStringLiteral("name"))->boundary();
    // "name" is the first field addField placed, at x 72 and top 120.
    QCOMPARE(name.topLeft(), QPointF(72.0 / 612.0, 120.0 / 792.0));
    QCOMPARE(name.size(), QSizeF(200.0 / 612.0, 20.0 / 792.0));
}

// Every kind, also those that the page holds back, straight from Poppler.
void TestPdfAnnotations::widgetForEachFieldKind_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("widget");

    QTest::newRow("text") << "name"
                          << "zelmora::NormalTextFieldWidget";
    QTest::newRow("multi-line text") << "address"
                                     << "zelmora::MultilineTextFieldWidget";
    QTest::newRow("password") << "secret"
                              << "zelmora::NormalTextFieldWidget";
    // An empty class name means createWidget() is expected to return no widget for that kind.
    QTest::newRow("file select") << "upload"
                                 << "";
    QTest::newRow("check box") << "agree"
                               << "zelmora::CheckBoxChoiceFieldWidget";
    QTest::newRow("push button") << "submit"
                                 << "";
    QTest::newRow("combo box") << "colour"
                               << "zelmora::ComboBoxChoiceFieldWidget";
    QTest::newRow("list box") << "toppings"
                              << "zelmora::ListBoxChoiceFieldWidget";
    QTest::newRow("signature") << "signature"
                               << "";
    // Matched against Poppler's fully qualified name, so the second radio button is "shipping.2".
    QTest::newRow("radio button") << "shipping.2"
                                  << "zelmora::RadioChoiceFieldWidget";
}

void TestPdfAnnotations::widgetForEachFieldKind()
{
    QFETCH(QString, field);
    QFETCH(QString, widget);

    // Goes to Poppler directly so that kinds the page holds back can still be wrapped in a
    // PdfFormField.
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(m_fixture);
    QVERIFY(document);
    Model::PdfInstancePool pool(std::move(document), Model::PdfSource());
    std::vector<std::unique_ptr<Poppler::FormField>> fields;
    {
        // The lease lives only inside the braces, so it is given back before the field is wrapped
        // and its widget made.
        const Model::PdfInstancePool::Lease lease = pool.acquirePrimary();
        QVERIFY(lease.page(0));
        fields = lease.page(0)->formFields();
    }
    std::unique_ptr<Model::PdfFormField> formField;
    for (std::unique_ptr<Poppler::FormField>& popplerField : fields) {
        if (popplerField->fullyQualifiedName() == field) {
            formField = std::make_unique<Model::PdfFormField>(&pool, std::move(popplerField));
        }
    }
    QVERIFY(formField);

    const std::unique_ptr<QWidget> editor(formField->createWidget());
    // Compares the widget's class name, or an empty string when no widget was made.
    QCOMPARE(editor ? QString::fromLatin1(editor->metaObject()->className()) : QString(), widget);
}

void TestPdfAnnotations::widgetForEachAnnotationKind_data()
{
    QTest::addColumn<int>("subtype");
    QTest::addColumn<QString>("widget");

    QTest::newRow("note") << int(Poppler::Annotation::AText) << "zelmora::AnnotationWidget";
    QTest::newRow("highlight") << int(Poppler::Annotation::AHighlight)
                               << "zelmora::AnnotationWidget";
    QTest::newRow("file attachment")
        << int(Poppler::Annotation::AFileAttachment) << "zelmora::FileAttachmentAnnotationWidget";
    // Squares and links are expected to get no editor widget.
    QTest::newRow("square") << int(Poppler::Annotation::AGeom) << "";
    QTest::newRow("link") << int(Poppler::Annotation::ALink) << "";
}

void TestPdfAnnotations::widgetForEachAnnotationKind()
{
    QFETCH(int, subtype);
    QFETCH(QString, widget);

    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(m_fixture);
    QVERIFY(document);
    Model::PdfInstancePool pool(std::move(document), Model::PdfSource());
    std::vector<std::unique_ptr<Poppler::Annotation>> annotations;
    {
        const Model::PdfInstancePool::Lease lease = pool.acquirePrimary();
        QVERIFY(lease.page(0));
        annotations = lease.page(0)->annotations();
    }
    std::unique_ptr<Model::PdfAnnotation> annotation;
    for (std::unique_ptr<Poppler::Annotation>& popplerAnnotation : annotations) {
        if (popplerAnnotation->subType() == subtype) {
            annotation
                = std::make_unique<Model::PdfAnnotation>(&pool, std::move(popplerAnnotation));
        }
    }
    QVERIFY(annotation);

    const std::unique_ptr<QWidget> editor(annotation->createWidget());
    QCOMPARE(editor ? QString::fromLatin1(editor->metaObject()->className()) : QString(), widget);
}

void TestPdfAnnotations::typingIntoANoteWritesThenSignalsOnce()
{
    // The note is the first annotation the page hands out.
    Model::Annotation* const note = annotations().first();
    const std::unique_ptr<QWidget> widget(note->createWidget());
    auto* const editor = qobject_cast<QPlainTextEdit*>(widget.get());
    QVERIFY(editor);
    QCOMPARE(editor->toPlainText(), QStringLiteral("A note"));

    QStringList contentsWhenSignalled;
    connect(note, &Model::Annotation::wasModified, this,
            [&] { contentsWhenSignalled.append(note->contents()); });

    editor->show();
    QTest::keyClick(editor, Qt::Key_S);

    // One entry means wasModified fired exactly once, and by then the contents already held the
    // new text.
    QCOMPARE(contentsWhenSignalled, QStringList({"A notes"}));
    QCOMPARE(note->contents(), QStringLiteral("A notes"));
}

void TestPdfAnnotations::annotationWidgetGoesSoonAfterItsAnnotation()
{
    const QList<Model::Annotation*> all = m_page->annotations();
    QCOMPARE(all.size(), 3);
    // Owned here rather than in m_elements, so the annotations can be destroyed in the middle of
    // the test.
    std::vector<std::unique_ptr<Model::Annotation>> owned(all.cbegin(), all.cend());

    // The widgets belong to no one in the test; QPointer turns null once a widget is deleted.
    const QPointer<QWidget> note = owned.at(0)->createWidget();
    const QPointer<QWidget> attachment = owned.at(2)->createWidget();
    QVERIFY(note && attachment);

    owned.clear();
    // Both widgets still exist right after their annotations go, because their deletion is
    // deferred.
    QVERIFY(note && attachment);
    // Delivering the pending DeferredDelete events is what finally removes both widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!note);
    QVERIFY(!attachment);
}

void TestPdfAnnotations::addingAndRemovingIsRefusedWithAnInformationBox()
{
    const QString expectedText = QStringLiteral("Version 0.20.1 or higher of the Poppler library "
                                                "is required to add or remove annotations.");
    std::vector<std::unique_ptr<Test::LockProbe>> probes;
    QList<bool> lockFree;
    bool answer = true;
    {
        // Runs while each box is open: it starts a probe that searches the second page from
        // another thread. finished() returning true means the box was shown without the document
        // lock held.
        const Test::MessageBoxCloser closer([&] {
            probes.push_back(std::make_unique<Test::LockProbe>(
                [this] { m_secondPage->search(QStringLiteral("Second"), false, false); }));
            lockFree.append(probes.back()->finished());
        });
        // Both calls are meant to return false, so || evaluates both; two calls give two boxes,
        // and that is why two titles and texts are expected.
        answer = m_page->canAddAndRemoveAnnotations() || m_page->canAddAndRemoveAnnotations();
        QCOMPARE(closer.titles(), QStringList({"Information", "Information"}));
        QCOMPARE(closer.texts(), QStringList({expectedText, expectedText}));
    }
    QVERIFY(!answer);
    // One probe per box, and each finished in time.
    QCOMPARE(lockFree, QList<bool>({true, true}));

    QVERIFY(!m_page->addTextAnnotation(QRectF(0.1, 0.1, 0.1, 0.1), Qt::yellow));
    QVERIFY(!m_page->addHighlightAnnotation(QRectF(0.1, 0.1, 0.1, 0.1), Qt::yellow));
    // The pointer handed in is owned by m_elements, and the page still lists all three annotations
    // afterwards.
    m_page->removeAnnotation(annotations().first());
    QCOMPARE(contentsOf(annotations()), QStringList({"A note", "A highlight", "An attachment"}));

    const QString copy = m_directory.filePath(QStringLiteral("removed.pdf"));
    // The saved copy is reloaded to show the refusal also holds in the file.
    QVERIFY(m_document->save(copy, true));
    const std::unique_ptr<Model::Document> reloaded(
        PdfDocumentFactory::instance()->loadDocument(copy));
    const std::unique_ptr<Model::Page> page(reloaded->page(0));
    const QList<Model::Annotation*> reloadedAnnotations = page->annotations();
    // Declared last so these annotations are destroyed before the reloaded page and document.
    const std::vector<std::unique_ptr<Model::Annotation>> owned(reloadedAnnotations.cbegin(),
                                                                reloadedAnnotations.cend());
    QCOMPARE(contentsOf(reloadedAnnotations),
             QStringList({"A note", "A highlight", "An attachment"}));
}

// The editors change the document that the model holds; saving with changes writes them out.
void TestPdfAnnotations::editsReachTheFileOnlyWhenSavedWithChanges()
{
    std::vector<std::unique_ptr<QWidget>> widgets;
    // Every editor is kept in widgets until the test ends, which is before cleanup() clears the
    // elements they edit. Annotations take their own branch; anything else is taken to be a form
    // field.
    const auto editor = [&](QObject* element) -> QWidget* {
        auto* const annotation = qobject_cast<Model::Annotation*>(element);
        widgets.emplace_back(annotation ? annotation->createWidget()
                                        : qobject_cast<Model::FormField*>(element)->createWidget());
        return widgets.back().get();
    };

    qobject_cast<QPlainTextEdit*>(editor(annotations().first()))
        ->setPlainText(QStringLiteral("Rewritten note"));
    qobject_cast<QLineEdit*>(editor(formField(QStringLiteral("name"))))
        ->setText(QStringLiteral("Grace"));
    qobject_cast<QPlainTextEdit*>(editor(formField(QStringLiteral("address"))))
        ->setPlainText(QStringLiteral("Harbour Road\n2"));
    qobject_cast<QAbstractButton*>(editor(formField(QStringLiteral("agree"))))->setChecked(false);
    qobject_cast<QComboBox*>(editor(formField(QStringLiteral("colour"))))->setCurrentIndex(2);
    // Selecting olives as well as the chosen ham and cheese gives "0 1 2".
    qobject_cast<QListWidget*>(editor(formField(QStringLiteral("toppings"))))
        ->item(1)
        ->setSelected(true);
    // Radio "1" starts on; checking "3" in the same group must turn it off.
    const QWidget* const firstRadio = editor(formField(QStringLiteral("1")));
    qobject_cast<QAbstractButton*>(editor(formField(QStringLiteral("3"))))->setChecked(true);
    QVERIFY(!qobject_cast<const QAbstractButton*>(firstRadio)->isChecked());

    const QString withChanges = m_directory.filePath(QStringLiteral("with-changes.pdf"));
    const QString withoutChanges = m_directory.filePath(QStringLiteral("without-changes.pdf"));
    QVERIFY(m_document->save(withChanges, true));
    // The second argument decides whether edits are written; this copy is saved without them.
    QVERIFY(m_document->save(withoutChanges, false));

    Test::InteractiveValues expected = Test::interactiveValues(m_fixture);
    // Without changes, the saved file reads back exactly like the fixture.
    QCOMPARE(Test::interactiveValues(withoutChanges), expected);

    expected.insert(QStringLiteral("note"), QStringLiteral("Rewritten note"));
    expected.insert(QStringLiteral("name"), QStringLiteral("Grace"));
    expected.insert(QStringLiteral("address"), QStringLiteral("Harbour Road\n2"));
    expected.insert(QStringLiteral("agree"), QStringLiteral("off"));
    // Index 2 is the third colour in the list.
    expected.insert(QStringLiteral("colour"), QStringLiteral("2"));
    expected.insert(QStringLiteral("toppings"), QStringLiteral("0 1 2"));
    // Radio buttons are keyed by their fully qualified names, so the moved choice shows as one off
    // and one on.
    expected.insert(QStringLiteral("shipping.1"), QStringLiteral("off"));
    expected.insert(QStringLiteral("shipping.3"), QStringLiteral("on"));
    QCOMPARE(Test::interactiveValues(withChanges), expected);
}

ZELMORA_TEST_MAIN(TestPdfAnnotations)
#include "tst_pdfannotations.moc"

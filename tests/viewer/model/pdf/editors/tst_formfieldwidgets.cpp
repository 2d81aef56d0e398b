/*
 * Tests the editors that PDF form fields create. Before each test, init loads the fixture into a
 * fresh instance pool and wraps every Poppler field of the first page in a PdfFormField, keyed by
 * fully qualified name, and cleanup drops editors, then fields, then the pool. Most tests compare
 * what an editor shows, or what a Poppler field holds, with Test::valueOf and count wasModified
 * signals. The two radio tests instead load the fixture through the document factory and take two
 * independent sets of fields over one page, to check that a radio group spans them.
 */
#include "tests/support/testenvironment.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/model/pdf/pdfformfield.h"
#include "viewer/model/pdf/pdfinstancepool.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <poppler-form.h>
#include <poppler-qt6.h>

using namespace zelmora;

using Edit = std::function<void(QWidget*)>;
// Registering Edit lets it serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Edit)

class TestFormFieldWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorShowsTheFieldAndWritesNothing_data();
    void editorShowsTheFieldAndWritesNothing();
    void textFieldTakesLengthAndEchoMode();

    void oneEditWritesThenSignalsOnce_data();
    void oneEditWritesThenSignalsOnce();

    void escapeHidesEveryEditor_data();
    void escapeHidesEveryEditor();
    void returnAndTabInTextFields();

    void radioGroupStaysExclusiveAcrossPageItems();
    void radioWidgetThatOutlivesItsFieldLeavesTheNewerWidget();

private:
    // popplerField points into the Poppler field that formField owns, so it stays valid only while
    // formField lives.
    struct Field
    {
        Poppler::FormField* popplerField = nullptr;
        std::unique_ptr<Model::PdfFormField> formField;
    };

    // The editor of a field of the fixture's first page, by fully qualified name.
    QWidget* editor(const QString& name);

    // The fixture is written once per run into this directory; the radio test also saves its copy
    // here.
    QTemporaryDir m_directory;
    QString m_fixture;
    std::unique_ptr<Model::PdfInstancePool> m_pool;
    std::map<QString, Field> m_fields;
    // Editors are kept until cleanup, which destroys them before the fields they were made from.
    std::vector<std::unique_ptr<QWidget>> m_editors;
};

namespace {

// What an editor shows, in the form of Test::valueOf.
QString shownValue(const QWidget* editor)
{
    // Each widget class is tried in turn; a widget of none of these classes shows an empty string.
    if (const auto* lineEdit = qobject_cast<const QLineEdit*>(editor)) {
        return lineEdit->text();
    }
    if (const auto* textEdit = qobject_cast<const QPlainTextEdit*>(editor)) {
        return textEdit->toPlainText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(editor)) {
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    }
    if (const auto* comboBox = qobject_cast<const QComboBox*>(editor)) {
        // A combo box with no current item shows "-1".
        return QString::number(comboBox->currentIndex());
    }
    if (const auto* listWidget = qobject_cast<const QListWidget*>(editor)) {
        // Selected rows are joined by spaces, so rows 0 and 2 give "0 2" and no selection gives
        // "".
        QStringList rows;
        for (int row = 0; row < listWidget->count(); ++row) {
            if (listWidget->item(row)->isSelected()) {
                rows.append(QString::number(row));
            }
        }
        return rows.join(QLatin1Char(' '));
    }
    return {};
}

// Form fields of a model page, owned, by name.
class OwnedFields
{
public:
    // Each pointer that formFields() returns is taken into a unique_ptr, so two OwnedFields over
    // one page hold separate field objects.
    explicit OwnedFields(const Model::Page& page)
    {
        for (Model::FormField* field : page.formFields()) {
            m_fields.emplace_back(field);
        }
    }

    // Linear search on name() that returns the first match, or nullptr when no field has that
    // name.
    Model::FormField* operator[](const QString& name) const
    {
        for (const std::unique_ptr<Model::FormField>& field : m_fields) {
            if (field->name() == name) {
                return field.get();
            }
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<Model::FormField>> m_fields;
};

// Yields nullptr for a widget that is not a button; callers use the result directly.
QAbstractButton* button(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget);
}

} // namespace

void TestFormFieldWidgets::initTestCase()
{
    QVERIFY(m_directory.isValid());
    m_fixture = Test::writeInteractiveFixture(m_directory.path());
    QVERIFY(!m_fixture.isEmpty());
}

void TestFormFieldWidgets::init()
{
    // A fresh Poppler document for each test keeps one test's edits out of the next.
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(m_fixture);
    QVERIFY(document);
    m_pool = std::make_unique<Model::PdfInstancePool>(std::move(document), Model::PdfSource());
    std::vector<std::unique_ptr<Poppler::FormField>> fields;
    {
        // The lease ends at the closing brace, so the primary instance is not held while fields
        // are wrapped or while the test runs.
        const Model::PdfInstancePool::Lease lease = m_pool->acquirePrimary();
        Poppler::Page* page = lease.page(0);
        QVERIFY(page);
        fields = page->formFields();
    }
    for (std::unique_ptr<Poppler::FormField>& field : fields) {
        // operator[] creates the entry; a repeated name replaces the earlier entry and destroys
        // its form field.
        Field& entry = m_fields[field->fullyQualifiedName()];
        // The raw pointer must be taken before the move below leaves field empty.
        entry.popplerField = field.get();
        entry.formField = std::make_unique<Model::PdfFormField>(m_pool.get(), std::move(field));
    }
}

void TestFormFieldWidgets::cleanup()
{
    m_editors.clear();
    m_fields.clear();
    // Fields go before the pool because each was given the pool's raw pointer.
    m_pool.reset();
}

QWidget* TestFormFieldWidgets::editor(const QString& name)
{
    // The widget is owned here, not by the caller, so it outlives the returned pointer until
    // cleanup.
    m_editors.emplace_back(m_fields[name].formField->createWidget());
    return m_editors.back().get();
}

void TestFormFieldWidgets::editorShowsTheFieldAndWritesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text") << "name"
                          << "Ada";
    QTest::newRow("multi-line text") << "address"
                                     << "Main Street\n1";
    QTest::newRow("check box") << "agree"
                               << "on";
    QTest::newRow("combo box") << "colour"
                               << "1";
    // "-1" is the combo box with no current item, as shownValue reports it.
    QTest::newRow("combo box without a choice") << "size"
                                                << "-1";
    QTest::newRow("multi-select list box") << "toppings"
                                           << "0 2";
    QTest::newRow("list box without a choice") << "single"
                                               << "";
    QTest::newRow("radio button on") << "shipping.1"
                                     << "on";
    QTest::newRow("radio button off") << "shipping.2"
                                      << "off";
}

void TestFormFieldWidgets::editorShowsTheFieldAndWritesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, shown);

    const Field& entry = m_fields[field];
    // The stored value is read before the editor exists, so the later comparison shows that
    // creating it wrote nothing.
    const QString stored = Test::valueOf(*entry.popplerField);
    // The spy is attached first, so a signal sent during creation would be counted.
    const QSignalSpy modified(entry.formField.get(), &Model::FormField::wasModified);

    const QWidget* const widget = editor(field);
    QVERIFY(widget);
    QCOMPARE(shownValue(widget), shown);
    QCOMPARE(Test::valueOf(*entry.popplerField), stored);
    QCOMPARE(modified.count(), 0);
}

void TestFormFieldWidgets::textFieldTakesLengthAndEchoMode()
{
    const auto* const name = qobject_cast<QLineEdit*>(editor(QStringLiteral("name")));
    const auto* const secret = qobject_cast<QLineEdit*>(editor(QStringLiteral("secret")));
    QVERIFY(name && secret);
    // The fixture's "name" field limits input to 20 characters, and the editor carries that limit
    // over.
    QCOMPARE(name->maxLength(), 20);
    QCOMPARE(name->echoMode(), QLineEdit::Normal);
    QCOMPARE(secret->echoMode(), QLineEdit::Password);

    auto* const list = qobject_cast<QListWidget*>(editor(QStringLiteral("toppings")));
    QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(qobject_cast<QListWidget*>(editor(QStringLiteral("single")))->selectionMode(),
             QAbstractItemView::SingleSelection);
}

void TestFormFieldWidgets::oneEditWritesThenSignalsOnce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("written");

    // The expected values show typing appends at the end: "Ada" becomes "Adax".
    const Edit typeX = [](QWidget* widget) {
        QTest::keyClick(widget, Qt::Key_X);
    };
    const Edit click = [](QWidget* widget) {
        button(widget)->click();
    };

    QTest::newRow("text") << "name" << typeX << "Adax";
    QTest::newRow("multi-line text") << "address" << typeX << "Main Street\n1x";
    QTest::newRow("password") << "secret" << typeX << "x";
    // "agree" starts checked, so one click turns it off.
    QTest::newRow("check box") << "agree" << click << "off";
    QTest::newRow("combo box") << "colour" << Edit([](QWidget* widget) {
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(2);
    }) << "2";
    QTest::newRow("combo box without a choice") << "size" << Edit([](QWidget* widget) {
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(1);
    }) << "1";
    // "size" starts at -1, so choosing index 0 is a change as well.
    QTest::newRow("combo box without a choice, first item") << "size" << Edit([](QWidget* widget) {
        qobject_cast<QComboBox*>(widget)->setCurrentIndex(0);
    }) << "0";
    const Edit selectSecond = [](QWidget* widget) {
        qobject_cast<QListWidget*>(widget)->item(1)->setSelected(true);
    };
    // "toppings" starts with rows 0 and 2 selected; selecting row 1 adds to them, giving "0 1 2".
    QTest::newRow("multi-select list box") << "toppings" << selectSecond << "0 1 2";
    QTest::newRow("list box") << "single" << selectSecond << "1";
    // Its siblings have no editor: only its own state changes through the editor.
    QTest::newRow("radio button") << "shipping.2" << click << "on";
}

void TestFormFieldWidgets::oneEditWritesThenSignalsOnce()
{
    QFETCH(QString, field);
    QFETCH(Edit, edit);
    QFETCH(QString, written);

    const Field& entry = m_fields[field];
    QWidget* const widget = editor(field);
    // Shown so that the edit acts on a visible widget, as in use.
    widget->show();

    QStringList writtenWhenSignalled;
    QList<bool> lockFreeWhenSignalled;
    QList<bool> editedWhenSignalled;
    QVERIFY(!m_pool->isEdited());
    // At signal time the slot records whether the primary mutex is free (locking and at once
    // unlocking it if so), whether the pool is edited, and the stored value.
    connect(entry.formField.get(), &Model::FormField::wasModified, this, [&] {
        QMutex* const mutex = m_pool->primaryMutex();
        const bool free = mutex->tryLock();
        if (free) {
            mutex->unlock();
        }
        lockFreeWhenSignalled.append(free);
        editedWhenSignalled.append(m_pool->isEdited());
        writtenWhenSignalled.append(Test::valueOf(*entry.popplerField));
    });

    edit(widget);

    // Exactly one signal, sent after the value was written and the lock let go.
    QCOMPARE(writtenWhenSignalled, QStringList {written});
    QCOMPARE(lockFreeWhenSignalled, QList<bool> {true});
    // Pages are read from the instance holding the edit before anyone hears of it.
    QCOMPARE(editedWhenSignalled, QList<bool> {true});
}

void TestFormFieldWidgets::escapeHidesEveryEditor_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Two rows per field, with and without Shift, for twelve rows in all.
    const QStringList fields {"name", "address", "agree", "colour", "toppings", "shipping.1"};
    for (const QString& field : fields) {
        QTest::addRow("%s", qPrintable(field)) << field << Qt::KeyboardModifiers();
        QTest::addRow("%s with shift", qPrintable(field))
            << field << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }
}

void TestFormFieldWidgets::escapeHidesEveryEditor()
{
    QFETCH(QString, field);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QWidget* const widget = editor(field);
    widget->show();
    QTest::keyClick(widget, Qt::Key_Escape, modifiers);
    // Escape must hide the editor whichever modifier is held.
    QVERIFY(!widget->isVisible());
}

void TestFormFieldWidgets::returnAndTabInTextFields()
{
    QWidget* const name = editor(QStringLiteral("name"));
    name->show();
    // In a single-line editor Return closes it.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!name->isVisible());

    auto* const address = qobject_cast<QPlainTextEdit*>(editor(QStringLiteral("address")));
    address->show();
    // In the multi-line editor Return and Tab are typed into the text, giving "Main
    // Street\n1\n\t", and the editor stays open.
    QTest::keyClick(address, Qt::Key_Return);
    QTest::keyClick(address, Qt::Key_Tab);
    QVERIFY(address->isVisible());
    QCOMPARE(Test::valueOf(*m_fields[QStringLiteral("address")].popplerField),
             QStringLiteral("Main Street\n1\n\t"));
}

// Two page items over the same page, each with its own fields; the group is the document's.
void TestFormFieldWidgets::radioGroupStaysExclusiveAcrossPageItems()
{
    // A document from the factory lets two OwnedFields be taken over the same page.
    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(m_fixture));
    const std::unique_ptr<Model::Page> page(document->page(0));
    // Short names "1", "2" and "3" select the shipping group's buttons in each set.
    const OwnedFields first(*page);
    const OwnedFields second(*page);

    const QSignalSpy firstModified(first["1"], &Model::FormField::wasModified);
    const QSignalSpy secondModified(second["2"], &Model::FormField::wasModified);
    const QSignalSpy thirdModified(second["3"], &Model::FormField::wasModified);
    const std::unique_ptr<QWidget> one(first["1"]->createWidget());
    const std::unique_ptr<QWidget> two(second["2"]->createWidget());
    const std::unique_ptr<QWidget> three(second["3"]->createWidget());
    // Button "1" starts checked, as in the fixture.
    QVERIFY(button(one.get())->isChecked());

    // Clicking a button of the second set must uncheck the one shown by the first set.
    button(two.get())->click();

    QVERIFY(!button(one.get())->isChecked());
    QVERIFY(button(two.get())->isChecked());
    QVERIFY(!button(three.get())->isChecked());
    QCOMPARE(firstModified.count(), 1);
    QCOMPARE(secondModified.count(), 1);
    // Button "3" was already off, so it gets no signal.
    QCOMPARE(thirdModified.count(), 0);

    const QString copy = m_directory.filePath(QStringLiteral("radio.pdf"));
    // Saving checks that the group's new state reached the file, not only the widgets.
    QVERIFY(document->save(copy, true));
    const Test::InteractiveValues values = Test::interactiveValues(copy);
    QCOMPARE(values.value(QStringLiteral("shipping.1")), QStringLiteral("off"));
    QCOMPARE(values.value(QStringLiteral("shipping.2")), QStringLiteral("on"));
    QCOMPARE(values.value(QStringLiteral("shipping.3")), QStringLiteral("off"));
}

// A page item deletes its fields and later its editors; meanwhile another page item may have
// opened a newer editor for the same field, which must stay in the group.
void TestFormFieldWidgets::radioWidgetThatOutlivesItsFieldLeavesTheNewerWidget()
{
    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(m_fixture));
    const std::unique_ptr<Model::Page> page(document->page(0));

    // The older set is on the heap so it can be destroyed partway through, fields before their
    // widget.
    auto older = std::make_unique<OwnedFields>(*page);
    std::unique_ptr<QWidget> olderOne(older->operator[]("1")->createWidget());
    const OwnedFields newer(*page);
    const std::unique_ptr<QWidget> newerOne(newer["1"]->createWidget());
    const std::unique_ptr<QWidget> two(newer["2"]->createWidget());

    // Fields go first and the widget later, as a page item deletes them.
    older.reset();
    olderOne.reset();

    button(two.get())->click();
    // After the older widget is gone, the newer one for button "1" must still be unchecked by the
    // group.
    QVERIFY(!button(newerOne.get())->isChecked());
}

ZELMORA_TEST_MAIN(TestFormFieldWidgets)
#include "tst_formfieldwidgets.moc"

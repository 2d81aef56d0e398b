#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace zelmora;

namespace {

const QRectF typedArea(72, 100, 300, 60);
// Of the first widget of the generated field, normalised on a Letter page.
const QPointF typedCentre(typedArea.center().x() / 612.0, typedArea.center().y() / 792.0);

} // namespace

// A word typed key by key into every kind of text field of real and generated forms, the page
// drawn after every key as the view draws it: nothing may fail inside Poppler, the page shows the
// new value, and the saved document holds what was typed. The generated forms include those whose
// font resources Poppler cannot write a field's text with as they stand (missing or damaged
// resources of the form or of the field), and the shapes in which form tools let a field inherit
// its default appearance, down to an absurd size inherited from the form. Run again under the
// address sanitizer (label "hostile").
class TestFormFieldTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedWordIsWrittenAndSaved_data();
    void typedWordIsWrittenAndSaved();

private:
    QString writeForm(const QString& name, const Test::PdfBuilder::FormField& field,
                      const std::optional<QByteArray>& formResources,
                      const QByteArray& formAppearance = {});

    QTemporaryDir m_folder;
    QString m_interactive;
};

void TestFormFieldTyping::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_interactive = Test::writeInteractiveFixture(m_folder.path());
    QVERIFY(!m_interactive.isEmpty());
}

// One text field "typed" on a page of its own.
QString TestFormFieldTyping::writeForm(const QString& name,
                                       const Test::PdfBuilder::FormField& field,
                                       const std::optional<QByteArray>& formResources,
                                       const QByteArray& formAppearance)
{
    Test::PdfBuilder builder;
    const int page = builder.addPage();
    Test::PdfBuilder::FormField typed = field;
    typed.name = QStringLiteral("typed");
    typed.area = typedArea;
    builder.addFormField(page, typed);
    if (formResources) {
        builder.setFormResources(*formResources);
    }
    builder.setFormAppearance(formAppearance);
    return builder.saveIn(m_folder.path(), name + QStringLiteral(".pdf"));
}

void TestFormFieldTyping::typedWordIsWrittenAndSaved_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("password");

    const QString latin = QStringLiteral("Wörd 42");
    const QString latex = QStringLiteral(ZELMORA_TEST_DATA_DIR "/latex-form.pdf");
    QTest::newRow("LaTeX single line") << latex << "single" << QString() << latin << QString();
    QTest::newRow("LaTeX multi-line") << latex << "multi" << QString() << latin << QString();
    QTest::newRow("LaTeX comb") << latex << "comb" << QString() << latin << QString();
    QTest::newRow("LaTeX with a value") << latex << "filled"
                                        << "Ada" << latin << QString();
    QTest::newRow("generated single line") << m_interactive << "name"
                                           << "Ada" << latin << QString();
    QTest::newRow("generated multi-line") << m_interactive << "address"
                                          << "Main Street\n1" << latin << QString();
    QTest::newRow("generated password")
        << m_interactive << "secret" << QString() << latin << QString();

    // Characters outside the encoding of Helvetica make Poppler add fonts to the form.
    const QString wide = QStringLiteral("Łódź й語 42");
    using Kind = Test::PdfBuilder::FieldKind;
    const std::optional<QByteArray> sound;
    const QByteArray none;
    const struct
    {
        const char* name;
        Kind kind;
        QByteArray fieldResources;
        std::optional<QByteArray> formResources;
    } shapes[] = {
        {"no form resources, single line", Kind::Text, none, none},
        {"no form resources, multi-line", Kind::MultilineText, none, none},
        {"no form resources, comb", Kind::CombText, none, none},
        {"no form resources, password", Kind::PasswordText, none, none},
        {"form resources without fonts", Kind::Text, none, "<< >>"},
        {"form fonts not a dictionary", Kind::MultilineText, none, "<< /Font 7 >>"},
        {"form resources not a dictionary", Kind::Text, none, "7"},
        {"field resources without fonts", Kind::Text, "<< >>", sound},
        {"field fonts not a dictionary", Kind::MultilineText, "<< /Font 7 >>", sound},
        // Sound as it stands; once the form has fonts, it takes the path of the row before.
        {"field resources without fonts, no form resources", Kind::CombText, "<< >>", none},
    };
    int index = 0;
    for (const auto& shape : shapes) {
        Test::PdfBuilder::FormField field;
        field.kind = shape.kind;
        field.maximumLength = shape.kind == Kind::CombText ? 16 : -1;
        field.resources = shape.fieldResources;
        const QString file
            = writeForm(QStringLiteral("shape-%1").arg(index++), field, shape.formResources);
        QTest::newRow(shape.name) << file << "typed" << QString() << wide << QString();
    }
    // Fonts of its own: Poppler writes with them, whatever the form lacks.
    Test::PdfBuilder::FormField ownFonts;
    ownFonts.resources = "<< /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica"
                         " /Encoding /WinAnsiEncoding >> >> >>";
    QTest::newRow("fonts of its own, no form resources")
        << writeForm(QStringLiteral("own-fonts"), ownFonts, none) << "typed" << QString() << wide
        << QString();

    // Where form tools put the default appearance: the field inherits it from the form or a
    // parent, or it is shared by several widgets.
    using At = Test::PdfBuilder::AppearanceAt;
    const struct
    {
        const char* name;
        Kind kind;
        At at;
        QByteArray fontSize;
        int widgets;
        const char* parent;
        QByteArray formAppearance;
    } inherited[] = {
        {"appearance on the field", Kind::Text, At::Field, "10", 0, "", {}},
        {"appearance only on the form", Kind::Text, At::Form, "10", 0, "", {}},
        {"appearance on a parent of one widget", Kind::Text, At::Field, "10", 1, "", {}},
        {"one field shown by two widgets", Kind::Text, At::Field, "10", 2, "", {}},
        {"field under a named parent", Kind::Text, At::Parent, "10", 0, "person", {}},
        {"automatic size", Kind::Text, At::Field, "0", 0, "", {}},
        {"multi-line, appearance only on the form", Kind::MultilineText, At::Form, "10", 0, "", {}},
        {"absurd size inherited from the form", Kind::MultilineText, At::Form, "10", 0, "",
         "(/Helv -1e27 Tf 0 g)"},
    };
    for (const auto& shape : inherited) {
        Test::PdfBuilder::FormField field;
        field.kind = shape.kind;
        field.appearanceAt = shape.at;
        field.fontSize = shape.fontSize;
        field.widgets = shape.widgets;
        field.parentName = QString::fromLatin1(shape.parent);
        field.text = QStringLiteral("Ada");
        const QString file = writeForm(QStringLiteral("shape-%1").arg(index++), field, std::nullopt,
                                       shape.formAppearance);
        const QString name
            = field.parentName.isEmpty() ? QStringLiteral("typed") : field.parentName + ".typed";
        QTest::newRow(shape.name) << file << name << "Ada" << latin << QString();
    }

    // Its form can only be read once the file is unlocked.
    QTest::newRow("locked, no form resources")
        << QStringLiteral(ZELMORA_TEST_DATA_DIR "/locked-form.pdf") << "typed" << QString() << wide
        << QStringLiteral("secret");
}

void TestFormFieldTyping::typedWordIsWrittenAndSaved()
{
    QFETCH(QString, file);
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, word);
    QFETCH(QString, password);

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(file));
    QVERIFY(document);
    if (!password.isEmpty()) {
        QVERIFY(!document->unlock(password));
    }
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page);
    std::vector<std::unique_ptr<Model::FormField>> fields;
    // A widget of a field has no name of its own: the generated field is then found by its place.
    Model::FormField* edited = nullptr;
    Model::FormField* atTypedPlace = nullptr;
    for (Model::FormField* formField : page->formFields()) {
        fields.emplace_back(formField);
        if (formField->name() == field.section(QLatin1Char('.'), -1)) {
            edited = formField;
        } else if (atTypedPlace == nullptr && formField->boundary().contains(typedCentre)) {
            atTypedPlace = formField;
        }
    }
    if (edited == nullptr) {
        edited = atTypedPlace;
    }
    QVERIFY(edited);
    const QImage untyped = page->render(72.0, 72.0, Rotation0, QRect());
    QVERIFY(!untyped.isNull());

    const std::unique_ptr<QWidget> editor(edited->createWidget());
    QVERIFY(editor);
    editor->show();
    editor->setFocus();
    if (auto* const textEdit = qobject_cast<QPlainTextEdit*>(editor.get())) {
        textEdit->moveCursor(QTextCursor::End);
    } else {
        qobject_cast<QLineEdit*>(editor.get())->end(false);
    }
    QImage typed;
    for (const QChar character : word) {
        // With its text, as a keyboard layout that has the letter delivers it.
        QTest::sendKeyEvent(QTest::Click, editor.get(), Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
        typed = page->render(72.0, 72.0, Rotation0, QRect());
        QVERIFY(!typed.isNull());
    }
    // The page shows the new value in the field.
    const QRectF boundary = edited->boundary();
    const QRect area(
        QPoint(int(boundary.left() * typed.width()), int(boundary.top() * typed.height())),
        QPoint(int(boundary.right() * typed.width()) - 1,
               int(boundary.bottom() * typed.height()) - 1));
    QVERIFY(typed.copy(area) != untyped.copy(area));
    // Leaving the field ends the edit.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    QVERIFY(!editor->isVisible());

    const QString copy = m_folder.filePath(QStringLiteral("typed.pdf"));
    QVERIFY(document->save(copy, true));
    QCOMPARE(Test::interactiveValues(copy, password.toUtf8()).value(field), before + word);
}

ZELMORA_TEST_MAIN(TestFormFieldTyping)
#include "tst_formfieldtyping.moc"

#include "tests/support/testenvironment.h"
#include "tests/viewer/model/interactivefixture.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>
#include <vector>

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace zelmora;

// A word typed key by key into every kind of text field of real and generated forms, the page
// drawn after every key as the view draws it: nothing may fail inside Poppler, and the saved
// document holds what was typed. Run again under the address sanitizer (label "hostile").
class TestFormFieldTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedWordIsWrittenAndSaved_data();
    void typedWordIsWrittenAndSaved();

private:
    QTemporaryDir m_folder;
    QString m_interactive;
};

void TestFormFieldTyping::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_interactive = Test::writeInteractiveFixture(m_folder.path());
    QVERIFY(!m_interactive.isEmpty());
}

void TestFormFieldTyping::typedWordIsWrittenAndSaved_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");

    const QString latex = QStringLiteral(ZELMORA_TEST_DATA_DIR "/latex-form.pdf");
    QTest::newRow("LaTeX single line") << latex << "single" << QString();
    QTest::newRow("LaTeX multi-line") << latex << "multi" << QString();
    QTest::newRow("LaTeX comb") << latex << "comb" << QString();
    QTest::newRow("LaTeX with a value") << latex << "filled"
                                        << "Ada";
    QTest::newRow("generated single line") << m_interactive << "name"
                                           << "Ada";
    QTest::newRow("generated multi-line") << m_interactive << "address"
                                          << "Main Street\n1";
    QTest::newRow("generated password") << m_interactive << "secret" << QString();
}

void TestFormFieldTyping::typedWordIsWrittenAndSaved()
{
    QFETCH(QString, file);
    QFETCH(QString, field);
    QFETCH(QString, before);
    const QString word = QStringLiteral("Wörd 42");

    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(file));
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page);
    std::vector<std::unique_ptr<Model::FormField>> fields;
    Model::FormField* edited = nullptr;
    for (Model::FormField* formField : page->formFields()) {
        fields.emplace_back(formField);
        if (formField->name() == field) {
            edited = formField;
        }
    }
    QVERIFY(edited);

    const std::unique_ptr<QWidget> editor(edited->createWidget());
    QVERIFY(editor);
    editor->show();
    editor->setFocus();
    if (auto* const textEdit = qobject_cast<QPlainTextEdit*>(editor.get())) {
        textEdit->moveCursor(QTextCursor::End);
    } else {
        qobject_cast<QLineEdit*>(editor.get())->end(false);
    }
    for (const QChar character : word) {
        // With its text, as a keyboard layout that has the letter delivers it.
        QTest::sendKeyEvent(QTest::Click, editor.get(), Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
        QVERIFY(!page->render(72.0, 72.0, Rotation0, QRect()).isNull());
    }
    // Leaving the field ends the edit.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    QVERIFY(!editor->isVisible());

    const QString copy = m_folder.filePath(QStringLiteral("typed.pdf"));
    QVERIFY(document->save(copy, true));
    QCOMPARE(Test::interactiveValues(copy).value(field), before + word);
}

ZELMORA_TEST_MAIN(TestFormFieldTyping)
#include "tst_formfieldtyping.moc"

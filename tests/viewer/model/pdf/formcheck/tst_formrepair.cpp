#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/trytimeout.h"
#include "tests/viewer/model/pdf/heldformchecks.h"
#include "viewer/model/document.h"
#include "viewer/model/formfield.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <atomic>
#include <memory>
#include <mutex>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <poppler-form.h>
#include <poppler-qt6.h>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

using Kind = PdfBuilder::FieldKind;

const QRectF nameArea(72, 100, 200, 30);
const QRectF codeArea(72, 160, 200, 30);
const QRectF boxArea(72, 220, 20, 20);
const QSizeF letter = PdfBuilder::letter;

PdfBuilder::FormField field(Kind kind, const QString& name, const QRectF& area,
                            const QByteArray& font)
{
    PdfBuilder::FormField made;
    made.kind = kind;
    made.name = name;
    made.area = area;
    made.font = font;
    made.text = kind == Kind::CheckBox ? QString() : QStringLiteral("Ada");
    made.checked = kind == Kind::CheckBox;
    return made;
}

// Drawn as Poppler draws the file itself, with the hints the document factory gives.
QImage popplerImage(const QString& path)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document) {
        return {};
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    return page ? page->renderToImage(72.0, 72.0) : QImage();
}

QRect pixels(const QRectF& points)
{
    return points.toAlignedRect().adjusted(-2, -2, 2, 2);
}

// The image with the areas painted over, so that only the rest is compared.
QImage without(QImage image, const QList<QRectF>& areas)
{
    for (const QRectF& area : areas) {
        const QRect masked = pixels(area);
        for (int y = masked.top(); y <= masked.bottom(); ++y) {
            for (int x = masked.left(); x <= masked.right(); ++x) {
                if (image.valid(x, y)) {
                    image.setPixel(x, y, 0);
                }
            }
        }
    }
    return image;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::unique_ptr<Model::Document> load(const QString& path)
{
    return std::unique_ptr<Model::Document>(PdfDocumentFactory::instance()->loadDocument(path));
}

// The model's fields of the first page, owned, and the one whose boundary holds `area`'s centre.
struct PageFields
{
    std::vector<std::unique_ptr<Model::FormField>> all;

    Model::FormField* at(const QRectF& area) const
    {
        const QPointF centre(area.center().x() / letter.width(),
                             area.center().y() / letter.height());
        for (const std::unique_ptr<Model::FormField>& formField : all) {
            if (formField->boundary().contains(centre)) {
                return formField.get();
            }
        }
        return nullptr;
    }
};

PageFields fieldsOf(const Model::Page& page)
{
    PageFields fields;
    for (Model::FormField* formField : page.formFields()) {
        fields.all.emplace_back(formField);
    }
    return fields;
}

// Collects what is said in the log while it lives, from any thread.
class LogCapture
{
public:
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(s_previous); }

    static QStringList messages()
    {
        const std::lock_guard<std::mutex> locker(s_mutex);
        return s_messages;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            const std::lock_guard<std::mutex> locker(s_mutex);
            s_messages.append(message);
        }
        s_previous(type, context, message);
    }

    static inline std::mutex s_mutex;
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// The check of a form that Poppler could not draw or write into as it stands, and the repaired
// copy it makes: a sound form is read and saved as the file itself; a repair changes only the
// fonts of the text fields that need them; what the file says of itself comes from the file; a
// signed file is never written anew; and the check runs beside the caller, with the pages'
// content waiting for its answer.
class TestFormRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void soundFormIsTheFile_data();
    void soundFormIsTheFile();
    void repairChangesOnlyTheFontsOfTextFields();
    void propertiesComeFromTheFile();
    void signedFormIsNotRewritten();
    void absurdSizeBecomesAutomatic_data();
    void absurdSizeBecomesAutomatic();
    void updateFollowsCompressedObjects();

    void contentWaitsForTheCheck();
    void cancelledCheckAnswersAtOnce();
    void readingGivenUpStopsWaiting();

private:
    QString save(const PdfBuilder& builder, const QString& name);
    // Text fields /Helv and /Cour and a check box /ZaDb, appearances to be made, and no /Font
    // dictionary in the form: Poppler could not write the text fields as they are.
    PdfBuilder brokenForm() const;

    QTemporaryDir m_directory;
};

void TestFormRepair::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

QString TestFormRepair::save(const PdfBuilder& builder, const QString& name)
{
    return builder.saveIn(m_directory.path(), name + QStringLiteral(".pdf"));
}

PdfBuilder TestFormRepair::brokenForm() const
{
    PdfBuilder builder;
    builder.addPage();
    builder.addFormField(0, field(Kind::Text, QStringLiteral("name"), nameArea, "/Helv"));
    builder.addFormField(0, field(Kind::Text, QStringLiteral("code"), codeArea, "/Cour"));
    builder.addFormField(0, field(Kind::CheckBox, QStringLiteral("agree"), boxArea, "/ZaDb"));
    builder.setFormResources({});
    builder.addFormEntries("/NeedAppearances true");
    return builder;
}

void TestFormRepair::soundFormIsTheFile_data()
{
    QTest::addColumn<QString>("path");

    const QByteArray courier = "<< /Font << /Cour << /Type /Font /Subtype /Type1 /BaseFont"
                               " /Courier /Encoding /WinAnsiEncoding >> >> >>";
    const struct
    {
        const char* name;
        QList<PdfBuilder::FormField> fields;
        std::optional<QByteArray> resources;
    } forms[] = {
        {"check box only, no fonts in the form",
         {field(Kind::CheckBox, QStringLiteral("agree"), boxArea, "/ZaDb")},
         QByteArray()},
        {"Courier field", {field(Kind::Text, QStringLiteral("code"), codeArea, "/Cour")}, courier},
        {"ZapfDingbats check box beside a text field",
         {field(Kind::Text, QStringLiteral("name"), nameArea, "/Helv"),
          field(Kind::CheckBox, QStringLiteral("agree"), boxArea, "/ZaDb")},
         std::nullopt},
    };
    int index = 0;
    for (const auto& form : forms) {
        PdfBuilder builder;
        builder.addPage();
        for (const PdfBuilder::FormField& formField : form.fields) {
            builder.addFormField(0, formField);
        }
        if (form.resources) {
            builder.setFormResources(*form.resources);
        }
        builder.addFormEntries("/NeedAppearances true");
        QTest::newRow(form.name) << save(builder, QStringLiteral("sound-%1").arg(index++));
    }
}

// Drawn pixel for pixel as Poppler draws the file, and saved as the very file.
void TestFormRepair::soundFormIsTheFile()
{
    QFETCH(QString, path);

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page);
    const QImage drawn = page->render(72.0, 72.0, Rotation0, QRect());
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn, popplerImage(path));

    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    QCOMPARE(contents(saved), contents(path));
}

// The check box and everything around the text fields look as before; the copy names the fonts
// that the text fields ask for, each its own standard font, and nothing for the check box.
void TestFormRepair::repairChangesOnlyTheFontsOfTextFields()
{
    const QString path = save(brokenForm(), QStringLiteral("broken"));
    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    const QImage drawn = page->render(72.0, 72.0, Rotation0, QRect());
    const QImage before = popplerImage(path);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.copy(pixels(boxArea)), before.copy(pixels(boxArea)));
    QCOMPARE(without(drawn, {nameArea, codeArea}), without(before, {nameArea, codeArea}));

    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    const QByteArray file = contents(path);
    const QByteArray copy = contents(saved);
    QVERIFY(copy.startsWith(file));
    const QByteArray update = copy.mid(file.size());
    QVERIFY(update.contains("/Cour "));
    QVERIFY(update.contains("/BaseFont /Courier"));
    QVERIFY(update.contains("/BaseFont /Helvetica"));
    QVERIFY(!update.contains("/ZaDb"));
    QVERIFY(!update.contains("ZapfDingbats"));

    // Both text fields take characters that need fonts Poppler adds to the form.
    const PageFields fields = fieldsOf(*page);
    for (const QRectF& area : {nameArea, codeArea}) {
        Model::FormField* text = fields.at(area);
        QVERIFY(text);
        const std::unique_ptr<QWidget> editor(text->createWidget());
        auto* const line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        line->setText(QStringLiteral("Łódź"));
    }
}

// A linearized file stays linearized in the properties, whatever the repaired copy is.
void TestFormRepair::propertiesComeFromTheFile()
{
    const QString plain = save(brokenForm(), QStringLiteral("plain"));
    const QString path = m_directory.filePath(QStringLiteral("linearized.pdf"));
    QCOMPARE(
        QProcess::execute(QStringLiteral("qpdf"), {QStringLiteral("--linearize"), plain, path}), 0);

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const Model::Properties properties = document->properties();
    const auto value = [&properties](const char* name) {
        for (const auto& property : properties) {
            if (property.first == QLatin1String(name)) {
                return property.second;
            }
        }
        return QString();
    };
    const std::unique_ptr<Poppler::Document> file = Poppler::Document::load(path);
    QVERIFY(file->isLinearized());
    QCOMPARE(value("Linearized"), QStringLiteral("Yes"));
    const Poppler::Document::PdfVersion version = file->getPdfVersion();
    QCOMPARE(value("PDF version"), QStringLiteral("%1.%2").arg(version.major).arg(version.minor));

    // It was repaired all the same.
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(!page->render(36.0, 36.0, Rotation0, QRect()).isNull());
    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    QVERIFY(contents(saved) != contents(path));
}

// Read and saved as the file, with an edit appended after its bytes; the text fields that Poppler
// could not write get no editor, and the log says why.
void TestFormRepair::signedFormIsNotRewritten()
{
    PdfBuilder builder = brokenForm();
    builder.addFormEntries("/SigFlags 3");
    const QString path = save(builder, QStringLiteral("signed"));

    const LogCapture log;
    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    const PageFields fields = fieldsOf(*page);
    QVERIFY(!fields.at(nameArea));
    QVERIFY(!fields.at(codeArea));
    Model::FormField* box = fields.at(boxArea);
    QVERIFY(box);
    const bool told = std::any_of(LogCapture::messages().cbegin(), LogCapture::messages().cend(),
                                  [](const QString& message) {
                                      return message.contains(QLatin1String("signed"))
                                          && message.contains(QLatin1String("code"))
                                          && message.contains(QLatin1String("name"));
                                  });
    QVERIFY(told);

    const QString untouched = m_directory.filePath(QStringLiteral("untouched.pdf"));
    QVERIFY(document->save(untouched, true));
    QCOMPARE(contents(untouched), contents(path));

    const std::unique_ptr<QWidget> editor(box->createWidget());
    auto* const check = qobject_cast<QCheckBox*>(editor.get());
    QVERIFY(check);
    check->setChecked(false);
    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    QVERIFY(contents(saved).startsWith(contents(path)));
    QVERIFY(contents(saved).size() > contents(path).size());
}

void TestFormRepair::absurdSizeBecomesAutomatic_data()
{
    QTest::addColumn<QByteArray>("fontSize");
    QTest::addColumn<QByteArray>("formEntries");
    QTest::addColumn<bool>("absurd");
    const QByteArray none;
    QTest::newRow("10 points") << QByteArray("10") << none << false;
    QTest::newRow("automatic") << QByteArray("0") << none << false;
    QTest::newRow("1000 points") << QByteArray("1000") << none << false;
    QTest::newRow("tiny") << QByteArray("1e-400") << none << false;
    QTest::newRow("1001 points") << QByteArray("1001") << none << true;
    QTest::newRow("negative") << QByteArray("-5") << none << true;
    QTest::newRow("-1e30") << QByteArray("-1e30") << none << true;
    QTest::newRow("beyond any number") << QByteArray("1e400") << none << true;
    QTest::newRow("not a number") << QByteArray("nan") << none << true;
    QTest::newRow("-1e27 in a signed file")
        << QByteArray("-1e27") << QByteArray("/NeedAppearances true /SigFlags 3") << true;
}

// A multi-line field's own absurd size becomes the automatic one, and the field takes typing; a
// sane one stays, and the file is read as it is. Either way the file's bytes come first in what
// is saved: a signed file keeps its revision too.
void TestFormRepair::absurdSizeBecomesAutomatic()
{
    QFETCH(QByteArray, fontSize);
    QFETCH(QByteArray, formEntries);
    QFETCH(bool, absurd);

    PdfBuilder builder;
    builder.addPage();
    PdfBuilder::FormField notes = field(Kind::MultilineText, QStringLiteral("notes"), nameArea, {});
    notes.fontSize = fontSize;
    builder.addFormField(0, notes);
    builder.addFormEntries(formEntries);
    const QString path = save(builder, QStringLiteral("size"));

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(!page->render(72.0, 72.0, Rotation0, QRect()).isNull());
    const PageFields fields = fieldsOf(*page);
    QVERIFY(fields.at(nameArea));

    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    const QByteArray file = contents(path);
    QVERIFY(contents(saved).startsWith(file));
    QCOMPARE(contents(saved).mid(file.size()).contains("(/Helv 0 Tf 0 g)"), absurd);
}

// A file whose objects and cross-reference are compressed streams, as most tools now write them,
// takes the appended update as well: Poppler reads the repaired field from it, and the field's
// typed value is saved after it.
void TestFormRepair::updateFollowsCompressedObjects()
{
    PdfBuilder builder;
    builder.addPage();
    PdfBuilder::FormField notes = field(Kind::Text, QStringLiteral("notes"), nameArea, {});
    notes.fontSize = "-1e30";
    builder.addFormField(0, notes);
    const QString plain = save(builder, QStringLiteral("uncompressed"));
    const QString path = m_directory.filePath(QStringLiteral("compressed.pdf"));
    QCOMPARE(QProcess::execute(QStringLiteral("qpdf"),
                               {QStringLiteral("--object-streams=generate"), plain, path}),
             0);
    QVERIFY(contents(path).contains("/ObjStm"));

    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    const std::unique_ptr<Model::Page> page(document->page(0));
    const PageFields fields = fieldsOf(*page);
    QVERIFY(fields.at(nameArea));
    {
        const std::unique_ptr<QWidget> editor(fields.at(nameArea)->createWidget());
        qobject_cast<QLineEdit*>(editor.get())->setText(QStringLiteral("Typed"));
    }
    const QString saved = m_directory.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(document->save(saved, true));
    QVERIFY(contents(saved).startsWith(contents(path)));

    const std::unique_ptr<Poppler::Document> reread = Poppler::Document::load(saved);
    QVERIFY(reread);
    const std::unique_ptr<Poppler::Page> rereadPage = reread->page(0);
    const std::vector<std::unique_ptr<Poppler::FormField>> rereadFields = rereadPage->formFields();
    QCOMPARE(rereadFields.size(), std::size_t(1));
    const auto* text = static_cast<const Poppler::FormFieldText*>(rereadFields.front().get());
    QCOMPARE(text->text(), QStringLiteral("Typed"));
    QCOMPARE(text->getFontSize(), 0.0);
}

// The document is there while its check is held: sizes answer, and form fields come only once the
// check has let the content go, from the repaired copy.
void TestFormRepair::contentWaitsForTheCheck()
{
    const QString path = save(brokenForm(), QStringLiteral("held"));
    Test::HeldFormChecks held;
    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    QVERIFY(held.waitForStart());
    const std::unique_ptr<Model::Page> page(document->page(0));
    QCOMPARE(page->size(), letter);

    std::atomic_bool letGoFirst {false};
    QFuture<PageFields> fields = QtConcurrent::run([&page, &held, &letGoFirst] {
        PageFields found = fieldsOf(*page);
        letGoFirst.store(held.letGone());
        return found;
    });
    held.letGo();
    const PageFields found = fields.takeResult();
    QVERIFY(letGoFirst.load());

    Model::FormField* name = found.at(nameArea);
    QVERIFY(name);
    const std::unique_ptr<QWidget> editor(name->createWidget());
    qobject_cast<QLineEdit*>(editor.get())->setText(QStringLiteral("Łódź"));
}

// Given up while its check is held, a document answers at once with no content, and ends.
void TestFormRepair::cancelledCheckAnswersAtOnce()
{
    const QString path = save(brokenForm(), QStringLiteral("cancelled"));
    Test::HeldFormChecks held;
    std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    QVERIFY(held.waitForStart());
    const std::unique_ptr<Model::Page> page(document->page(0));

    document->cancelPendingWork();
    QVERIFY(page->formFields().isEmpty());
    QVERIFY(page->render(36.0, 36.0, Rotation0, QRect()).isNull());
    QVERIFY(!held.letGone());
}

// A render or a reading of text given up while the check is held stops waiting for it, as a
// search that the user replaces or a render of a tile that went does.
void TestFormRepair::readingGivenUpStopsWaiting()
{
    const QString path = save(brokenForm(), QStringLiteral("given-up"));
    Test::HeldFormChecks held;
    const std::unique_ptr<Model::Document> document = load(path);
    QVERIFY(document);
    QVERIFY(held.waitForStart());
    const std::unique_ptr<Model::Page> page(document->page(0));

    int asked = 0;
    const Model::Page::AbortCheck givenUp = [&asked]() {
        return ++asked > 2;
    };
    QVERIFY(page->render(36.0, 36.0, Rotation0, QRect(), givenUp).isNull());
    QVERIFY(page->characters(givenUp).isEmpty());
    QVERIFY(page->search(QStringLiteral("Ada"), false, false, givenUp).isEmpty());
    QVERIFY(!held.letGone());

    // The text was not kept: once the check has answered, it is read.
    held.letGo();
    QVERIFY(!page->characters().isEmpty());
}

ZELMORA_TEST_MAIN(TestFormRepair)
#include "tst_formrepair.moc"

/*
 * Drives DocumentTabWidget's Export as PDF and Print commands through the modal dialogs they open,
 * and checks what they leave on disk. The helpers answer each modal through a ModalAnswerer
 * callback while the tab call runs. They record the save dialog's caption, filters and start
 * folder, plus every message box other than the replace question. init gives each test a new
 * temporary folder holding a ten-page document.pdf and an empty "start" folder set as AppConfig's
 * last save path. Success can then be read from the target's bytes, the folder listing, whether
 * that path changed and which folder URLs reached openUrl.
 */
#include "common/appconfig.h"
#include "main/documenttabwidget.h"
#include "main/safefilecopy.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/pageitems.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/documentview.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>
#include <unistd.h>

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <poppler-form.h>
#include <poppler-qt6.h>

using namespace zelmora;
using namespace zelmora::Test;

namespace {

// Page count of the document that init saves for every test.
constexpr int pages = 10;

// What the user saw of one export: the save dialog's set-up and the message boxes after it, the
// question whether to replace an existing file left out (it is answered yes).
struct ExportSeen
{
    QString caption;
    QStringList filters;
    QString folder;
    QStringList boxes;
};

// Exports through the save dialog, choosing the target, or cancelling when it is empty.
ExportSeen exportThroughDialog(DocumentTabWidget& tab, const QString& target)
{
    // The answerer lives until this function returns, so it covers every modal that exportAsPdf
    // opens. It returns true for the modals it deals with and false for any other.
    ExportSeen seen;
    const ModalAnswerer answerer([&seen, &target](QWidget* modal) {
        if (auto* const dialog = qobject_cast<QFileDialog*>(modal)) {
            seen.caption = dialog->windowTitle();
            seen.filters = dialog->nameFilters();
            // Read before the target changes the directory, so this is the folder the dialog
            // opened in.
            seen.folder = dialog->directory().absolutePath();
            if (target.isEmpty()) {
                dialog->reject();
            } else {
                // The folder, then the name typed into the focused name field.
                const QFileInfo chosen(target);
                dialog->setDirectory(chosen.absolutePath());
                // The name field is dereferenced unchecked, so the save dialog must be Qt's own
                // widget-based dialog with a child of this name.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(chosen.fileName());
                // As the Save button does; QFileDialog keeps its override protected.
                static_cast<QDialog*>(dialog)->accept();
            }
            return true;
        }
        if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
            // A box offering Yes is taken as the replace question and answered yes, without being
            // recorded. Any other box is recorded as "title: text" and closed with Ok.
            if (QAbstractButton* const yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                seen.boxes.append(box->windowTitle() + QStringLiteral(": ") + box->text());
                box->button(QMessageBox::Ok)->click();
            }
            return true;
        }
        return false;
    });
    tab.exportAsPdf();
    return seen;
}

// Prints through the print dialog into the file, pages `from` to `to` when from is not 0;
// rejects the dialog when asked to.
void printThroughDialog(DocumentTabWidget& tab, const QString& file, int from, int to, bool reject)
{
    // Captures all four arguments by reference. They outlive the answerer, which ends when this
    // function returns.
    const ModalAnswerer answerer([&](QWidget* modal) {
        auto* const dialog = qobject_cast<QPrintDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        // The file name field sends the print into that file, which pageCountOf later reads back
        // as a PDF.
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(file);
        // With from at 0, the dialog's default range is left alone.
        if (from != 0) {
            dialog->findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
            dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
            dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
        }
        if (reject) {
            dialog->reject();
        } else {
            dialog->accept();
        }
        return true;
    });
    tab.print();
}

// Printing renders at the printer's resolution; small pages keep that quick.
QString saveSmallPagesPdf(const QString& folder, int count)
{
    // Each page is labelled "page N", counting from 1.
    PdfBuilder builder;
    for (int page = 0; page < count; ++page) {
        builder.addPage(QSizeF(90.0, 60.0));
        builder.addText(page, {10.0, 30.0}, 10.0, QStringLiteral("page %1").arg(page + 1));
    }
    return builder.saveIn(folder, QStringLiteral("small.pdf"));
}

// A letter page with the text field "name" holding "Ada" at formFieldArea (points).
const QRectF formFieldArea(72.0, 72.0, 200.0, 20.0);

QString saveFormPdf(const QString& folder)
{
    PdfBuilder builder;
    builder.addPage();
    PdfBuilder::FormField field;
    field.name = QStringLiteral("name");
    field.area = formFieldArea;
    field.text = QStringLiteral("Ada");
    builder.addFormField(0, field);
    return builder.saveIn(folder, QStringLiteral("form.pdf"));
}

// Clicks the form's field in the tab's view, which opens its editor over the page, and types the
// text at its end, as a person does; false when no editor opened.
bool typeIntoFormField(DocumentTabWidget& tab, const QString& text)
{
    DocumentView* const view = tab.documentView();
    PageItem* const item = pageItems(*view).value(0);
    // value(0) gives nullptr when the view has no page items. qWaitFor polls until the page's
    // elements are ready or its default timeout passes.
    if (item == nullptr || !QTest::qWaitFor([item]() { return waitForElements(item); })) {
        return false;
    }
    const QSizeF letter = PdfBuilder::letter;
    // formFieldArea's centre, (172, 82), is divided by the letter size to get a point from 0 to 1.
    // The item's normalised transform maps that onto the page, and the result goes from scene to
    // viewport coordinates for the click.
    const QPointF centre(formFieldArea.center().x() / letter.width(),
                         formFieldArea.center().y() / letter.height());
    const QPoint position
        = view->mapFromScene(item->mapToScene(item->normalizedTransform().map(centre)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, position);

    QLineEdit* editor = nullptr;
    for (QGraphicsItem* const sceneItem : view->scene()->items()) {
        if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(sceneItem)) {
            // Only the first QLineEdit found inside a proxy widget is kept; later ones are
            // ignored.
            editor = editor != nullptr ? editor : qobject_cast<QLineEdit*>(proxy->widget());
        }
    }
    if (editor == nullptr) {
        return false;
    }
    // The cursor moves to the end without selecting, so the typed text is appended to "Ada"
    // instead of replacing it.
    editor->end(false);
    QTest::keyClicks(editor, text);
    return true;
}

QString fieldValue(const QString& path)
{
    // The file is read with Poppler directly, apart from the tab's own document. The result is the
    // first text field on page 0, or an empty string when the file does not load or has no such
    // field.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    const std::unique_ptr<Poppler::Page> page = document ? document->page(0) : nullptr;
    if (!page) {
        return {};
    }
    for (const std::unique_ptr<Poppler::FormField>& field : page->formFields()) {
        if (field->type() == Poppler::FormField::FormText) {
            return static_cast<const Poppler::FormFieldText*>(field.get())->text();
        }
    }
    return {};
}

int pageCountOf(const QString& path)
{
    const std::unique_ptr<Model::Document> document(
        PdfDocumentFactory::instance()->loadDocument(path));
    // −1 for a file that does not load, so a failed print can never match an expected page count.
    return document ? document->numberOfPages() : -1;
}

} // namespace

// Export as PDF through the save dialog, which copies the PDF the view shows and never leaves a
// partial target; and printing through the print dialog into a PDF file. Opening the target's
// folder is caught by a URL handler.
class TestDocumentTabExport : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices calls this by name through the handler set in initTestCase, so it must be
    // invokable. Each URL is recorded instead of being opened.
    Q_INVOKABLE void openUrl(const QUrl& url) { m_openedUrls.append(url); }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void exportCopiesTheShownPdf_data();
    void exportCopiesTheShownPdf();
    void exportOntoTheShownPdfKeepsIt_data();
    void exportOntoTheShownPdfKeepsIt();
    void failedExportKeepsTheTarget_data();
    void failedExportKeepsTheTarget();
    void cancelledExportChangesNothing();
    void copyRecognisesTheSourceByAnyPath_data();
    void copyRecognisesTheSourceByAnyPath();
    void exportWritesTheEditedForm();
    void closingAnEditedTabAsksOnce_data();
    void closingAnEditedTabAsksOnce();

    void printWritesTheChosenPages_data();
    void printWritesTheChosenPages();
    void rejectedPrintDialogPrintsNothing();

private:
    // Replaced in each init. The previous QTemporaryDir is destroyed then, and its folder removed
    // with it.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    // Set as the last save path in init. A test can then tell whether an export moved that path to
    // the target's folder.
    QString m_startFolder;
    QList<QUrl> m_openedUrls;
};

void TestDocumentTabExport::initTestCase()
{
    // The application's names, which decide the cache folder, are set once before any tab.
    AppConfig::instance();
    // Every file URL opened during the tests reaches openUrl until cleanupTestCase removes the
    // handler.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void TestDocumentTabExport::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // An empty returned path is treated as a failed save.
    m_path = needlesDocument(pages).saveIn(m_folder->path(), QStringLiteral("document.pdf"));
    QVERIFY(!m_path.isEmpty());
    m_startFolder = m_folder->filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(m_startFolder));
    AppConfig::instance()->setLastSavePath(m_startFolder);
    m_openedUrls.clear();
}

void TestDocumentTabExport::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void TestDocumentTabExport::exportCopiesTheShownPdf_data()
{
    // delivered opens the PDF from bytes rather than from a file. existing places an older file at
    // the target first, and typed is the name entered in the save dialog.
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("typed");

    const QString name = QStringLiteral("exported.pdf");
    QTest::newRow("new file") << false << false << name;
    QTest::newRow("replacing a file") << false << true << name;
    QTest::newRow("document delivered as bytes") << true << true << name;
    // The filter names the extension; the dialog asks before replacing the file it means.
    QTest::newRow("name typed without an extension") << false << true << "exported";
}

void TestDocumentTabExport::exportCopiesTheShownPdf()
{
    QFETCH(bool, delivered);
    QFETCH(bool, existing);
    QFETCH(QString, typed);

    const QString outFolder = m_folder->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outFolder));
    const QString target = outFolder + QStringLiteral("/exported.pdf");
    if (existing) {
        // 13 bytes × 100000 = 1300000 bytes. Any of them left past the end of the copy would make
        // readFile(target) differ from the document.
        QVERIFY(writeFile(target, QByteArray("an older file").repeated(100000)));
    }
    const QByteArray bytes = readFile(m_path);
    DocumentTabWidget tab;
    // The source name is not a PDF. The export must copy the PDF the tab was given, from its path
    // or its bytes, not the source.
    const QString source = m_folder->filePath(QStringLiteral("report.djvu"));
    QVERIFY(delivered ? tab.openPdfData(source, bytes) : tab.openPdfFile(source, m_path));

    const ExportSeen seen = exportThroughDialog(tab, outFolder + QLatin1Char('/') + typed);

    QCOMPARE(seen.caption, QStringLiteral("Export as PDF"));
    QVERIFY(seen.filters.contains(QStringLiteral("PDF Files (*.pdf)")));
    QCOMPARE(seen.folder, m_startFolder);
    QCOMPARE(seen.boxes, QStringList());
    QCOMPARE(readFile(target), bytes);
    // Hidden files are listed too, so a temporary file left beside the target would show here.
    QCOMPARE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("exported.pdf")});
    // Only a successful export moves the last save path to the target's folder and opens that
    // folder exactly once.
    QCOMPARE(AppConfig::instance()->lastSavePath(), outFolder);
    QCOMPARE(m_openedUrls, QList<QUrl> {QUrl::fromLocalFile(outFolder)});
}

void TestDocumentTabExport::exportOntoTheShownPdfKeepsIt_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("the shown file") << QStringLiteral("document.pdf");
    QTest::newRow("through a symbolic link") << QStringLiteral("link.pdf");
    QTest::newRow("through a parent step") << QStringLiteral("start/../document.pdf");
}

void TestDocumentTabExport::exportOntoTheShownPdfKeepsIt()
{
    QFETCH(QString, target);

    // The link points at the shown document. The folder is new in each init, so creating the link
    // in every row does not clash.
    QVERIFY(QFile::link(m_path, m_folder->filePath(QStringLiteral("link.pdf"))));
    const QByteArray bytes = readFile(m_path);
    DocumentTabWidget tab;
    QVERIFY(tab.openPdfFile(m_path, m_path));

    const ExportSeen seen = exportThroughDialog(tab, m_folder->filePath(target));

    QCOMPARE(seen.boxes, QStringList());
    // Exporting onto the shown file, by any of these paths, must leave its bytes intact and show
    // no message. It still counts as a success: the save path moves and the folder opens.
    QCOMPARE(readFile(m_path), bytes);
    QCOMPARE(AppConfig::instance()->lastSavePath(), m_folder->path());
    QCOMPARE(m_openedUrls, QList<QUrl> {QUrl::fromLocalFile(m_folder->path())});
}

void TestDocumentTabExport::failedExportKeepsTheTarget_data()
{
    QTest::addColumn<bool>("sourceGone");
    QTest::addColumn<bool>("needsUser");

    // One row deletes the shown file after it was opened. The other leaves the target's folder
    // readable and searchable by its owner but not writable.
    QTest::newRow("shown file gone") << true << false;
    QTest::newRow("read-only folder") << false << true;
}

void TestDocumentTabExport::failedExportKeepsTheTarget()
{
    QFETCH(bool, sourceGone);
    QFETCH(bool, needsUser);

    // The effective user is root, for whom permission bits do not stop writing.
    if (needsUser && geteuid() == 0) {
        QSKIP("root writes into read-only folders");
    }
    const QString outFolder = m_folder->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outFolder));
    const QString target = outFolder + QStringLiteral("/exported.pdf");
    const QByteArray old = QByteArray("an older file");
    QVERIFY(writeFile(target, old));
    DocumentTabWidget tab;
    QVERIFY(tab.openPdfFile(m_path, m_path));
    if (sourceGone) {
        QVERIFY(QFile::remove(m_path));
    } else {
        QVERIFY(QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::ExeOwner));
    }

    const ExportSeen seen = exportThroughDialog(tab, target);
    // Write permission is restored before any comparison. A failing QCOMPARE returns from the
    // test, and the temporary folder could not be removed without write access.
    QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(seen.boxes.size(), 1);
    // The single box must come from the export, titled the way exportThroughDialog records it.
    QVERIFY2(seen.boxes.first().startsWith(QStringLiteral("Export as PDF: ")),
             qPrintable(seen.boxes.first()));
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("exported.pdf")});
    // A failed export leaves the last save path alone and opens no folder.
    QCOMPARE(AppConfig::instance()->lastSavePath(), m_startFolder);
    QCOMPARE(m_openedUrls, QList<QUrl>());
}

void TestDocumentTabExport::cancelledExportChangesNothing()
{
    DocumentTabWidget tab;
    QVERIFY(tab.openPdfFile(m_path, m_path));
    // Everything at the top of the test folder, hidden entries included, so any new file or folder
    // from a cancelled export would show.
    const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden);

    const ExportSeen seen = exportThroughDialog(tab, QString());

    QCOMPARE(seen.caption, QStringLiteral("Export as PDF"));
    QCOMPARE(seen.boxes, QStringList());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    QCOMPARE(AppConfig::instance()->lastSavePath(), m_startFolder);
    QCOMPARE(m_openedUrls, QList<QUrl>());
}

void TestDocumentTabExport::copyRecognisesTheSourceByAnyPath_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("the same path") << QStringLiteral("document.pdf");
    QTest::newRow("a symbolic link") << QStringLiteral("link.pdf");
    QTest::newRow("a parent step") << QStringLiteral("start/../document.pdf");
    QTest::newRow("a current-folder step") << QStringLiteral("./document.pdf");
}

// The save dialog may tidy a path before the tab sees it; the copy itself is handed the path as
// it is spelt.
void TestDocumentTabExport::copyRecognisesTheSourceByAnyPath()
{
    QFETCH(QString, target);

    QVERIFY(QFile::link(m_path, m_folder->filePath(QStringLiteral("link.pdf"))));
    const QByteArray bytes = readFile(m_path);

    QString error;
    // copyFileReplacing is called directly, without the save dialog, and every spelling in the
    // rows names the source itself. It must report success with no error text, leave the bytes as
    // they were and keep link.pdf a symbolic link.
    QVERIFY(copyFileReplacing(m_path, m_folder->path() + QLatin1Char('/') + target, &error));

    QCOMPARE(error, QString());
    QCOMPARE(readFile(m_path), bytes);
    QVERIFY(QFileInfo(m_folder->filePath(QStringLiteral("link.pdf"))).isSymLink());
}

void TestDocumentTabExport::printWritesTheChosenPages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("printed");

    // From 0 prints the whole five-page file. Pages 2 to 4 are inclusive, so 3 pages.
    QTest::newRow("all pages") << 0 << 0 << 5;
    QTest::newRow("pages 2 to 4") << 2 << 4 << 3;
}

void TestDocumentTabExport::printWritesTheChosenPages()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, printed);

    const QString small = saveSmallPagesPdf(m_folder->path(), 5);
    DocumentTabWidget tab;
    QVERIFY(tab.openPdfFile(small, small));
    const QString file = m_folder->filePath(QStringLiteral("printed.pdf"));

    printThroughDialog(tab, file, from, to, false);

    QCOMPARE(pageCountOf(file), printed);
}

void TestDocumentTabExport::rejectedPrintDialogPrintsNothing()
{
    const QString small = saveSmallPagesPdf(m_folder->path(), 5);
    DocumentTabWidget tab;
    QVERIFY(tab.openPdfFile(small, small));
    const QString file = m_folder->filePath(QStringLiteral("printed.pdf"));

    printThroughDialog(tab, file, 0, 0, true);

    // A rejected print dialog must not create the file at all.
    QVERIFY(!QFile::exists(file));
}

void TestDocumentTabExport::exportWritesTheEditedForm()
{
    const QString path = saveFormPdf(m_folder->path());
    const QByteArray original = readFile(path);
    const std::unique_ptr<DocumentTabWidget> tab = openShownTab(path);
    QVERIFY(tab);
    // Appended to "Ada", so the field should read "Ada Lovelace".
    QVERIFY(typeIntoFormField(*tab, QStringLiteral(" Lovelace")));
    QVERIFY(tab->documentView()->wasModified());

    const QString target = m_folder->filePath(QStringLiteral("out/filled.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
    const ExportSeen seen = exportThroughDialog(*tab, target);

    QCOMPARE(seen.boxes, QStringList());
    QCOMPARE(fieldValue(target), QStringLiteral("Ada Lovelace"));
    QCOMPARE(readFile(path), original);
    // The export writes the edit and clears the modified flag.
    QVERIFY(!tab->documentView()->wasModified());
    // Nothing left to lose: closing asks nothing.
    {
        // Closes any modal that appears. A count of 0 shows that mayClose opened none.
        const ModalAnswerer answerer([](QWidget* modal) { return modal->close(); });
        QVERIFY(tab->mayClose());
        QCOMPARE(answerer.answered(), 0);
    }

    // The document still holds the edit that its file lacks: every later export writes it.
    const QString again = m_folder->filePath(QStringLiteral("out/again.pdf"));
    QCOMPARE(exportThroughDialog(*tab, again).boxes, QStringList());
    QCOMPARE(fieldValue(again), QStringLiteral("Ada Lovelace"));

    QVERIFY(typeIntoFormField(*tab, QStringLiteral("!")));
    QVERIFY(tab->documentView()->wasModified());
    const QString later = m_folder->filePath(QStringLiteral("out/later.pdf"));
    QCOMPARE(exportThroughDialog(*tab, later).boxes, QStringList());
    // The new edit reaches only the later export. The earlier target and the original file keep
    // what they had.
    QCOMPARE(fieldValue(later), QStringLiteral("Ada Lovelace!"));
    QCOMPARE(fieldValue(target), QStringLiteral("Ada Lovelace"));
    QCOMPARE(readFile(path), original);
}

void TestDocumentTabExport::closingAnEditedTabAsksOnce_data()
{
    // The answer is stored as an int and cast back to StandardButton when clicking.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("exportTo");
    QTest::addColumn<bool>("closes");

    QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false;
    // Save leads to the save dialog. A name exports there, while an empty one rejects the dialog
    // and the tab stays open.
    QTest::newRow("export") << int(QMessageBox::Save) << "kept.pdf" << true;
    QTest::newRow("export cancelled") << int(QMessageBox::Save) << QString() << false;
}

void TestDocumentTabExport::closingAnEditedTabAsksOnce()
{
    QFETCH(int, answer);
    QFETCH(QString, exportTo);
    QFETCH(bool, closes);

    const QString path = saveFormPdf(m_folder->path());
    const std::unique_ptr<DocumentTabWidget> tab = openShownTab(path);
    QVERIFY(tab);
    QVERIFY(typeIntoFormField(*tab, QStringLiteral("!")));

    QStringList questions;
    const ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* const box = qobject_cast<QMessageBox*>(modal)) {
            questions.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            box->button(QMessageBox::StandardButton(answer))->click();
            return true;
        }
        auto* const dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        if (exportTo.isEmpty()) {
            dialog->reject();
        } else {
            // The test folder is chosen so the kept file lands where fieldValue reads it.
            dialog->setDirectory(m_folder->path());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(exportTo);
            static_cast<QDialog*>(dialog)->accept();
        }
        return true;
    });

    QCOMPARE(tab->mayClose(), closes);
    // Exactly one question in every row. In the export rows, the export itself shows no message
    // box, since any box would be recorded here.
    QCOMPARE(questions,
             QStringList {QStringLiteral("Close Document: \"form.pdf\" has changes that are not "
                                         "saved. Export it as PDF with the changes before "
                                         "closing?")});
    if (!exportTo.isEmpty()) {
        // The kept file carries the edit: "Ada" plus the typed "!".
        QCOMPARE(fieldValue(m_folder->filePath(exportTo)), QStringLiteral("Ada!"));
    }
}

ZELMORA_TEST_MAIN(TestDocumentTabExport)
#include "tst_documenttabexport.moc"

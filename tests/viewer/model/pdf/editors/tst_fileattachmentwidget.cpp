/*
 * Drives the file attachment widget of a PDF annotation through its two menu actions, save and
 * save-and-open, with the save dialog replaced by a lambda and message boxes closed by a closer
 * that records their titles and texts. Each test builds a two-page PDF whose first page holds one
 * attachment, loads it, and makes the widget from that annotation. init points the remembered save
 * folder at a fresh start folder, so each test can tell whether a save moved it. Opening on the
 * desktop goes to a recorder through a file URL handler, and lock probes render or search the
 * second page from inside the dialog or warning callbacks.
 */
#include "common/appconfig.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/viewer/model/pdf/interactivefixture.h"
#include "tests/viewer/model/pdf/lockprobe.h"
#include "tests/viewer/model/pdf/messageboxcloser.h"
#include "viewer/model/annotation.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/editors/fileattachmentannotationwidget.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"

#include <memory>

#include <QDesktopServices>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMenu>
#include <QSignalSpy>
#include <QUrl>

using namespace zelmora;

// Stands in for the desktop's default application.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to the desktop, in the order they came.
    QList<QUrl> urls;
    // The file's bytes are read at the moment of opening, so they show what was on disk when the
    // desktop got the URL, not what is there later.
    QList<QByteArray> contents;

public slots:
    // Called by name: setUrlHandler is given the slot name "open", and QDesktopServices calls it
    // with each file URL it is asked to open.
    void open(const QUrl& url)
    {
        urls.append(url);
        contents.append(Test::readFile(url.toLocalFile()));
    }
};

class TestFileAttachmentWidget : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts with the remembered save path set to an empty start folder; comparing
    // savedFolder() with it afterwards shows whether the action moved it.
    void init();
    // Tears down in reverse order of creation: the widget was made from the annotation, the
    // annotation and pages from the document.
    void cleanup();

    void proposesOnlyTheLastComponentOfTheName_data();
    void proposesOnlyTheLastComponentOfTheName();

    void savingWritesEveryByteWithoutTheDocumentLock();
    void unwritableTargetWarnsAndKeepsTheFolder();
    void fullDiskLeavesNoTruncatedFile();
    void saveAndOpenHandsTheSavedFileToTheDesktop();
    void failedOpeningWarns();

    void menuAndKeys();

private:
    // A document whose first page holds one attachment, and its widget.
    void openAttachment(const QString& fileName, const QByteArray& data);
    // Triggers the menu action at that index; the slot runs within the call, so its effects can be
    // checked right after.
    void trigger(int action);
    QString savedFolder() const { return AppConfig::instance()->lastSavePath(); }

    // One temporary directory for the whole run, shared by every test and data row.
    QTemporaryDir m_directory;
    QString m_startFolder;
    std::unique_ptr<Model::Document> m_document;
    std::unique_ptr<Model::Page> m_page;
    // A page with plain text and no attachment, which the lock probes render and search while the
    // widget works.
    std::unique_ptr<Model::Page> m_secondPage;
    std::unique_ptr<Model::Annotation> m_annotation;
    std::unique_ptr<FileAttachmentAnnotationWidget> m_widget;
    // Numbers each generated PDF, so rows writing into the shared directory never reuse a file
    // name.
    int m_documents = 0;
};

namespace {

// Menu positions of the two actions, as menuAndKeys checks them.
constexpr int saveAction = 0;
constexpr int saveAndOpenAction = 1;

} // namespace

void TestFileAttachmentWidget::init()
{
    QVERIFY(m_directory.isValid());
    m_startFolder = m_directory.filePath(QStringLiteral("start"));
    QVERIFY(QDir().mkpath(m_startFolder));
    AppConfig::instance()->setLastSavePath(m_startFolder);
}

void TestFileAttachmentWidget::cleanup()
{
    m_widget.reset();
    m_annotation.reset();
    m_secondPage.reset();
    m_page.reset();
    m_document.reset();
}

// Page one carries the attachment at (72, 72), 20 by 20, with the given name and bytes; page two
// has text for the probes.
void TestFileAttachmentWidget::openAttachment(const QString& fileName, const QByteArray& data)
{
    Test::PdfBuilder builder;
    const int page = builder.addPage();
    builder.addAnnotation(page,
                          {Test::PdfBuilder::AnnotationKind::FileAttachment,
                           {72, 72, 20, 20},
                           QStringLiteral("Attached"),
                           fileName,
                           data});
    const int second = builder.addPage();
    builder.addText(second, {72, 72}, 12, QStringLiteral("Second page"));
    const QString path
        = builder.saveIn(m_directory.path(), QStringLiteral("attachment%1.pdf").arg(++m_documents));
    QVERIFY(!path.isEmpty());

    m_document.reset(PdfDocumentFactory::instance()->loadDocument(path));
    QVERIFY(m_document);
    m_page.reset(m_document->page(0));
    m_secondPage.reset(m_document->page(1));
    const QList<Model::Annotation*> annotations = m_page->annotations();
    QCOMPARE(annotations.size(), 1);
    // The single annotation found on page one is taken into m_annotation.
    m_annotation.reset(annotations.first());
    // qobject_cast yields null when createWidget makes some other kind of widget, which the
    // QVERIFY then catches.
    m_widget.reset(qobject_cast<FileAttachmentAnnotationWidget*>(m_annotation->createWidget()));
    QVERIFY(m_widget);
}

void TestFileAttachmentWidget::trigger(int action)
{
    m_widget->menu()->actions().at(action)->trigger();
}

// Any folder parts, with either slash, are stripped from the attachment's name; a name left empty,
// "." or ".." falls back to "attachment". For example "../../evil.txt" is proposed as
// start/evil.txt.
void TestFileAttachmentWidget::proposesOnlyTheLastComponentOfTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("plain") << "report.txt"
                           << "report.txt";
    QTest::newRow("non-ASCII") << "Übersicht.txt"
                               << "Übersicht.txt";
    QTest::newRow("parent folders") << "../../evil.txt"
                                    << "evil.txt";
    QTest::newRow("absolute") << "/etc/cron.d/job"
                              << "job";
    QTest::newRow("backslashes") << "..\\..\\evil.bat"
                                 << "evil.bat";
    QTest::newRow("drive") << "C:\\Windows\\system.ini"
                           << "system.ini";
    QTest::newRow("empty") << ""
                           << "attachment";
    QTest::newRow("dot") << "."
                         << "attachment";
    QTest::newRow("dot dot") << ".."
                             << "attachment";
    QTest::newRow("folder") << "reports/"
                            << "attachment";
}

// Cancelling the dialog then writes nothing, shows nothing and keeps the folder.
void TestFileAttachmentWidget::proposesOnlyTheLastComponentOfTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    openAttachment(name, Test::attachmentData());

    QStringList asked;
    // Returning an empty path is how the dialog reports a cancel.
    m_widget->setSavePathDialog([&](QWidget*, const QString& caption, const QString& proposedPath) {
        asked << caption << proposedPath;
        return QString();
    });
    const Test::MessageBoxCloser closer;
    trigger(saveAndOpenAction);

    // The dialog is asked once, with its caption and the proposed name inside the remembered
    // folder.
    QCOMPARE(asked, QStringList({"Save file attachment", m_startFolder + '/' + proposed}));
    QVERIFY(closer.texts().isEmpty());
    QCOMPARE(savedFolder(), m_startFolder);
    QVERIFY(QDir(m_startFolder).isEmpty());
}

void TestFileAttachmentWidget::savingWritesEveryByteWithoutTheDocumentLock()
{
    openAttachment(QStringLiteral("report.txt"), Test::attachmentData());
    const QString folder = m_directory.filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/copy.bin");

    std::unique_ptr<Test::LockProbe> probe;
    bool lockFree = false;
    // The probe is started inside the dialog callback, that is while the save is under way;
    // lockFree keeps what finished() reported for its render and search of the other page at that
    // moment.
    m_widget->setSavePathDialog([&](QWidget*, const QString&, const QString&) {
        probe = std::make_unique<Test::LockProbe>([this] {
            m_secondPage->render(72, 72, Rotation0, QRect());
            m_secondPage->search(QStringLiteral("Second"), false, false);
        });
        lockFree = probe->finished();
        return target;
    });
    // Saving a copy must not count as a change to the annotation.
    const QSignalSpy modified(m_annotation.get(), &Model::Annotation::wasModified);
    const Test::MessageBoxCloser closer;
    trigger(saveAction);

    QVERIFY(lockFree);
    QCOMPARE(Test::readFile(target), Test::attachmentData());
    QCOMPARE(savedFolder(), folder);
    QVERIFY(closer.texts().isEmpty());
    QCOMPARE(modified.count(), 0);
}

void TestFileAttachmentWidget::unwritableTargetWarnsAndKeepsTheFolder()
{
    openAttachment(QStringLiteral("report.txt"), Test::attachmentData());
    // The folder "missing" is never created, so writing the target fails.
    const QString target = m_directory.filePath(QStringLiteral("missing/copy.bin"));
    m_widget->setSavePathDialog([&](QWidget*, const QString&, const QString&) { return target; });

    std::unique_ptr<Test::LockProbe> probe;
    bool lockFree = false;
    // The probe runs while the warning is shown, so it checks that the failed save holds no lock
    // at that point.
    const Test::MessageBoxCloser closer([&] {
        probe = std::make_unique<Test::LockProbe>(
            [this] { m_secondPage->search(QStringLiteral("Second"), false, false); });
        lockFree = probe->finished();
    });
    trigger(saveAction);

    QCOMPARE(closer.titles(), QStringList {"Warning"});
    QCOMPARE(closer.texts(),
             QStringList {QStringLiteral("Could not save file attachment to '%1'.").arg(target)});
    QVERIFY(lockFree);
    // A failed save leaves the remembered folder where it was.
    QCOMPARE(savedFolder(), m_startFolder);
}

// The earlier file at the target stays whole, and nothing is opened.
void TestFileAttachmentWidget::fullDiskLeavesNoTruncatedFile()
{
    // A payload 1024 times the usual attachment, written under the 64 KiB file size limit below.
    const QByteArray data = Test::attachmentData().repeated(1024);
    openAttachment(QStringLiteral("large.bin"), data);
    const QString folder = m_directory.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/large.bin");
    // An existing file at the target whose contents must survive the failed save.
    QVERIFY(Test::writeFile(target, "previous"));
    m_widget->setSavePathDialog([&](QWidget*, const QString&, const QString&) { return target; });
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    QStringList texts;
    {
        const Test::MessageBoxCloser closer;
        const Test::FileSizeLimit limit(64 * 1024);
        trigger(saveAndOpenAction);
        texts = closer.texts();
    }
    // Removed before any comparison, because a failing QCOMPARE returns at once and would leave
    // the handler pointing at the local recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(texts,
             QStringList {QStringLiteral("Could not save file attachment to '%1'.").arg(target)});
    QCOMPARE(Test::readFile(target), QByteArray("previous"));
    // Only the target remains in the folder: no partial or temporary file is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {"large.bin"});
    QVERIFY(desktop.urls.isEmpty());
    QCOMPARE(savedFolder(), m_startFolder);
}

void TestFileAttachmentWidget::saveAndOpenHandsTheSavedFileToTheDesktop()
{
    openAttachment(QStringLiteral("report.txt"), Test::attachmentData());
    // The dialog accepts the proposal, which for "report.txt" is this path in the start folder.
    const QString target = m_startFolder + QStringLiteral("/report.txt");
    m_widget->setSavePathDialog(
        [](QWidget*, const QString&, const QString& proposedPath) { return proposedPath; });
    UrlRecorder desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");

    const Test::MessageBoxCloser closer;
    trigger(saveAndOpenAction);
    // Unset before the checks for the same reason as in fullDiskLeavesNoTruncatedFile.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    QCOMPARE(desktop.urls, QList<QUrl> {QUrl::fromLocalFile(target)});
    QCOMPARE(desktop.contents, QList<QByteArray> {Test::attachmentData()});
    QVERIFY(closer.texts().isEmpty());
}

void TestFileAttachmentWidget::failedOpeningWarns()
{
    // No URL handler is set here, so the file URL goes to the platform; elsewhere that could
    // launch a real application.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        QSKIP("Only the offscreen platform is known to open no files.");
    }
    openAttachment(QStringLiteral("report.txt"), Test::attachmentData());
    const QString folder = m_directory.filePath(QStringLiteral("opened"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/report.txt");
    m_widget->setSavePathDialog([&](QWidget*, const QString&, const QString&) { return target; });

    const Test::MessageBoxCloser closer;
    trigger(saveAndOpenAction);

    QCOMPARE(closer.titles(), QStringList {"Warning"});
    QCOMPARE(
        closer.texts(),
        QStringList {QStringLiteral("Could not open file attachment saved to '%1'.").arg(target)});
    // The save itself succeeded, so the file is whole and its folder becomes the remembered one
    // although opening failed.
    QCOMPARE(Test::readFile(target), Test::attachmentData());
    QCOMPARE(savedFolder(), folder);
}

void TestFileAttachmentWidget::menuAndKeys()
{
    openAttachment(QStringLiteral("report.txt"), Test::attachmentData());
    QMenu* const menu = m_widget->menu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(saveAction)->text(), QStringLiteral("Save..."));
    QCOMPARE(menu->actions().at(saveAndOpenAction)->text(), QStringLiteral("Save and open..."));
    QCOMPARE(m_widget->popupMode(), QToolButton::InstantPopup);

    QGraphicsScene scene;
    QGraphicsProxyWidget* const proxy = scene.addWidget(m_widget.get());
    emit menu->aboutToShow();
    // While its menu is shown the widget's proxy is raised to z 1, and lowered back to 0 when it
    // hides.
    QCOMPARE(proxy->zValue(), 1.0);
    emit menu->aboutToHide();
    QCOMPARE(proxy->zValue(), 0.0);
    // Detaches the widget so the scene's proxy, destroyed with the scene, does not delete the
    // widget that m_widget owns.
    proxy->setWidget(nullptr);

    m_widget->show();
    // Shift+Escape sent to the widget hides it.
    QTest::keyClick(m_widget.get(), Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(!m_widget->isVisible());
}

ZELMORA_TEST_MAIN(TestFileAttachmentWidget)
#include "tst_fileattachmentwidget.moc"

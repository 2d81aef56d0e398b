/*
 * Checks what DocumentPluginManager answers once the test plug-ins are loaded: the extension key
 * taken from a path, which files each kind of plug-in claims, the file dialog filter, and the
 * loaders, image exporters and widgets it hands out. Each test fills a fresh manager, writes a
 * JSON script at the document's path whose settings, such as "create": false, steer what the test
 * plug-ins do, and then compares what comes back with the root object of the expected library
 * through PluginFixtures::madeBy. A last test reads the widget interface's virtual table layout
 * under the GCC and Clang ABI.
 */
#include "main/documentpluginmanager.h"
#include "plugin_api/idocumentimageexporter.h"
#include "plugin_api/idocumentloader.h"
#include "plugin_api/idocumentwidgethost.h"
#include "plugin_api/idocumentwidgetplugin.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/testenvironment.h"

#include <cstring>
#include <memory>

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>

using namespace zelmora::Test;

// The manager's answers with every test plug-in loaded; the loading itself is tested in
// tst_documentpluginloading.
namespace {

// createDocumentWidget_data expects this text to survive whenever the plug-in gives no error text
// of its own, so seeding it shows whether the manager overwrote the caller's string.
const QString errorBefore = QStringLiteral("(error text before the call)");

// A fixed temporary directory lets createDocumentWidget compare the widget's
// "hostTemporaryDirectory" property with it; the folder never has to exist.
class WidgetHost : public IDocumentWidgetHost
{
public:
    QString temporaryDirectory() const override { return QStringLiteral("/host/Temp"); }
};

} // namespace

class TestDocumentPluginManager : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void extensionKey_data();
    void extensionKey();
    void withoutPluginsEveryFileIsRefused_data();
    void withoutPluginsEveryFileIsRefused();
    void claimsFilesByKey_data();
    void claimsFilesByKey();
    void listsEveryKeyOnceInTheFilter();
    void createLoader_data();
    void createLoader();
    void imageExport_data();
    void imageExport();
    void createDocumentWidget_data();
    void createDocumentWidget();
    void supportsBookmarks_data();
    void supportsBookmarks();
    void bothInterfacesStandInBothTables();
    void widgetInterfaceKeepsItsPublishedSlots();

private:
    // Resolves a name inside this row's temporary folder, so each row's documents and folders stay
    // apart from every other row's.
    QString path(const QString& relative) const { return m_directory->filePath(relative); }
    // The manager with every test plug-in loaded.
    void loadTestPlugins(DocumentPluginManager& manager) const
    {
        manager.loadPluginsFrom({testPluginFolder});
    }

    std::unique_ptr<QTemporaryDir> m_directory;
};

void TestDocumentPluginManager::init()
{
    // init runs before every data row, so assigning here destroys the previous QTemporaryDir and,
    // with it, that row's files.
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
}

void TestDocumentPluginManager::extensionKey_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");

    // The key is the last suffix, lower-cased, with its dot: "/docs/book.djvu.gz" gives ".gz", and
    // "/docs/book." gives "" rather than ".".
    QTest::newRow("suffix") << "/docs/book.djvu"
                            << ".djvu";
    QTest::newRow("suffix in capitals") << "/docs/book.DjVu"
                                        << ".djvu";
    QTest::newRow("two suffixes: the last") << "/docs/book.djvu.gz"
                                            << ".gz";
    QTest::newRow("no suffix") << "/docs/book"
                               << "";
    QTest::newRow("trailing dot") << "/docs/book."
                                  << "";
    // Only the file name counts, so a dot in a folder name gives no key.
    QTest::newRow("dot only in a folder") << "/docs.djvu/book"
                                          << "";
    // A name that begins with a dot is read as all suffix, so ".djvu" yields the key ".djvu".
    QTest::newRow("name starting with a dot") << "/docs/.djvu"
                                              << ".djvu";
    QTest::newRow("relative") << "book.PDF"
                              << ".pdf";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDocumentPluginManager::extensionKey()
{
    QFETCH(QString, path);
    QFETCH(QString, key);

    QCOMPARE(DocumentPluginManager::extensionKey(path), key);
}

void TestDocumentPluginManager::withoutPluginsEveryFileIsRefused_data()
{
    QTest::addColumn<QStringList>("folders");

    QTest::newRow("nothing loaded") << QStringList();
    QTest::newRow("missing folder") << QStringList {QStringLiteral("missing")};
    QTest::newRow("empty folder") << QStringList {QStringLiteral("empty")};
}

void TestDocumentPluginManager::withoutPluginsEveryFileIsRefused()
{
    QFETCH(QStringList, folders);

    // The folder is made in every row, so the "empty folder" row finds it; "missing" is never
    // created.
    QVERIFY(QDir().mkpath(path(QStringLiteral("empty"))));
    DocumentPluginManager manager;
    for (const QString& folder : folders) {
        manager.loadPluginsFrom({path(folder)});
    }

    const QString document = path(QStringLiteral("book.sdoc"));
    // The script would ask for bookmarks, so a false answer below comes from having no plug-in and
    // not from the script.
    QVERIFY(PluginFixtures::writeScript(document, {{"widget", QJsonObject {{"bookmarks", true}}}}));
    QVERIFY(!manager.canOpen(document));
    QVERIFY(!manager.hasWidgetPlugin(document));
    QVERIFY(!manager.createLoader(document));
    QVERIFY(!manager.supportsImageExport(document));
    // path(QString()) is the temporary folder itself; the limit -1 is passed straight through.
    QVERIFY(!manager.createImageExporter(document, path(QString()), -1));
    QVERIFY(!manager.supportsBookmarks(document));
    QVERIFY(manager.supportedExtensions().isEmpty());
    // Even with no keys, the filter keeps its empty parentheses and the catch-all entry.
    QCOMPARE(manager.fileDialogFilter(), QStringLiteral("Supported Documents ();;All Files (*)"));
}

// The scripted plug-in announces "sdoc", ".SDOC2", " .Sdz " and a blank entry; the widget
// plug-in "wdoc"; the library of both kinds ".both" for both interfaces.
void TestDocumentPluginManager::claimsFilesByKey_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("canOpen");
    QTest::addColumn<bool>("widget");

    // Announced keys are trimmed, lower-cased and given a dot, so "sdoc", ".SDOC2" and " .Sdz "
    // become ".sdoc", ".sdoc2" and ".sdz".
    QTest::newRow("announced without a dot") << "book.sdoc" << true << false;
    QTest::newRow("announced in capitals") << "book.sdoc2" << true << false;
    QTest::newRow("announced with blanks") << "book.sdz" << true << false;
    QTest::newRow("file suffix in capitals") << "BOOK.SDZ" << true << false;
    QTest::newRow("two suffixes, the last claimed") << "book.tar.sdoc" << true << false;
    // Only the last suffix is looked up, so ".gz" decides the answer and the earlier ".sdoc" is
    // ignored.
    QTest::newRow("two suffixes, the last unclaimed") << "book.sdoc.gz" << false << false;
    QTest::newRow("no suffix") << "sdoc" << false << false;
    // The blank entry registers ".", which no file name gives.
    QTest::newRow("trailing dot") << "book." << false << false;
    QTest::newRow("widget plug-in") << "page.wdoc" << true << true;
    QTest::newRow("both kinds") << "page.both" << true << true;
    QTest::newRow("unclaimed") << "book.pdf" << false << false;
}

void TestDocumentPluginManager::claimsFilesByKey()
{
    QFETCH(QString, fileName);
    QFETCH(bool, canOpen);
    QFETCH(bool, widget);

    DocumentPluginManager manager;
    loadTestPlugins(manager);

    const QString document = path(fileName);
    QCOMPARE(manager.canOpen(document), canOpen);
    QCOMPARE(manager.hasWidgetPlugin(document), widget);
}

void TestDocumentPluginManager::listsEveryKeyOnceInTheFilter()
{
    DocumentPluginManager manager;
    loadTestPlugins(manager);
    // Loading the same folder twice checks that keys are not repeated in the list or the filter.
    loadTestPlugins(manager);

    // The keys come back sorted, and "." from the blank entry sorts first.
    const QStringList keys {".", ".both", ".sdoc", ".sdoc2", ".sdz", ".wdoc"};
    QCOMPARE(manager.supportedExtensions(), keys);
    // Each key becomes "*" plus the key, joined by spaces, so the blank entry shows up as "*.".
    QCOMPARE(manager.fileDialogFilter(),
             QStringLiteral(
                 "Supported Documents (*. *.both *.sdoc *.sdoc2 *.sdz *.wdoc);;All Files (*)"));
}

void TestDocumentPluginManager::createLoader_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("maker");

    // An upper-case suffix still matches the lower-case key ".sdoc".
    QTest::newRow("document plug-in") << "book.SDOC" << QJsonObject() << scriptedPlugin;
    QTest::newRow("plug-in makes none")
        << "book.sdoc" << QJsonObject {{"loader", QJsonObject {{"create", false}}}} << QString();
    QTest::newRow("library of both kinds") << "book.both" << QJsonObject() << bothKindsPlugin;
    QTest::newRow("widget plug-in only") << "page.wdoc" << QJsonObject() << QString();
    QTest::newRow("unclaimed") << "book.pdf" << QJsonObject() << QString();
}

void TestDocumentPluginManager::createLoader()
{
    QFETCH(QString, fileName);
    QFETCH(QJsonObject, script);
    QFETCH(QString, maker);

    DocumentPluginManager manager;
    loadTestPlugins(manager);
    const QString document = path(fileName);
    QVERIFY(PluginFixtures::writeScript(document, script));

    // The caller owns the loader, so the unique_ptr deletes it when the row ends.
    const std::unique_ptr<IDocumentLoader> loader(manager.createLoader(document));
    QCOMPARE(loader != nullptr, !maker.isEmpty());
    if (loader) {
        QCOMPARE(PluginFixtures::madeBy(loader.get()), PluginFixtures::rootObject(maker));
        // The loader records the path it was given, which shows the manager forwards the full path
        // unchanged.
        QCOMPARE(loader->property("documentPath").toString(), document);
    }
}

void TestDocumentPluginManager::imageExport_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<QString>("maker");

    const QJsonObject supported {{"imageExport", QJsonObject {{"supported", true}}}};
    QTest::newRow("supported") << "book.sdoc" << supported << true << scriptedPlugin;
    QTest::newRow("not supported") << "book.sdoc" << QJsonObject() << false << QString();
    // supportsImageExport and createImageExporter are separate answers: the plug-in can say yes
    // and still make no exporter.
    QTest::newRow("supported, but no exporter")
        << "book.sdoc"
        << QJsonObject {{"imageExport", QJsonObject {{"supported", true}, {"create", false}}}}
        << true << QString();
    QTest::newRow("library of both kinds") << "book.both" << supported << true << bothKindsPlugin;
    // A file claimed only by the widget plug-in is refused even though the script says export is
    // supported.
    QTest::newRow("widget plug-in only") << "page.wdoc" << supported << false << QString();
    QTest::newRow("unclaimed") << "book.pdf" << supported << false << QString();
}

void TestDocumentPluginManager::imageExport()
{
    QFETCH(QString, fileName);
    QFETCH(QJsonObject, script);
    QFETCH(bool, supported);
    QFETCH(QString, maker);

    DocumentPluginManager manager;
    loadTestPlugins(manager);
    const QString document = path(fileName);
    QVERIFY(PluginFixtures::writeScript(document, script));

    QCOMPARE(manager.supportsImageExport(document), supported);
    const QString outputFolder = path(QStringLiteral("images"));
    const std::unique_ptr<IDocumentImageExporter> exporter(
        manager.createImageExporter(document, outputFolder, 7));
    QCOMPARE(exporter != nullptr, !maker.isEmpty());
    if (exporter) {
        QCOMPARE(PluginFixtures::madeBy(exporter.get()), PluginFixtures::rootObject(maker));
        QCOMPARE(exporter->property("documentPath").toString(), document);
        QCOMPARE(exporter->property("outputFolder").toString(), outputFolder);
        QCOMPARE(exporter->property("limit").toInt(), 7);
    }
}

void TestDocumentPluginManager::createDocumentWidget_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("errorText");

    const QJsonObject shown {{"widget", QJsonObject {{"text", "Shown"}}}};
    QTest::newRow("widget plug-in") << "page.wdoc" << shown << widgetPlugin << errorBefore;
    QTest::newRow("library of both kinds")
        << "page.both" << shown << bothKindsPlugin << errorBefore;
    QTest::newRow("plug-in fails with a text")
        << "page.wdoc"
        << QJsonObject {{"widget", QJsonObject {{"create", false}, {"error", "Torn page"}}}}
        << QString() << "Torn page";
    QTest::newRow("plug-in fails without a text")
        << "page.wdoc" << QJsonObject {{"widget", QJsonObject {{"create", false}}}} << QString()
        << errorBefore;
    QTest::newRow("document plug-in only") << "book.sdoc" << shown << QString() << errorBefore;
    QTest::newRow("unclaimed") << "page.txt" << shown << QString() << errorBefore;
}

void TestDocumentPluginManager::createDocumentWidget()
{
    QFETCH(QString, fileName);
    QFETCH(QJsonObject, script);
    QFETCH(QString, maker);
    QFETCH(QString, errorText);

    DocumentPluginManager manager;
    loadTestPlugins(manager);
    const QString document = path(fileName);
    QVERIFY(PluginFixtures::writeScript(document, script));

    QWidget parent;
    WidgetHost host;
    QString error = errorBefore;
    // The widget is parented to the local parent, so it is deleted when parent goes out of scope
    // and needs no unique_ptr.
    QWidget* const widget = manager.createDocumentWidget(document, &parent, &host, &error);
    QCOMPARE(widget != nullptr, !maker.isEmpty());
    QCOMPARE(error, errorText);
    if (widget) {
        QCOMPARE(widget->parent(), &parent);
        QCOMPARE(PluginFixtures::madeBy(widget), PluginFixtures::rootObject(maker));
        QCOMPARE(widget->property("documentPath").toString(), document);
        QCOMPARE(widget->property("hostTemporaryDirectory").toString(), host.temporaryDirectory());
        // The widget plug-in makes a QLabel showing the script's "text", which proves the script
        // reached the plug-in.
        auto* const label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Shown"));
    }
}

void TestDocumentPluginManager::supportsBookmarks_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("scripted");
    QTest::addColumn<bool>("supported");

    // The scripted column is written as the "bookmarks" answer, so the result follows the script
    // only where a widget plug-in claims the file.
    QTest::newRow("widget plug-in says yes") << "page.wdoc" << true << true;
    QTest::newRow("widget plug-in says no") << "page.wdoc" << false << false;
    QTest::newRow("library of both kinds") << "page.both" << true << true;
    // A file claimed only by a document plug-in reports no bookmarks, even when its script says
    // yes.
    QTest::newRow("document plug-in only") << "book.sdoc" << true << false;
    QTest::newRow("unclaimed") << "page.txt" << true << false;
}

void TestDocumentPluginManager::supportsBookmarks()
{
    QFETCH(QString, fileName);
    QFETCH(bool, scripted);
    QFETCH(bool, supported);

    DocumentPluginManager manager;
    loadTestPlugins(manager);
    const QString document = path(fileName);
    QVERIFY(
        PluginFixtures::writeScript(document, {{"widget", QJsonObject {{"bookmarks", scripted}}}}));

    QCOMPARE(manager.supportsBookmarks(document), supported);
}

void TestDocumentPluginManager::bothInterfacesStandInBothTables()
{
    DocumentPluginManager manager;
    // A single library is loaded by its path, and it registers ".both" for the document and the
    // widget interface alike.
    manager.loadPlugin(bothKindsPlugin);

    // The mixed-case suffix "Both" still resolves to ".both".
    const QString document = path(QStringLiteral("book.Both"));
    QVERIFY(PluginFixtures::writeScript(document, {}));
    QCOMPARE(manager.supportedExtensions(), QStringList {QStringLiteral(".both")});
    QVERIFY(manager.canOpen(document));
    QVERIFY(manager.hasWidgetPlugin(document));

    QObject* const root = PluginFixtures::rootObject(bothKindsPlugin);
    QVERIFY(root);
    const std::unique_ptr<IDocumentLoader> loader(manager.createLoader(document));
    QCOMPARE(PluginFixtures::madeBy(loader.get()), root);
    // With null parent, host and error pointers, the widget is unowned, so the unique_ptr deletes
    // it.
    const std::unique_ptr<QWidget> widget(
        manager.createDocumentWidget(document, nullptr, nullptr, nullptr));
    QCOMPARE(PluginFixtures::madeBy(widget.get()), root);
}
#ifdef __GNUC__
namespace {

// The byte offset in the table of virtual functions that a pointer to a virtual member holds in
// the common C++ ABI of GCC and Clang (offset plus one).
template<typename Member>
qptrdiff slotOffset(Member member)
{
    // In that ABI a pointer to a member function is two words: the function field, odd for a
    // virtual member, and the this adjustment.
    struct Representation
    {
        qptrdiff pointer;
        qptrdiff adjustment;
    };
    // This fails at compile time if the member pointer does not have the two-word layout read
    // here.
    static_assert(sizeof(Member) == sizeof(Representation));
    Representation representation;
    // memcpy reads the raw words without breaking aliasing rules, which a reinterpret_cast would
    // not guarantee.
    std::memcpy(&representation, &member, sizeof representation);
    return representation.pointer - 1;
}

} // namespace
#endif

// A plug-in built to the published interface calls supportsBookmarks in the slot after the one
// that follows createDocumentWidget; one slot less would make the host call that other operation.
void TestDocumentPluginManager::widgetInterfaceKeepsItsPublishedSlots()
{
#ifdef __GNUC__
    // One slot is one pointer wide, for example 8 bytes on a 64-bit build.
    constexpr qptrdiff slot = sizeof(void*);
    // Offsets are measured from supportedExtensions. With 8-byte slots and supportedExtensions at
    // offset 16, createDocumentWidget must sit at 24 and supportsBookmarks at 40, leaving one slot
    // between them.
    const qptrdiff extensions = slotOffset(&IDocumentWidgetPlugin::supportedExtensions);
    QCOMPARE(slotOffset(&IDocumentWidgetPlugin::createDocumentWidget), extensions + slot);
    QCOMPARE(slotOffset(&IDocumentWidgetPlugin::supportsBookmarks), extensions + 3 * slot);
#else
    QSKIP("reads member pointers as GCC and Clang lay them out");
#endif
}

ZELMORA_TEST_MAIN(TestDocumentPluginManager)
#include "tst_documentpluginmanager.moc"

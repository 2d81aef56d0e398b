#include "main/documentpluginmanager.h"
#include "plugin_api/idocumentloader.h"
#include "tests/main/pluginfixtures.h"
#include "tests/support/testenvironment.h"

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>

using namespace zelmora::Test;

// How the manager finds and loads plug-in libraries, with copies of the test plug-ins laid out
// in folders: which library wins a key, what is passed over, and which folders are searched.
namespace {

// This test's executable lies in a folder of its own inside this one, so that the test may
// create and remove the plug-in folders around it.
const QString privateFolder = QStringLiteral(BRISQUEL_PRIVATE_TEST_FOLDER);

// Collects every diagnostic raised while it lives.
class MessageCollector
{
public:
    MessageCollector() { s_messages.clear(); }
    ~MessageCollector() { qInstallMessageHandler(m_previous); }

    const QStringList& messages() const { return s_messages; }

private:
    Q_DISABLE_COPY_MOVE(MessageCollector)

    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_messages.append(message);
    }

    inline static QStringList s_messages;
    const QtMessageHandler m_previous = qInstallMessageHandler(&collect);
};

// "{lib}" becomes the library suffix, "{LIB}" the same in capitals.
QString withSuffix(QString name)
{
    const QString suffix = PluginFixtures::librarySuffix();
    return name.replace(QStringLiteral("{lib}"), suffix)
        .replace(QStringLiteral("{LIB}"), suffix.toUpper());
}

// The four folders under the executable, worked out apart from the manager.
QStringList programPluginFolders()
{
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    return {folder + QStringLiteral("/PlugIns/document"),
            parent + QStringLiteral("/PlugIns/document"), folder + QStringLiteral("/plugins"),
            folder + QStringLiteral("/document_plugins")};
}

// The root object of the plug-in that the manager asks for a "*.sdoc" loader or, with widget, a
// "*.wdoc" widget; null when there is none.
QObject* winner(const DocumentPluginManager& manager, const QString& folder, bool widget)
{
    if (widget) {
        QString error;
        const std::unique_ptr<QWidget> made(manager.createDocumentWidget(
            folder + QStringLiteral("/probe.wdoc"), nullptr, nullptr, &error));
        return PluginFixtures::madeBy(made.get());
    }
    const std::unique_ptr<IDocumentLoader> made(
        manager.createLoader(folder + QStringLiteral("/probe.sdoc")));
    return PluginFixtures::madeBy(made.get());
}

} // namespace

class TestDocumentPluginLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laterLibraryWins_data();
    void laterLibraryWins();
    void loadsALibraryOnce_data();
    void loadsALibraryOnce();
    void passesOverWhatIsNoPlugin_data();
    void passesOverWhatIsNoPlugin();
    void loadPluginTakesOnlyTheFileNamed();
    void searchesOnlyUnderTheExecutable();
    void loadPluginsNeverSearchesTheWorkingFolder_data();
    void loadPluginsNeverSearchesTheWorkingFolder();

private:
    QString path(const QString& relative) const { return m_directory->filePath(relative); }
    // Removes the program's plug-in folders, which only this test makes, and their parents when
    // empty; false when they would not lie inside its private folder.
    static bool removeSearchFolders();

    std::unique_ptr<QTemporaryDir> m_directory;
    QString m_workingFolder;
};

bool TestDocumentPluginLoading::removeSearchFolders()
{
    const QStringList folders = programPluginFolders();
    for (const QString& folder : folders) {
        if (!folder.startsWith(privateFolder + QLatin1Char('/'))) {
            return false;
        }
        QDir(folder).removeRecursively();
        QDir().rmdir(QFileInfo(folder).absolutePath());
    }
    return true;
}

void TestDocumentPluginLoading::init()
{
    m_directory = std::make_unique<QTemporaryDir>();
    QVERIFY(m_directory->isValid());
    m_workingFolder = QDir::currentPath();
}

void TestDocumentPluginLoading::cleanup()
{
    QDir::setCurrent(m_workingFolder);
    removeSearchFolders();
    m_directory.reset();
}

void TestDocumentPluginLoading::laterLibraryWins_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");

    const QStringList oneTwo {"one", "two"};
    QTest::newRow("a later folder")
        << scriptedPlugin << QStringList {"one/a.{lib}", "two/a.{lib}"} << oneTwo << "two/a.{lib}";
    QTest::newRow("a later folder, its name sorting first")
        << scriptedPlugin << QStringList {"one/z.{lib}", "two/a.{lib}"} << oneTwo << "two/a.{lib}";
    QTest::newRow("folders in the order given")
        << scriptedPlugin << QStringList {"one/a.{lib}", "two/a.{lib}"}
        << QStringList {"two", "one"} << "one/a.{lib}";
    QTest::newRow("a later name in one folder")
        << scriptedPlugin << QStringList {"one/beta.{lib}", "one/alpha.{lib}"} << oneTwo
        << "one/beta.{lib}";
    QTest::newRow("names sorted ignoring case")
        << scriptedPlugin << QStringList {"one/B.{lib}", "one/a.{lib}"} << oneTwo << "one/B.{lib}";
    QTest::newRow("library suffix in capitals")
        << scriptedPlugin << QStringList {"one/a.{lib}", "one/b.{LIB}"} << oneTwo << "one/b.{LIB}";
    QTest::newRow("widget plug-ins: a later folder")
        << widgetPlugin << QStringList {"one/w.{lib}", "two/w.{lib}"} << oneTwo << "two/w.{lib}";
    QTest::newRow("widget plug-ins: names sorted ignoring case")
        << widgetPlugin << QStringList {"one/B.{lib}", "one/a.{lib}"} << oneTwo << "one/B.{lib}";
}

// Copies of one library are libraries of their own, each with its own root object, which tells
// the winner.
void TestDocumentPluginLoading::laterLibraryWins()
{
    QFETCH(QString, library);
    QFETCH(QStringList, copies);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);

    for (const QString& copy : copies) {
        QVERIFY(PluginFixtures::copyLibrary(library, path(withSuffix(copy))));
    }
    QStringList absoluteFolders;
    for (const QString& folder : folders) {
        absoluteFolders.append(path(folder));
    }
    DocumentPluginManager manager;
    manager.loadPluginsFrom(absoluteFolders);

    QObject* const expectedRoot = PluginFixtures::rootObject(path(withSuffix(expected)));
    QVERIFY(expectedRoot);
    for (const QString& copy : copies) {
        if (copy != expected) {
            QVERIFY(PluginFixtures::rootObject(path(withSuffix(copy))) != expectedRoot);
        }
    }
    QCOMPARE(winner(manager, m_directory->path(), library == widgetPlugin), expectedRoot);
}

void TestDocumentPluginLoading::loadsALibraryOnce_data()
{
    QTest::addColumn<QString>("spelling");

    QTest::newRow("the same path") << "one/a.{lib}";
    QTest::newRow("with dot segments") << "one/./../one/a.{lib}";
#ifndef Q_OS_WIN
    QTest::newRow("through a linked folder") << "link/a.{lib}";
#endif
}

// Loading a library again would make it the latest and so the winner of its keys.
void TestDocumentPluginLoading::loadsALibraryOnce()
{
    QFETCH(QString, spelling);

    for (const char* copy : {"one/a.{lib}", "one/b.{lib}", "two/c.{lib}"}) {
        QVERIFY(PluginFixtures::copyLibrary(scriptedPlugin,
                                            path(withSuffix(QString::fromLatin1(copy)))));
    }
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(path(QStringLiteral("one")), path(QStringLiteral("link"))));
#endif
    DocumentPluginManager manager;
    manager.loadPluginsFrom({path(QStringLiteral("one"))});
    QObject* const b = PluginFixtures::rootObject(path(withSuffix(QStringLiteral("one/b.{lib}"))));
    QCOMPARE(winner(manager, m_directory->path(), false), b);

    manager.loadPlugin(path(withSuffix(spelling)));
    QCOMPARE(winner(manager, m_directory->path(), false), b);

    const QString c = path(withSuffix(QStringLiteral("two/c.{lib}")));
    manager.loadPlugin(c);
    QCOMPARE(winner(manager, m_directory->path(), false), PluginFixtures::rootObject(c));
}

void TestDocumentPluginLoading::passesOverWhatIsNoPlugin_data()
{
    // A name ending in "/" is made as a folder; otherwise the library is copied or, without
    // one, the content written.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("another kind of Qt plug-in")
        << "unrelated.{lib}" << unrelatedPlugin << QByteArray();
    QTest::newRow("plain library") << "plain.{lib}" << plainLibrary << QByteArray();
    QTest::newRow("garbage") << "garbage.{lib}" << QString() << QByteArray("This is no library.\n");
    QTest::newRow("empty file") << "empty.{lib}" << QString() << QByteArray();
    QTest::newRow("backup copy") << "scripted.{lib}.bak" << scriptedPlugin << QByteArray();
    QTest::newRow("another suffix") << "scripted.plugin" << scriptedPlugin << QByteArray();
#ifndef Q_OS_WIN
    QTest::newRow("hidden file") << ".scripted.{lib}" << scriptedPlugin << QByteArray();
#endif
    QTest::newRow("folder") << "folder.{lib}/" << QString() << QByteArray();
}

void TestDocumentPluginLoading::passesOverWhatIsNoPlugin()
{
    QFETCH(QString, name);
    QFETCH(QString, library);
    QFETCH(QByteArray, content);

    const QString entry = path(QStringLiteral("plugins/") + withSuffix(name));
    if (name.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(entry));
    } else if (!library.isEmpty()) {
        QVERIFY(PluginFixtures::copyLibrary(library, entry));
    } else {
        QVERIFY(QDir().mkpath(path(QStringLiteral("plugins"))));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    DocumentPluginManager manager;
    {
        const MessageCollector collector;
        manager.loadPluginsFrom({path(QStringLiteral("plugins"))});
        manager.loadPlugin(path(withSuffix(QStringLiteral("plugins/missing.{lib}"))));
        QVERIFY2(collector.messages().isEmpty(),
                 qPrintable(collector.messages().join(QLatin1Char('\n'))));
    }
    QVERIFY(manager.supportedExtensions().isEmpty());
    // Passed over unloaded, or unloaded again.
    QVERIFY(!QPluginLoader(entry).isLoaded());
}

// Qt's plug-in loader, given a name that is no file, would try it with the library suffix added.
void TestDocumentPluginLoading::loadPluginTakesOnlyTheFileNamed()
{
    QStringList libraries;
    for (const char* name : {"plugins/missing.{lib}", "plugins/folder.{lib}"}) {
        libraries.append(path(withSuffix(QString::fromLatin1(name))));
        QVERIFY(PluginFixtures::copyLibrary(scriptedPlugin, libraries.last()));
    }
    QVERIFY(QDir().mkpath(path(QStringLiteral("plugins/folder"))));

    DocumentPluginManager manager;
    manager.loadPlugin(path(QStringLiteral("plugins/missing")));
    manager.loadPlugin(path(QStringLiteral("plugins/folder")));
    QVERIFY(manager.supportedExtensions().isEmpty());
    for (const QString& library : std::as_const(libraries)) {
        QVERIFY2(!QPluginLoader(library).isLoaded(), qPrintable(library));
    }

    manager.loadPlugin(libraries.first());
    QVERIFY(manager.canOpen(path(QStringLiteral("book.sdoc"))));
}

void TestDocumentPluginLoading::searchesOnlyUnderTheExecutable()
{
    const QStringList expected = programPluginFolders();
    QCOMPARE(DocumentPluginManager::pluginSearchPaths(), expected);
    QVERIFY(QDir::setCurrent(m_directory->path()));
    QCOMPARE(DocumentPluginManager::pluginSearchPaths(), expected);
}

void TestDocumentPluginLoading::loadPluginsNeverSearchesTheWorkingFolder_data()
{
    // Indices into the search folders that hold a copy of the scripted plug-in.
    QTest::addColumn<QList<int>>("holding");
    QTest::addColumn<int>("expected");

    QTest::newRow("none") << QList<int>() << -1;
    QTest::newRow("PlugIns/document") << QList<int> {0} << 0;
    QTest::newRow("PlugIns/document beside") << QList<int> {1} << 1;
    QTest::newRow("plugins") << QList<int> {2} << 2;
    QTest::newRow("document_plugins") << QList<int> {3} << 3;
    QTest::newRow("beside beats under") << QList<int> {0, 1} << 1;
    QTest::newRow("plugins beats PlugIns beside") << QList<int> {1, 2} << 2;
    QTest::newRow("all four") << QList<int> {0, 1, 2, 3} << 3;
}

// Every folder under the working folder, and the working folder itself, holds a copy of the
// plug-in too; none of them may be loaded.
void TestDocumentPluginLoading::loadPluginsNeverSearchesTheWorkingFolder()
{
    QFETCH(QList<int>, holding);
    QFETCH(int, expected);

    if (!removeSearchFolders()) {
        QSKIP("The executable does not lie in its private folder.");
    }
    const QStringList folders = programPluginFolders();
    const QString copyName = withSuffix(QStringLiteral("/scripted.{lib}"));
    for (const int index : holding) {
        QVERIFY(PluginFixtures::copyLibrary(scriptedPlugin, folders.at(index) + copyName));
    }
    QStringList workingCopies;
    for (const char* folder : {"work", "work/djvu_plugin", "work/plugins", "work/PlugIns/document",
                               "work/document_plugins", "PlugIns/document"}) {
        workingCopies.append(path(QString::fromLatin1(folder)) + withSuffix("/zz.{lib}"));
        QVERIFY(PluginFixtures::copyLibrary(scriptedPlugin, workingCopies.last()));
    }
    QVERIFY(QDir::setCurrent(path(QStringLiteral("work"))));

    DocumentPluginManager manager;
    manager.loadPlugins();

    QObject* const expectedRoot
        = expected < 0 ? nullptr : PluginFixtures::rootObject(folders.at(expected) + copyName);
    QCOMPARE(winner(manager, m_directory->path(), false), expectedRoot);
    for (const QString& copy : std::as_const(workingCopies)) {
        QVERIFY2(!QPluginLoader(copy).isLoaded(), qPrintable(copy));
    }
}
ZELMORA_TEST_MAIN(TestDocumentPluginLoading)
#include "tst_documentpluginloading.moc"

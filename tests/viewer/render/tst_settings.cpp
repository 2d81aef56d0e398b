/*
 * Tests the Settings singleton against the native user-scope store it shares with the application.
 * Values are planted in that store through a QSettings object and read back through Settings.
 * readSetting turns a key into a getter built from a section accessor and a reader, so a data row
 * can name the key under test and compare against what the store holds. Some values are kept when
 * the settings object is made and others are read on every call, so the slots depend on their
 * declared order: defaults are read first, while the store is still empty. The instance is
 * destroyed only in the last slot.
 */
#include "tests/support/testenvironment.h"
#include "viewer/render/settings.h"

#include <functional>
#include <memory>
#include <type_traits>

#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QSettings>

using zelmora::Settings;

namespace {

// Opens the store under the same organisation and application names that Settings uses. Values
// written here reach Settings only because the names match, and the setter test relies on this to
// see what Settings wrote.
std::unique_ptr<QSettings> newStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("zelmora"), QStringLiteral("zelmora"));
}

// Turns the flags into the plain int that toVariant produces for modifier getters, so an expected
// value in a table compares equal to a value read from a getter.
int modifiers(Qt::KeyboardModifiers value)
{
    return value.toInt();
}

using PageItem = Settings::PageItemSection;
using DocumentView = Settings::DocumentViewSection;
using PresentationView = Settings::PresentationViewSection;
using MainWindow = Settings::MainWindowSection;
using Getter = std::function<QVariant(const Settings&)>;

// Enumerations and modifiers compare as the ints that the store holds.
template<typename Value>
QVariant toVariant(const Value& value)
{
    // Qt::KeyboardModifiers is a QFlags type, not an enumeration, so it needs its own branch.
    // Every other type, such as bool, qreal or QColor, is wrapped unchanged by
    // QVariant::fromValue.
    if constexpr (std::is_enum_v<Value>) {
        return static_cast<int>(value);
    } else if constexpr (std::is_same_v<Value, Qt::KeyboardModifiers>) {
        return value.toInt();
    } else {
        return QVariant::fromValue(value);
    }
}

// Captures a pointer to a const section accessor and a pointer to a const reader. std::decay_t
// strips a returned const reference, such as const QColor&, so that toVariant sees the plain type.
template<typename Section, typename Value>
Getter getter(const Section& (Settings::*section)() const, Value (Section::*read)() const)
{
    return [section, read](const Settings& settings) {
        return toVariant<std::decay_t<Value>>(((settings.*section)().*read)());
    };
}

// Every getter with a key, by that key, so that tables can name the key under test.
QVariant readSetting(const QString& key)
{
    // The static table is built on the first call and shared by every later one. A key that a data
    // row names but this table lacks stops the whole test binary through qFatal, rather than
    // failing a single row.
    static const QHash<QString, Getter> getters {
        {"pageItem/cacheSize", getter(&Settings::pageItem, &PageItem::cacheSize)},
        {"pageItem/useTiling", getter(&Settings::pageItem, &PageItem::useTiling)},
        {"pageItem/tileSize", getter(&Settings::pageItem, &PageItem::tileSize)},
        {"pageItem/keepObsoletePixmaps",
         getter(&Settings::pageItem, &PageItem::keepObsoletePixmaps)},
        {"pageItem/decoratePages", getter(&Settings::pageItem, &PageItem::decoratePages)},
        {"pageItem/decorateLinks", getter(&Settings::pageItem, &PageItem::decorateLinks)},
        {"pageItem/decorateFormFields", getter(&Settings::pageItem, &PageItem::decorateFormFields)},
        {"pageItem/backgroundColor", getter(&Settings::pageItem, &PageItem::backgroundColor)},
        {"pageItem/paperColor", getter(&Settings::pageItem, &PageItem::paperColor)},
        {"pageItem/highlightColor", getter(&Settings::pageItem, &PageItem::highlightColor)},
        {"pageItem/annotationColor", getter(&Settings::pageItem, &PageItem::annotationColor)},
        {"pageItem/annotationOverlay", getter(&Settings::pageItem, &PageItem::annotationOverlay)},
        {"pageItem/formFieldOverlay", getter(&Settings::pageItem, &PageItem::formFieldOverlay)},
        {"pageItem/addAnnotationModifiers",
         getter(&Settings::pageItem, &PageItem::addAnnotationModifiers)},
        {"pageItem/copyToClipboardModifiers",
         getter(&Settings::pageItem, &PageItem::copyToClipboardModifiers)},
        {"pageItem/openInSourceEditorModifiers",
         getter(&Settings::pageItem, &PageItem::openInSourceEditorModifiers)},
        {"pageItem/zoomToSelectionModifiers",
         getter(&Settings::pageItem, &PageItem::zoomToSelectionModifiers)},

        {"documentView/prefetch", getter(&Settings::documentView, &DocumentView::prefetch)},
        {"documentView/prefetchDistance",
         getter(&Settings::documentView, &DocumentView::prefetchDistance)},
        {"documentView/pagesPerRow", getter(&Settings::documentView, &DocumentView::pagesPerRow)},
        {"documentView/minimalScrolling",
         getter(&Settings::documentView, &DocumentView::minimalScrolling)},
        {"documentView/highlightCurrentThumbnail",
         getter(&Settings::documentView, &DocumentView::highlightCurrentThumbnail)},
        {"documentView/limitThumbnailsToResults",
         getter(&Settings::documentView, &DocumentView::limitThumbnailsToResults)},
        {"documentView/pageSpacing", getter(&Settings::documentView, &DocumentView::pageSpacing)},
        {"documentView/thumbnailSpacing",
         getter(&Settings::documentView, &DocumentView::thumbnailSpacing)},
        {"documentView/thumbnailSize",
         getter(&Settings::documentView, &DocumentView::thumbnailSize)},
        {"documentView/autoRefresh", getter(&Settings::documentView, &DocumentView::autoRefresh)},
        {"documentView/autoRefreshTimeout",
         getter(&Settings::documentView, &DocumentView::autoRefreshTimeout)},
        {"documentView/compositionMode",
         getter(&Settings::documentView, &DocumentView::compositionMode)},
        {"documentView/continuousMode",
         getter(&Settings::documentView, &DocumentView::continuousMode)},
        {"documentView/convertToGrayscale",
         getter(&Settings::documentView, &DocumentView::convertToGrayscale)},
        {"documentView/highlightAll", getter(&Settings::documentView, &DocumentView::highlightAll)},
        {"documentView/highlightDuration",
         getter(&Settings::documentView, &DocumentView::highlightDuration)},
        {"documentView/invertColors", getter(&Settings::documentView, &DocumentView::invertColors)},
        {"documentView/layoutMode", getter(&Settings::documentView, &DocumentView::layoutMode)},
        {"documentView/maximumScaleFactor",
         getter(&Settings::documentView, &DocumentView::maximumScaleFactor)},
        {"documentView/minimumScaleFactor",
         getter(&Settings::documentView, &DocumentView::minimumScaleFactor)},
        {"documentView/openUrl", getter(&Settings::documentView, &DocumentView::openUrl)},
        {"documentView/parallelSearchExecution",
         getter(&Settings::documentView, &DocumentView::parallelSearchExecution)},
        {"documentView/prefetchTimeout",
         getter(&Settings::documentView, &DocumentView::prefetchTimeout)},
        {"documentView/rightToLeftMode",
         getter(&Settings::documentView, &DocumentView::rightToLeftMode)},
        {"documentView/rotateModifiers",
         getter(&Settings::documentView, &DocumentView::rotateModifiers)},
        {"documentView/scaleFactor", getter(&Settings::documentView, &DocumentView::scaleFactor)},
        {"documentView/scaleMode", getter(&Settings::documentView, &DocumentView::scaleMode)},
        {"documentView/scrollModifiers",
         getter(&Settings::documentView, &DocumentView::scrollModifiers)},
        {"documentView/trimMargins", getter(&Settings::documentView, &DocumentView::trimMargins)},
        {"documentView/zoomFactor", getter(&Settings::documentView, &DocumentView::zoomFactor)},
        {"documentView/zoomModifiers",
         getter(&Settings::documentView, &DocumentView::zoomModifiers)},

        {"presentationView/backgroundColor",
         getter(&Settings::presentationView, &PresentationView::backgroundColor)},
        {"presentationView/screen", getter(&Settings::presentationView, &PresentationView::screen)},
        {"presentationView/synchronize",
         getter(&Settings::presentationView, &PresentationView::synchronize)},

        {"mainWindow/documentAsTabTitle",
         getter(&Settings::mainWindow, &MainWindow::documentAsTabTitle)},
    };

    const auto found = getters.constFind(key);
    if (found == getters.constEnd()) {
        qFatal("no getter for %s", qPrintable(key));
    }
    // Goes through Settings::instance() on every call, so after the instance is destroyed and made
    // again, the getters read from the new object.
    return (*found)(*Settings::instance());
}

} // namespace

// The first test makes the settings object over an empty store; the kept values are read only
// then, so what a process makes of a prepared store is left to the startup test.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in the order they are declared. emptyStoreGivesDefaults has to come
    // before any slot that writes to m_store. instanceIsRenewedAfterDestruction comes last,
    // because it deletes the instance that the other slots share.
    void initTestCase();

    void emptyStoreGivesDefaults_data();
    void emptyStoreGivesDefaults();
    void pageItemValuesWithoutKey();
    void keptValuesIgnoreLaterStoreChanges();
    void documentViewSettersAreReadBack();
    void valueReadOnEveryCall_data();
    void valueReadOnEveryCall();
    void presentationScreen_data();
    void presentationScreen();
    void instanceIsRenewedAfterDestruction();

private:
    // Stays open for the whole run. Each write through it is followed by sync(), so that Settings
    // sees the change when it reads the store.
    std::unique_ptr<QSettings> m_store;
};

void TestSettings::initTestCase()
{
    m_store = newStore();
    // A failure in initTestCase skips every test. Any leftover key would otherwise show up as a
    // wrong default in the first table.
    QVERIFY2(m_store->allKeys().isEmpty(), "the test needs an empty store");
}

void TestSettings::emptyStoreGivesDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // The key doubles as the row's data tag, so a failing row names the setting that failed.
    const auto row = [](const char* key, const QVariant& expected) {
        QTest::newRow(key) << QString::fromLatin1(key) << expected;
    };

    // The startup test reads "256M" as 262144, so this default equals a stored "128M".
    row("pageItem/cacheSize", 131072);
    row("pageItem/useTiling", false);
    row("pageItem/tileSize", 1024);
    row("pageItem/keepObsoletePixmaps", false);
    row("pageItem/decoratePages", true);
    row("pageItem/decorateLinks", true);
    row("pageItem/decorateFormFields", true);
    row("pageItem/backgroundColor", QColor(Qt::darkGray));
    row("pageItem/paperColor", QColor(Qt::white));
    row("pageItem/highlightColor", QColor(Qt::yellow));
    row("pageItem/annotationColor", QColor(Qt::yellow));
    row("pageItem/annotationOverlay", false);
    row("pageItem/formFieldOverlay", true);
    row("pageItem/addAnnotationModifiers", modifiers(Qt::ControlModifier));
    row("pageItem/copyToClipboardModifiers", modifiers(Qt::ShiftModifier));
    row("pageItem/openInSourceEditorModifiers", modifiers(Qt::NoModifier));
    row("pageItem/zoomToSelectionModifiers", modifiers(Qt::ControlModifier | Qt::ShiftModifier));

    row("documentView/prefetch", false);
    row("documentView/prefetchDistance", 1);
    row("documentView/pagesPerRow", 3);
    row("documentView/minimalScrolling", false);
    row("documentView/highlightCurrentThumbnail", false);
    row("documentView/limitThumbnailsToResults", false);
    row("documentView/pageSpacing", 5.0);
    row("documentView/thumbnailSpacing", 3.0);
    row("documentView/thumbnailSize", 150.0);
    row("documentView/autoRefresh", false);
    row("documentView/autoRefreshTimeout", 750);
    row("documentView/compositionMode", int(zelmora::DefaultCompositionMode));
    row("documentView/continuousMode", false);
    row("documentView/convertToGrayscale", false);
    row("documentView/highlightAll", false);
    row("documentView/highlightDuration", 5000);
    row("documentView/invertColors", false);
    row("documentView/layoutMode", int(zelmora::SinglePageMode));
    row("documentView/maximumScaleFactor", 50.0);
    row("documentView/minimumScaleFactor", 0.1);
    row("documentView/openUrl", false);
    row("documentView/parallelSearchExecution", false);
    row("documentView/prefetchTimeout", 250);
    // The default follows the direction of the system locale. The expected value is therefore
    // computed from the running environment rather than fixed.
    row("documentView/rightToLeftMode", QLocale::system().textDirection() == Qt::RightToLeft);
    row("documentView/rotateModifiers", modifiers(Qt::ShiftModifier));
    row("documentView/scaleFactor", 1.0);
    row("documentView/scaleMode", int(zelmora::ScaleFactorMode));
    row("documentView/scrollModifiers", modifiers(Qt::AltModifier));
    row("documentView/trimMargins", false);
    row("documentView/zoomFactor", 1.1);
    row("documentView/zoomModifiers", modifiers(Qt::ControlModifier));

    // The presentation background defaults to an invalid QColor, and the screen defaults to -1.
    row("presentationView/backgroundColor", QColor());
    row("presentationView/screen", -1);
    row("presentationView/synchronize", false);

    row("mainWindow/documentAsTabTitle", true);
}

void TestSettings::emptyStoreGivesDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);

    QCOMPARE(readSetting(key), expected);
}

// These values have no key in the store, so they sit outside readSetting's table and are checked
// directly.
void TestSettings::pageItemValuesWithoutKey()
{
    const Settings::PageItemSection& pageItem = Settings::instance()->pageItem();
    QVERIFY(pageItem.useDevicePixelRatio());
    QVERIFY(pageItem.progressIcon().isNull());
    QVERIFY(pageItem.errorIcon().isNull());
}

// The earlier slot has already made the instance, so the kept values were read over the empty
// store. The writes below then show which getters ignore the store from then on.
void TestSettings::keptValuesIgnoreLaterStoreChanges()
{
    Settings* const settings = Settings::instance();

    m_store->setValue(QStringLiteral("documentView/pagesPerRow"), 7);
    m_store->setValue(QStringLiteral("documentView/prefetch"), true);
    m_store->setValue(QStringLiteral("pageItem/tileSize"), 256);
    // A cache size written in the text form that the startup test shows being converted still does
    // not reach the kept value.
    m_store->setValue(QStringLiteral("pageItem/cacheSize"), QStringLiteral("1M"));
    m_store->setValue(QStringLiteral("pageItem/paperColor"), QColor(Qt::black));
    m_store->setValue(QStringLiteral("documentView/autoRefreshTimeout"), 100);
    m_store->sync();

    // Changing the store does not replace the instance, so this pointer comparison holds.
    QCOMPARE(Settings::instance(), settings);
    QCOMPARE(settings->documentView().pagesPerRow(), 3);
    QCOMPARE(settings->documentView().prefetch(), false);
    QCOMPARE(settings->pageItem().tileSize(), 1024);
    QCOMPARE(settings->pageItem().cacheSize(), 131072);
    QCOMPARE(settings->pageItem().paperColor(), QColor(Qt::white));

    // A value that is not kept is read anew, so the same change reaches it at once.
    QCOMPARE(settings->documentView().autoRefreshTimeout(), 100);
}

// Each setter has to write through to the store and also be read back at once from the same
// section.
void TestSettings::documentViewSettersAreReadBack()
{
    Settings::DocumentViewSection& documentView = Settings::instance()->documentView();

    documentView.setLayoutMode(zelmora::TwoPagesWithCoverPageMode);
    documentView.setScaleMode(zelmora::FitToPageWidthMode);
    documentView.setScaleFactor(2.5);
    documentView.setContinuousMode(true);

    QCOMPARE(documentView.layoutMode(), zelmora::TwoPagesWithCoverPageMode);
    QCOMPARE(documentView.scaleMode(), zelmora::FitToPageWidthMode);
    QCOMPARE(documentView.scaleFactor(), 2.5);
    QCOMPARE(documentView.continuousMode(), true);

    // The next run reads the store, so the values must be there under the getters' keys.
    const std::unique_ptr<QSettings> store = newStore();
    // The modes are stored as their ints, so this pins the ints that TwoPagesWithCoverPageMode and
    // FitToPageWidthMode stand for in an existing store.
    QCOMPARE(store->value(QStringLiteral("documentView/layoutMode")).toInt(), 2);
    QCOMPARE(store->value(QStringLiteral("documentView/scaleMode")).toInt(), 1);
    QCOMPARE(store->value(QStringLiteral("documentView/scaleFactor")).toReal(), 2.5);
    QCOMPARE(store->value(QStringLiteral("documentView/continuousMode")).toBool(), true);
}

// The rows show the conversion rules for values read on each call. A stored value that does not
// convert gives the zero of its type, not the default. For example, "soon" gives 0 for the
// timeout, not 750, and "" gives 0.0 for the maximum scale factor, not 50. A colour given as a
// string such as "#204060" is parsed.
void TestSettings::valueReadOnEveryCall_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("timeout") << "documentView/autoRefreshTimeout" << QVariant(1200)
                             << QVariant(1200);
    QTest::newRow("timeout that does not convert")
        << "documentView/autoRefreshTimeout" << QVariant("soon") << QVariant(0);
    QTest::newRow("zoom factor that does not convert")
        << "documentView/zoomFactor" << QVariant("large") << QVariant(0.0);
    QTest::newRow("empty scale limit")
        << "documentView/maximumScaleFactor" << QVariant("") << QVariant(0.0);
    QTest::newRow("layout mode that does not convert")
        << "documentView/layoutMode" << QVariant("cover") << QVariant(0);
    QTest::newRow("composition mode")
        << "documentView/compositionMode" << QVariant(int(zelmora::LightenWithPaperColorMode))
        << QVariant(int(zelmora::LightenWithPaperColorMode));
    QTest::newRow("modifiers") << "documentView/zoomModifiers"
                               << QVariant(modifiers(Qt::AltModifier))
                               << QVariant(modifiers(Qt::AltModifier));
    QTest::newRow("modifiers that do not convert")
        << "documentView/zoomModifiers" << QVariant("ctrl") << QVariant(0);
    QTest::newRow("colour") << "pageItem/annotationColor" << QVariant(QColor(Qt::red))
                            << QVariant(QColor(Qt::red));
    QTest::newRow("colour that does not convert")
        << "pageItem/annotationColor" << QVariant("papyrus") << QVariant(QColor());
    QTest::newRow("presentation background")
        << "presentationView/backgroundColor" << QVariant("#204060")
        << QVariant(QColor(0x20, 0x40, 0x60));
    QTest::newRow("tab title off")
        << "mainWindow/documentAsTabTitle" << QVariant(false) << QVariant(false);
    QTest::newRow("right to left stored")
        << "documentView/rightToLeftMode" << QVariant(true) << QVariant(true);
}

void TestSettings::valueReadOnEveryCall()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    // The instance is made before the store changes. A row therefore passes only if the getter
    // reads the store again when it is called.
    Settings::instance();
    m_store->setValue(key, stored);
    m_store->sync();

    QCOMPARE(readSetting(key), expected);
}

// Screen numbers from 0 to one less than the screen count are kept, and everything else becomes
// -1. For example, with two screens, 1 stays 1 while 2 and -2 both give -1. A stored value that
// does not convert becomes 0, which is a valid first screen rather than -1.
void TestSettings::presentationScreen_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");

    const int screenCount = int(QGuiApplication::screens().count());
    // The rows depend on the real screen count, so the data function needs at least one screen.
    QVERIFY(screenCount > 0);

    QTest::newRow("below -1") << QVariant(-2) << -1;
    QTest::newRow("-1") << QVariant(-1) << -1;
    QTest::newRow("first screen") << QVariant(0) << 0;
    QTest::newRow("last screen") << QVariant(screenCount - 1) << screenCount - 1;
    QTest::newRow("number of screens") << QVariant(screenCount) << -1;
    QTest::newRow("far beyond") << QVariant(1000) << -1;
    QTest::newRow("does not convert") << QVariant("left") << 0;
}

void TestSettings::presentationScreen()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);

    m_store->setValue(QStringLiteral("presentationView/screen"), stored);
    m_store->sync();

    QCOMPARE(Settings::instance()->presentationView().screen(), expected);
}

// The application object owns the settings; once they are gone, the next reader must get a new
// object rather than the stale pointer, and the new object reads its kept values afresh.
void TestSettings::instanceIsRenewedAfterDestruction()
{
    // QPointer becomes null when the object is deleted, which lets the test see the deletion
    // without holding a dangling pointer.
    const QPointer<Settings> first = Settings::instance();
    QCOMPARE(first->parent(), QCoreApplication::instance());

    // 9 is planted while the old instance is alive. The old instance keeps 3, so only a newly made
    // object can report 9.
    m_store->setValue(QStringLiteral("documentView/pagesPerRow"), 9);
    m_store->sync();
    {
        // Deleting through unique_ptr at the end of this scope stands for the application
        // destroying its child.
        const std::unique_ptr<Settings> owner(first.data());
    }
    QVERIFY(first.isNull());

    const Settings* const second = Settings::instance();
    QVERIFY(second != nullptr);
    QCOMPARE(second->parent(), QCoreApplication::instance());
    // A stale object would still answer 3, so 9 proves that the kept values were read again.
    QCOMPARE(second->documentView().pagesPerRow(), 9);
}

ZELMORA_TEST_MAIN(TestSettings)

#include "tst_settings.moc"

/*
 * Tests the About dialog, showAboutDialog, the language switch, checkForUpdates and FileOpenFilter
 * through their widgets and side effects, with no browser or visible dialog left behind.
 * initTestCase installs a solid-colour window icon, which the dialog's icon label must show. The
 * desktop URL handler is replaced by a recorder, and a ModalAnswerer closes each About dialog that
 * showAboutDialog runs. A log observer captures what the update service reports for each check.
 */
#include "common/productconstants.h"
#include "main/about.h"
#include "main/fileopenfilter.h"
#include "main/multilanguage.h"
#include "main/updatecheck.h"
#include "platform/ikqlocalizationmgr.h"
#include "platform/ikqlogconfig.h"
#include "platform/ikqproductmeta.h"
#include "platform/ikqupdatesservice.h"
#include "tests/main/documenttabsupport.h"
#include "tests/support/testenvironment.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFileOpenEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

// The help menu's services: the About dialog, the language switch without any translation
// files (as the program ships) and the check for updates, plus the file-open filter.

namespace {

// Filled into the window icon by initTestCase and read back from the dialog's icon, so a dialog
// that drew any other picture fails.
const QColor iconColour(30, 140, 90);

// Stands in for the system's web browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Every URL handed to the recorder, in order. It is compared whole, so an extra or missing
    // open fails.
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// Looks a child up by object name. Returns null when no child of that type carries the name.
template<typename Widget>
Widget* child(const About& dialog, const char* name)
{
    return dialog.findChild<Widget*>(QLatin1String(name));
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dialogIsAFixedDialogThatDeletesItselfOnClose();
    void widgetsSitAtTheirPositions_data();
    void widgetsSitAtTheirPositions();
    void showsProductTextsAndCurrentYear();
    void iconIsTheWindowIcon();
    void moreInfoOpensTheProductPage();
    void showAboutDialogRunsModallyAndEachRunIsANewDialog_data();
    void showAboutDialogRunsModallyAndEachRunIsANewDialog();
    void languageSwitchWithoutTranslationFilesKeepsSourceTexts();
    void checkForUpdatesChecksTheProductRegisteredAtStartUp();
    void fileOpenFilterTurnsFileOpenEventsIntoSignals();
};

void TestAboutDialog::initTestCase()
{
    // Larger than the 80 by 80 pixmap the dialog shows, so the size check sees the dialog's own
    // scaling rather than the icon's size.
    QPixmap icon(256, 256);
    icon.fill(iconColour);
    QGuiApplication::setWindowIcon(QIcon(icon));
}

void TestAboutDialog::dialogIsAFixedDialogThatDeletesItselfOnClose()
{
    auto dialog = std::make_unique<About>();

    QCOMPARE(dialog->objectName(), QStringLiteral("About"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("About"));
    // The same size as current, minimum and maximum pins the dialog. The resize calls below check
    // that this holds once shown.
    QCOMPARE(dialog->size(), QSize(340, 240));
    QCOMPARE(dialog->minimumSize(), QSize(340, 240));
    QCOMPARE(dialog->maximumSize(), QSize(340, 240));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Qt adds the title and system-menu hints that any dialog window has.
    const Qt::WindowFlags flags = dialog->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    // With no layout, the children sit at fixed geometries, which widgetsSitAtTheirPositions
    // checks.
    QVERIFY(dialog->layout() == nullptr);

    // Shown, it keeps its size whatever is asked of it.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->resize(600, 400);
    QCOMPARE(dialog->size(), QSize(340, 240));
    dialog->resize(100, 100);
    QCOMPARE(dialog->size(), QSize(340, 240));

    // Closing hands the dialog over to the event loop, which deletes it.
    const QPointer<About> closed(dialog.get());
    // release() gives up ownership before close(), because WA_DeleteOnClose makes the dialog
    // delete itself and the unique_ptr would delete it a second time.
    dialog.release()->close();
    // Delivers the DeferredDelete that close() posted without running an event loop, after which
    // the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
}

void TestAboutDialog::widgetsSitAtTheirPositions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Geometries are in dialog coordinates. For example, the icon at x 132 and 75 wide has its
    // middle at 169.5 in the 340-wide dialog.
    QTest::newRow("icon") << "iconLabel" << QRect(132, 20, 75, 75);
    QTest::newRow("product") << "lab_product" << QRect(0, 115, 341, 20);
    QTest::newRow("version") << "lab_version" << QRect(5, 140, 331, 20);
    QTest::newRow("more info") << "btnMoreInfo" << QRect(129, 170, 81, 25);
    QTest::newRow("rights notice") << "lab_copyright" << QRect(0, 210, 341, 20);
}

void TestAboutDialog::widgetsSitAtTheirPositions()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    About dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QWidget* const widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), geometry);
    // isVisible needs a shown dialog, which is why this test shows it and waits for exposure.
    QVERIFY(widget->isVisible());
}

void TestAboutDialog::showsProductTextsAndCurrentYear()
{
    const About dialog;

    QCOMPARE(child<QLabel>(dialog, "lab_product")->text(), APPLICATION_NAME);
    QCOMPARE(child<QLabel>(dialog, "lab_version")->text(), QStringLiteral("Version 2.0.0"));
    QCOMPARE(child<QPushButton>(dialog, "btnMoreInfo")->text(), QStringLiteral("More Info"));
    for (const char* name : {"lab_product", "lab_version", "lab_copyright"}) {
        QCOMPARE(child<QLabel>(dialog, name)->alignment(), Qt::AlignCenter);
    }

    const QLabel* const notice = child<QLabel>(dialog, "lab_copyright");
    QCOMPARE(notice->textFormat(), Qt::RichText);
    const QString text = notice->text();
    // The year is taken when the test runs, so the notice must come from the current date.
    const QString year = QString::number(QDate::currentDate().year());
    // The sign and the year come before the maker's name.
    const qsizetype sign = text.indexOf(QStringLiteral("<font>&#169;</font>"));
    // Each position must be found and come after the one before. A missing part gives -1, which
    // fails the chain of comparisons.
    const qsizetype yearAt = text.indexOf(year);
    const qsizetype maker = text.indexOf(QStringLiteral("Varnholt"));
    QVERIFY2(sign >= 0 && yearAt > sign && maker > yearAt, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("All rights reserved")), qPrintable(text));
}

void TestAboutDialog::iconIsTheWindowIcon()
{
    const About dialog;

    const QLabel* const icon = child<QLabel>(dialog, "iconLabel");
    QVERIFY(icon->hasScaledContents());
    const QPixmap pixmap = icon->pixmap();
    // deviceIndependentSize divides out the device pixel ratio, so the check holds at any screen
    // density.
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(80, 80));
    // (40, 40) is the middle of the 80 by 80 pixmap, away from its edges.
    QCOMPARE(pixmap.toImage().pixelColor(40, 40), iconColour);
}

void TestAboutDialog::moreInfoOpensTheProductPage()
{
    UrlRecorder browser;
    const QString scheme = QUrl(PRODUCT_PAGE_URL).scheme();
    // openUrl for this scheme now goes to the recorder's open slot. The handler is removed right
    // after the click, so only the click is recorded.
    QDesktopServices::setUrlHandler(scheme, &browser, "open");
    About dialog;

    QTest::mouseClick(child<QPushButton>(dialog, "btnMoreInfo"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(scheme);

    QCOMPARE(browser.urls, QList<QUrl> {QUrl(PRODUCT_PAGE_URL)});
}

void TestAboutDialog::showAboutDialogRunsModallyAndEachRunIsANewDialog_data()
{
    QTest::addColumn<bool>("withActiveWindow");

    QTest::newRow("over the active window") << true;
    QTest::newRow("no window active") << false;
}

void TestAboutDialog::showAboutDialogRunsModallyAndEachRunIsANewDialog()
{
    QFETCH(bool, withActiveWindow);

    std::unique_ptr<QWidget> window;
    if (withActiveWindow) {
        window = std::make_unique<QWidget>();
        window->show();
    }

    std::vector<QPointer<About>> shown;
    std::vector<bool> earlierGoneWhenShown;
    std::vector<QWidget*> parents;
    // Called with each modal widget. Returning false passes over widgets that are not About
    // dialogs. For each About dialog it records whether the previous one was already deleted and
    // its parent, then closes it so showAboutDialog returns.
    const zelmora::Test::ModalAnswerer answerer([&](QWidget* modal) {
        auto* const dialog = qobject_cast<About*>(modal);
        if (dialog == nullptr) {
            return false;
        }
        // True on the first run, when nothing has been shown yet, and on the second run only if
        // the first dialog was deleted. Together these show that each run builds a new dialog.
        earlierGoneWhenShown.push_back(shown.empty() || shown.back().isNull());
        shown.emplace_back(dialog);
        parents.push_back(dialog->parentWidget());
        dialog->close();
        return true;
    });

    for (int run = 0; run < 2; ++run) {
        // The user asks from the window, which the offscreen platform does not activate again
        // by itself when a dialog over it closes.
        if (window) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        }
        // In the row without a window, the active window is null.
        QCOMPARE(QApplication::activeWindow(), window.get());
        showAboutDialog();
        QCOMPARE(shown.size(), size_t(run + 1));
        // Closed, the dialog is gone by the time the call returns.
        QVERIFY(shown.back().isNull());
    }

    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(earlierGoneWhenShown, (std::vector<bool> {true, true}));
    // In the row without a window, both parents are null.
    QCOMPARE(parents, (std::vector<QWidget*> {window.get(), window.get()}));
}

void TestAboutDialog::languageSwitchWithoutTranslationFilesKeepsSourceTexts()
{
    const auto localization = Tolvenar::IKQLocalizationMgr::SharedLocalizationMgr();
    QSignalSpy changes(MultiLanguage::instance(), &MultiLanguage::languageChanged);

    // Index 4 with no translation files installed: the localisation index follows, while the texts
    // below stay in their source language.
    MultiLanguage::instance()->setLanguage(4);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(localization->LocalizationIndex(), 4);
    const About dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
    QCOMPARE(child<QPushButton>(dialog, "btnMoreInfo")->text(), QStringLiteral("More Info"));
    QCOMPARE(child<QLabel>(dialog, "lab_version")->text(), QStringLiteral("Version 2.0.0"));

    // Language 1 gives localisation index 0, unlike language 4, which gave 4. This leaves the
    // shared manager at 0.
    MultiLanguage::instance()->setLanguage(1);
    QCOMPARE(localization->LocalizationIndex(), 0);
}

void TestAboutDialog::checkForUpdatesChecksTheProductRegisteredAtStartUp()
{
    // As start-up registers the product.
    const auto product = Tolvenar::IKQProductMeta::MallocProductMeta(PRODUCT_ID.toStdString());
    product->SetVersion(PRODUCT_VERSION.toStdString());
    product->SetCompanyName(ORGANIZATION_NAME.toStdString());
    const auto service = Tolvenar::IKQUpdatesService::Shared();
    service->SetProductMeta(product, true);

    std::vector<std::string> lines;
    // The observer captures the local vector by reference. It is cleared with an empty function
    // before the checks, so no later log line reaches the vector after it is gone.
    Tolvenar::IKQLogConfig::SetObserver(
        [&lines](Tolvenar::IKQLogConfig::Call, const std::string& line) { lines.push_back(line); });
    // The shared service keeps counting across tests, so only the difference is checked.
    const int checksBefore = service->CheckCount();

    checkForUpdates();
    checkForUpdates();

    Tolvenar::IKQLogConfig::SetObserver({});
    QCOMPARE(service->CheckCount(), checksBefore + 2);
    QCOMPARE(lines.size(), size_t(2));
    // The service reports the product it checked: the registered one, as nothing else was named.
    const std::string expected = "Update check for product 10019 version 2.0.0 of Varnholt";
    // rfind at position 0 is a prefix test, so the line may carry more after the expected text.
    QVERIFY2(lines.front().rfind(expected, 0) == 0, lines.front().c_str());
    QCOMPARE(service->ProductMeta(), product);
}

void TestAboutDialog::fileOpenFilterTurnsFileOpenEventsIntoSignals()
{
    QLineEdit target;
    FileOpenFilter filter;
    target.installEventFilter(&filter);
    QSignalSpy opened(&filter, &FileOpenFilter::fileOpened);

    QFileOpenEvent openEvent(QStringLiteral("/documents/a book.djvu"));
    // sendEvent returns true when the event was handled. For a file-open event on a line edit,
    // that is the filter's doing.
    QVERIFY(QCoreApplication::sendEvent(&target, &openEvent));
    QCOMPARE(opened.count(), 1);
    // The first argument of the first emission carries the path unchanged, space included.
    QCOMPARE(opened.front().front().toString(), QStringLiteral("/documents/a book.djvu"));

    // Everything else reaches the watched object as before.
    QTest::keyClicks(&target, QStringLiteral("ab"));
    // The keys pass through the same filter. The text arriving and the count staying at 1 show
    // that the filter emits only for file-open events.
    QCOMPARE(target.text(), QStringLiteral("ab"));
    QCOMPARE(opened.count(), 1);
}

ZELMORA_TEST_MAIN(TestAboutDialog)

#include "tst_aboutdialog.moc"

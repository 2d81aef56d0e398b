/*
 * Checks PdfPlugin from outside: its object name and plugin interface id, that loadDocument opens
 * a real two-page PDF and returns null for a broken or absent file, and that its settings widget
 * mirrors, resets and saves a dedicated QSettings store. init empties that store before every test
 * and data row, so values from one never reach the next. Each test writes what it needs through
 * store() inside a block, so that QSettings object is destroyed and its values written before the
 * plugin reads them. rowsOf finds the widgets by their position in the form layout.
 */
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfplugin.h"
#include "viewer/model/pdf/pdfsettingswidget.h"

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSettings>

using namespace zelmora;

class TestPdfPlugin : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void answersItsInterface();
    void loadsDocumentsAndRefusesOthers();
    void settingsPageShowsTheStore_data();
    void settingsPageShowsTheStore();
    void resetThenSaveWritesTheDefaults();

private:
    // Every call opens a new QSettings object on the same store, which the tests compare with what
    // the widget shows and saves.
    static QSettings store()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmora"),
                         QStringLiteral("pdf-plugin"));
    }

    // Holds the PDF and garbage files of loadsDocumentsAndRefusesOthers, removed along with the
    // test object.
    QTemporaryDir m_directory;
};

namespace {

// Widgets of the four form rows; all stay null when the layout is not that form, and the test
// checks them before use.
struct Rows
{
    QCheckBox* antialiasing = nullptr;
    QCheckBox* textAntialiasing = nullptr;
    QCheckBox* textHinting = nullptr;
    QComboBox* backend = nullptr;
    QStringList labels;
};

Rows rowsOf(QWidget* widget)
{
    auto* layout = qobject_cast<QFormLayout*>(widget->layout());
    Rows rows;
    // A missing layout or a different row count gives empty Rows rather than reading rows that are
    // not there.
    if (layout == nullptr || layout->rowCount() != 4) {
        return rows;
    }
    for (int row = 0; row < 4; ++row) {
        // Captions in row order, which the test compares with the expected four labels.
        rows.labels.append(
            qobject_cast<QLabel*>(layout->itemAt(row, QFormLayout::LabelRole)->widget())->text());
    }
    auto field = [layout](int row) {
        return layout->itemAt(row, QFormLayout::FieldRole)->widget();
    };
    // qobject_cast gives null for a widget of another type, which the QVERIFY on the rows then
    // reports.
    rows.antialiasing = qobject_cast<QCheckBox*>(field(0));
    rows.textAntialiasing = qobject_cast<QCheckBox*>(field(1));
    rows.textHinting = qobject_cast<QCheckBox*>(field(2));
    rows.backend = qobject_cast<QComboBox*>(field(3));
    return rows;
}

} // namespace

void TestPdfPlugin::init()
{
    QSettings settings = store();
    settings.clear();
    // Writes the cleared store out at once, before the test opens its own QSettings on it.
    settings.sync();
}

void TestPdfPlugin::answersItsInterface()
{
    PdfPlugin plugin;
    QCOMPARE(plugin.objectName(), QStringLiteral("PdfPlugin"));
    QVERIFY(qobject_cast<Plugin*>(&plugin) != nullptr);
    QCOMPARE(QByteArray(qobject_interface_iid<Plugin*>()), QByteArray("local.zelmora.Plugin"));
}

void TestPdfPlugin::loadsDocumentsAndRefusesOthers()
{
    const QString pdfPath = m_directory.filePath(QStringLiteral("two-pages.pdf"));
    {
        QPdfWriter writer(pdfPath);
        // The painter is declared after the writer, so at the block's end it is destroyed first,
        // ending the painting and finishing the file before it is loaded.
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("first"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("second"));
    }
    const QString garbagePath = m_directory.filePath(QStringLiteral("garbage.pdf"));
    {
        QFile garbage(garbagePath);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // Starts like a PDF header but holds nothing more, so loading it must fail.
        garbage.write("%PDF-1.4 not really");
    }

    const PdfPlugin plugin;
    const std::unique_ptr<Model::Document> document(plugin.loadDocument(pdfPath));
    QVERIFY(document != nullptr);
    QCOMPARE(document->numberOfPages(), 2);
    QVERIFY(!document->isLocked());

    QVERIFY(plugin.loadDocument(garbagePath) == nullptr);
    QVERIFY(plugin.loadDocument(m_directory.filePath(QStringLiteral("missing.pdf"))) == nullptr);
}

void TestPdfPlugin::settingsPageShowsTheStore_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("antialiasing");
    QTest::addColumn<bool>("textAntialiasing");
    QTest::addColumn<bool>("textHinting");

    // With nothing stored, antialiasing and text antialiasing are on and hinting is off.
    QTest::newRow("empty store gives the defaults") << QVariantMap() << true << true << false;
    QTest::newRow("stored values") << QVariantMap {{QStringLiteral("antialiasing"), false},
                                                   {QStringLiteral("textAntialiasing"), false},
                                                   {QStringLiteral("textHinting"), true}}
                                   << false << false << true;
    // The combo box holds only Splash, so any stored number still leaves index 0 shown.
    QTest::newRow("a back end that does not exist still shows Splash")
        << QVariantMap {{QStringLiteral("backend"), 3}} << true << true << false;
    QTest::newRow("a negative back end still shows Splash")
        << QVariantMap {{QStringLiteral("backend"), -1}} << true << true << false;
}

void TestPdfPlugin::settingsPageShowsTheStore()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, antialiasing);
    QFETCH(bool, textAntialiasing);
    QFETCH(bool, textHinting);

    {
        QSettings settings = store();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            settings.setValue(it.key(), it.value());
        }
    }

    const PdfPlugin plugin;
    QWidget parent;
    SettingsWidget* page = plugin.createSettingsWidget(&parent);
    QVERIFY(qobject_cast<PdfSettingsWidget*>(page) != nullptr);
    QCOMPARE(page->parentWidget(), &parent);

    const Rows rows = rowsOf(page);
    QCOMPARE(rows.labels,
             QStringList({QStringLiteral("Antialiasing:"), QStringLiteral("Text antialiasing:"),
                          QStringLiteral("Text hinting:"), QStringLiteral("Backend:")}));
    QVERIFY(rows.antialiasing && rows.textAntialiasing && rows.textHinting && rows.backend);
    QCOMPARE(rows.antialiasing->isChecked(), antialiasing);
    QCOMPARE(rows.textAntialiasing->isChecked(), textAntialiasing);
    QCOMPARE(rows.textHinting->isChecked(), textHinting);
    QCOMPARE(rows.backend->count(), 1);
    QCOMPARE(rows.backend->currentIndex(), 0);
    QCOMPARE(rows.backend->currentText(), QStringLiteral("Splash"));
}

void TestPdfPlugin::resetThenSaveWritesTheDefaults()
{
    {
        QSettings settings = store();
        settings.setValue(QStringLiteral("antialiasing"), false);
        settings.setValue(QStringLiteral("textAntialiasing"), false);
        settings.setValue(QStringLiteral("textHinting"), true);
        settings.setValue(QStringLiteral("backend"), 3);
    }

    const PdfPlugin plugin;
    const std::unique_ptr<SettingsWidget> page(plugin.createSettingsWidget(nullptr));

    // resetSettings changes only the widgets; the two store reads below show the old values still
    // stored until saveSettings.
    page->resetSettings();
    const Rows rows = rowsOf(page.get());
    QVERIFY(rows.antialiasing->isChecked());
    QVERIFY(rows.textAntialiasing->isChecked());
    QVERIFY(!rows.textHinting->isChecked());
    QCOMPARE(rows.backend->currentIndex(), 0);
    QCOMPARE(store().value(QStringLiteral("antialiasing")).toBool(), false);
    QCOMPARE(store().value(QStringLiteral("backend")).toInt(), 3);

    page->saveSettings();
    const QSettings settings = store();
    QCOMPARE(settings.value(QStringLiteral("antialiasing")), QVariant(true));
    QCOMPARE(settings.value(QStringLiteral("textAntialiasing")), QVariant(true));
    QCOMPARE(settings.value(QStringLiteral("textHinting")), QVariant(false));
    // The back end is saved as the shown index 0, replacing the stored 3.
    QCOMPARE(settings.value(QStringLiteral("backend")), QVariant(0));
}

ZELMORA_TEST_MAIN(TestPdfPlugin)

#include "tst_pdfplugin.moc"

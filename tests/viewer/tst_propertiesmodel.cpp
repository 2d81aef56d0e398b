/*
 * Checks that the properties model shows each name and value pair as one row, in the order of the
 * list it is given. Each model has two columns, no child rows, and no data for roles other than
 * display. A QAbstractItemModelTester watches each model for broken item-model rules. One test
 * builds a PDF with three info entries, loads it and appends rows of its own. The other test
 * builds the model from an empty list.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/propertiesmodel.h"

#include <memory>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSettings>

using namespace zelmora;

class TestPropertiesModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsInOrder();
    void noProperties();
};

void TestPropertiesModel::rowsInOrder()
{
    const QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Test::PdfBuilder builder;
    builder.addPage();
    builder.addInfo("Title", QStringLiteral("Fixture"));
    builder.addInfo("CreationDate", QStringLiteral("D:20240131120000Z"));
    builder.addInfo("Author", QStringLiteral("M\u00fcller"));
    const QSettings settings(directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    // The next check stops the test before a null document would be dereferenced.
    const std::unique_ptr<Model::Document> document(
        loadPdfDocument(builder.saveIn(directory.path(), QStringLiteral("info.pdf")), settings));
    QVERIFY(document != nullptr);

    // The document's entries come first, then what the view adds; names may repeat.
    Model::Properties properties = document->properties();
    // The first three rows are checked by position further down, so the document's list must hold
    // at least those three entries before the extra rows are appended.
    QVERIFY(properties.size() > 3);
    properties.append({QStringLiteral("File path"), QStringLiteral("/somewhere/info.pdf")});
    properties.append({QStringLiteral("Title"), QStringLiteral("Second title")});
    // A row with an empty name and value must still be counted, and its texts compare equal to
    // empty strings.
    properties.append({QString(), QString()});

    QObject owner;
    // The model is a child of owner, so owner deletes it when the test ends. The tester is
    // declared later and is destroyed first, while the model still exists.
    auto* const model = new PropertiesModel(properties, &owner);
    const QAbstractItemModelTester tester(model,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model->rowCount(), properties.size());
    QCOMPARE(model->columnCount(), 2);
    for (int row = 0; row < properties.size(); ++row) {
        QCOMPARE(model->index(row, 0).data().toString(), properties.at(row).first);
        QCOMPARE(model->index(row, 1).data().toString(), properties.at(row).second);
        // Only the display role carries text. Edit and custom roles give invalid variants, and no
        // row has children.
        QVERIFY(!model->index(row, 0).data(Qt::EditRole).isValid());
        QVERIFY(!model->index(row, 1).data(Qt::UserRole + 1).isValid());
        QCOMPARE(model->rowCount(model->index(row, 0)), 0);
    }

    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("Title"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Fixture"));
    // The creation date appears as the Qt::TextDate text of a UTC date time, not as the raw PDF
    // date string.
    QCOMPARE(model->index(1, 1).data().toString(),
             QDateTime(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC).toString(Qt::TextDate));
    QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("M\u00fcller"));
    QVERIFY(!model->index(0, 2).isValid());
    QVERIFY(!model->data(QModelIndex()).isValid());
}

void TestPropertiesModel::noProperties()
{
    // A null parent leaves the stack object as the model's only owner.
    PropertiesModel model({}, nullptr);
    const QAbstractItemModelTester tester(&model,
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.index(0, 0).isValid());
}

ZELMORA_TEST_MAIN(TestPropertiesModel)

#include "tst_propertiesmodel.moc"

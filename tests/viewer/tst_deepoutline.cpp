#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "viewer/documentview.h"
#include "viewer/model/document.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/outlineexpansion.h"
#include "viewer/outlinemodel.h"
#include "viewer/outlineroles.h"

#include <memory>

#include <QSettings>

using namespace zelmora;

// Outlines nested far deeper than any real table of contents, as hostile files have them.
class TestDeepOutline : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void documentCutsChain_data();
    void documentCutsChain();
    void modelCutsDeeperOutline();
    void viewKeepsDeepestExpansion();

private:
    QString writeChain(int levels);

    QTemporaryDir m_directory;
};

namespace {

constexpr int maximumDepth = Model::maximumOutlineDepth;

QString noLabel(int)
{
    return {};
}

// Follows the first entry down; fails unless every level is the next "Level n" on page 1.
int chainDepth(const Model::Outline& outline)
{
    int depth = 0;
    const Model::Outline* entries = &outline;
    while (!entries->isEmpty()) {
        ++depth;
        const Model::OutlineEntry& entry = entries->first();
        if (entries->size() != 1 || entry.title != QStringLiteral("Level %1").arg(depth)
            || entry.link.page != 1) {
            return -depth;
        }
        entries = &entry.children;
    }
    return depth;
}

// The index of the deepest entry down the first rows.
QModelIndex deepestIndex(const QAbstractItemModel* model)
{
    QModelIndex index;
    while (model->rowCount(index) > 0) {
        index = model->index(0, 0, index);
    }
    return index;
}

int indexDepth(QModelIndex index)
{
    int depth = 0;
    for (; index.isValid(); index = index.parent()) {
        ++depth;
    }
    return depth;
}

} // namespace

void TestDeepOutline::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

QString TestDeepOutline::writeChain(int levels)
{
    Test::PdfBuilder builder;
    builder.addPage();
    builder.setOutlineChain(levels);
    return builder.saveIn(m_directory.path(), QStringLiteral("chain%1.pdf").arg(levels));
}

void TestDeepOutline::documentCutsChain_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("depth");

    QTest::newRow("at the limit") << maximumDepth << maximumDepth;
    QTest::newRow("one level beyond") << maximumDepth + 1 << maximumDepth;
    QTest::newRow("20,000 levels") << 20000 << maximumDepth;
}

void TestDeepOutline::documentCutsChain()
{
    QFETCH(int, levels);
    QFETCH(int, depth);

    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<Model::Document> document(loadPdfDocument(writeChain(levels), settings));
    QVERIFY(document != nullptr);

    QCOMPARE(chainDepth(document->outline()), depth);
    // Asked again, Poppler answers from the items it has already opened.
    QCOMPARE(chainDepth(document->outline()), depth);
}

// An outline from elsewhere than the PDF document is held to the same depth.
void TestDeepOutline::modelCutsDeeperOutline()
{
    const int levels = maximumDepth + 44;
    Model::Outline outline;
    for (int level = levels; level >= 1; --level) {
        Model::OutlineEntry entry;
        entry.title = QStringLiteral("Level %1").arg(level);
        entry.link.page = 1;
        entry.children = std::move(outline);
        outline = {entry};
    }
    QCOMPARE(chainDepth(outline), levels);

    const OutlineModel model(outline, &noLabel, nullptr);
    const QModelIndex deepest = deepestIndex(&model);
    QCOMPARE(deepest.data().toString(), QStringLiteral("Level %1").arg(maximumDepth));
    QCOMPARE(indexDepth(deepest), maximumDepth);
}

// Expansion is carried over a reload by walking the whole outline model, down to its last level.
void TestDeepOutline::viewKeepsDeepestExpansion()
{
    DocumentView view;
    QVERIFY(view.open(writeChain(20000)));
    QAbstractItemModel* model = view.outlineModel();
    QModelIndex deepest = deepestIndex(model);
    QCOMPARE(deepest.data().toString(), QStringLiteral("Level %1").arg(maximumDepth));
    QCOMPARE(indexDepth(deepest), maximumDepth);
    QCOMPARE(deepest.parent().data().toString(), QStringLiteral("Level %1").arg(maximumDepth - 1));
    QVERIFY(model->setData(deepest, true, ExpansionRole));

    QVERIFY(view.refresh());
    model = view.outlineModel();
    deepest = deepestIndex(model);
    QCOMPARE(indexDepth(deepest), maximumDepth);
    QVERIFY(deepest.data(ExpansionRole).toBool());
    QVERIFY(!deepest.parent().data(ExpansionRole).toBool());
}

ZELMORA_TEST_MAIN(TestDeepOutline)

#include "tst_deepoutline.moc"

#include "tests/support/fakepage.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/itempainting.h"
#include "viewer/documentlayout.h"
#include "viewer/render/pageitem.h"

#include <memory>
#include <vector>

#include <QSignalSpy>

using namespace zelmora;
using zelmora::Test::FakePage;

// The layouts place a page by its bounding rectangle, which starts away from the item's origin
// once the page is turned (the page transform turns about the origin) or its margins are trimmed
// (the crop rectangle cuts into the page). Such pages must land exactly where pages of the same
// displayed size whose rectangles start at the origin land, in every layout and direction.
namespace {

// Four shapes, so that rows pair pages of different heights and widths and two-page layouts
// leave a lone page.
const QList<QSizeF> pageSizes {{300, 400}, {200, 500}, {400, 300}, {250, 250}};
// The content of each page, in page fractions; trimming keeps it and 1 % around it.
const QList<QRectF> contents {QRectF(0.1, 0.2, 0.5, 0.4), QRectF(0.3, 0.1, 0.6, 0.3),
                              QRectF(0.05, 0.5, 0.4, 0.45), QRectF(0.2, 0.2, 0.2, 0.6)};

// Page items over their own model pages; the items go before the pages they show.
class Pages
{
public:
    void add(const QSizeF& size, const QRectF& content = QRectF())
    {
        m_pages.push_back(std::make_unique<FakePage>(size));
        if (!content.isNull()) {
            m_pages.back()->setContentRect(content);
        }
        m_items.push_back(std::make_unique<PageItem>(m_pages.back().get(), int(m_items.size())));
        m_list.append(m_items.back().get());
    }

    const QList<PageItem*>& items() const { return m_list; }

    // Where the layout put each page, in scene coordinates.
    QList<QRectF> sceneRects() const
    {
        QList<QRectF> rects;
        for (const PageItem* item : m_list) {
            rects.append(item->mapRectToScene(item->boundingRect()));
        }
        return rects;
    }

private:
    std::vector<std::unique_ptr<FakePage>> m_pages;
    std::vector<std::unique_ptr<PageItem>> m_items;
    QList<PageItem*> m_list;
};

struct Arrangement
{
    QList<QRectF> rects;
    qreal left = 0.0;
    qreal right = 0.0;
    qreal height = 0.0;
};

// Arranges the items as the document view does: from left = right = 0 and height = spacing.
Arrangement arrange(LayoutMode mode, bool rightToLeft, const Pages& pages)
{
    const std::unique_ptr<DocumentLayout> layout = DocumentLayout::fromLayoutMode(mode);
    Arrangement arrangement;
    arrangement.height = 5.0;
    layout->arrangeItems(pages.items(), rightToLeft, arrangement.left, arrangement.right,
                         arrangement.height);
    arrangement.rects = pages.sceneRects();
    return arrangement;
}

} // namespace

class TestLayoutOrigins : public QObject
{
    Q_OBJECT

private slots:
    void pagesAwayFromTheOrigin_data();
    void pagesAwayFromTheOrigin();
};

void TestLayoutOrigins::pagesAwayFromTheOrigin_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<bool>("rightToLeft");

    const char* const modeNames[] = {"single page", "two pages", "cover page", "three per row"};
    for (int mode = SinglePageMode; mode <= MultiplePagesMode; ++mode) {
        for (const bool trimmed : {false, true}) {
            for (int rotation = trimmed ? 0 : 1; rotation <= 3; ++rotation) {
                for (const bool rightToLeft : {false, true}) {
                    QTest::addRow("%s, turned %d%s%s", modeNames[mode], 90 * rotation,
                                  trimmed ? ", trimmed" : "", rightToLeft ? ", right to left" : "")
                        << mode << rotation << trimmed << rightToLeft;
                }
            }
        }
    }
}

void TestLayoutOrigins::pagesAwayFromTheOrigin()
{
    QFETCH(int, mode);
    QFETCH(int, rotation);
    QFETCH(bool, trimmed);
    QFETCH(bool, rightToLeft);

    RenderParameters parameters = defaultRenderParameters();
    parameters.setRotation(Rotation(rotation));
    if (trimmed) {
        parameters.setFlags(TrimMargins);
    }
    Pages shown;
    Pages upright;
    for (int index = 0; index < pageSizes.size(); ++index) {
        shown.add(pageSizes.at(index), trimmed ? contents.at(index) : QRectF());
        PageItem* const item = shown.items().last();
        item->setRenderParameters(parameters);
        if (trimmed) {
            QSignalSpy cropped(item, &PageItem::cropRectChanged);
            Test::paintRendered(item);
            QCOMPARE(cropped.count(), 1);
        }
        const QRectF bounds = item->boundingRect();
        QVERIFY2(bounds.topLeft() != QPointF(), qPrintable(QString::number(index)));
        // A page of the size shown, upright and untrimmed: its rectangle starts at the origin.
        upright.add(bounds.size());
        QCOMPARE(upright.items().last()->boundingRect(), QRectF(QPointF(), bounds.size()));
    }

    const Arrangement expected = arrange(LayoutMode(mode), rightToLeft, upright);
    const Arrangement actual = arrange(LayoutMode(mode), rightToLeft, shown);
    for (int index = 0; index < pageSizes.size(); ++index) {
        QVERIFY2(actual.rects.at(index) == expected.rects.at(index),
                 qPrintable(QStringLiteral("page %1 at (%2, %3), expected at (%4, %5)")
                                .arg(index + 1)
                                .arg(actual.rects.at(index).left())
                                .arg(actual.rects.at(index).top())
                                .arg(expected.rects.at(index).left())
                                .arg(expected.rects.at(index).top())));
    }
    QCOMPARE(actual.left, expected.left);
    QCOMPARE(actual.right, expected.right);
    QCOMPARE(actual.height, expected.height);
}

ZELMORA_TEST_MAIN(TestLayoutOrigins)

#include "tst_layoutorigins.moc"

/*
 * Checks text selection against a real PDF page rather than a fake one. initTestCase builds a
 * one-page PDF holding a single line of Unicode text, some of whose characters are surrogate
 * pairs, and loads it once for the whole test case. Each test gets a zoomed PageItem over that
 * page from item(), waits for its text order, and then either selects every character or hit-tests
 * glyph middles from middleOf mapped through pageTransform. It then compares selectedText with the
 * expected string.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QTemporaryDir>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

constexpr qreal fontSize = 20;
const QPointF origin {72, 100};

// Words holding a character beyond the Basic Multilingual Plane (U+1D45B, a surrogate pair), then
// plain ASCII; one entry per character, the gaps included.
const QStringList characters {QStringLiteral("𝑛"), QStringLiteral("→"), QStringLiteral("∞"),
                              QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("𝑛"),
                              QStringLiteral("y"), QStringLiteral(" "), QStringLiteral("p"),
                              QStringLiteral("l"), QStringLiteral("a"), QStringLiteral("i"),
                              QStringLiteral("n")};
const QString line = characters.join(QString());

// The middle of the glyph of character `index`, in page points.
QPointF middleOf(int index)
{
    // The left edge adds up the widths of every entry before index. For index 2 it is 72 plus the
    // widths of entries 0 and 1, and a surrogate pair counts as one entry here, not two UTF-16
    // units.
    const qreal left = origin.x()
        + PdfBuilder::unicodeTextWidth(characters.mid(0, index).join(QString()), fontSize);
    // The point lies 0.4 font sizes above the baseline at y 100, that is 8 points up at y 92, so
    // it falls inside the glyph's box rather than on the baseline.
    return {left + PdfBuilder::unicodeTextWidth(characters.at(index), fontSize) / 2,
            origin.y() - 0.4 * fontSize};
}

} // namespace

// What the view copies is the page items' selected text.
class TestTextSelectionPdf : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selectAll();
    void selectByBoxes_data();
    void selectByBoxes();

private:
    // Each call builds a new item, so no selection or text order carries over from one test to the
    // next.
    std::unique_ptr<PageItem> item() const;

    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_document;
    // Members are destroyed in reverse order, so the page goes before the document it came from,
    // and the temporary directory, with the file in it, goes last.
    std::unique_ptr<Model::Page> m_page;
};

void TestTextSelectionPdf::initTestCase()
{
    QVERIFY(m_directory.isValid());
    PdfBuilder builder;
    builder.addUnicodeText(builder.addPage(), origin, fontSize, line);
    // The factory's pointer is owned from here on; a failed load leaves it null, which the next
    // check catches.
    m_document.reset(PdfDocumentFactory::instance()->loadDocument(
        builder.saveIn(m_directory.path(), QStringLiteral("unicode.pdf"))));
    QVERIFY(m_document != nullptr);
    m_page.reset(m_document->page(0));
    QVERIFY(m_page != nullptr);
}

// Zoomed, so that item coordinates differ from page points.
std::unique_ptr<PageItem> TestTextSelectionPdf::item() const
{
    auto item = std::make_unique<PageItem>(m_page.get(), 0);
    RenderParameters parameters = defaultRenderParameters();
    parameters.setResolutionX(96);
    parameters.setResolutionY(96);
    parameters.setScaleFactor(1.5);
    item->setRenderParameters(parameters);
    // The wait's result is not checked here; each test checks isTextOrderReady itself.
    Test::waitForTextOrder(item.get());
    return item;
}

void TestTextSelectionPdf::selectAll()
{
    const std::unique_ptr<PageItem> item = this->item();
    QVERIFY(item->isTextOrderReady());
    // The range is inclusive, so characterCount() - 1 is the last index, and joining all 13
    // entries gives the line back unchanged.
    item->setTextSelection(0, item->characterCount() - 1);
    QCOMPARE(item->selectedText(), line);
}

void TestTextSelectionPdf::selectByBoxes_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("text");

    QTest::newRow("the first pair") << 0 << 0 << QStringLiteral("𝑛");
    QTest::newRow("a pair inside a word") << 5 << 5 << QStringLiteral("𝑛");
    QTest::newRow("after a pair") << 6 << 6 << QStringLiteral("y");
    // Entries 2 to 6 take in the blank at 3 and the pair at 5, so the text keeps that one space
    // and the pair whole.
    QTest::newRow("across the gap") << 2 << 6 << QStringLiteral("∞ x𝑛y");
}

// The characters under the middles of the glyphs `first` and `last`, and what lies between.
void TestTextSelectionPdf::selectByBoxes()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, text);

    const std::unique_ptr<PageItem> item = this->item();
    QVERIFY(item->isTextOrderReady());
    const QTransform& transform = item->pageTransform();
    // With nearest false only the grown glyph boxes count, so the middle mapped into item
    // coordinates at 96 dpi and zoom 1.5 must land on that glyph.
    const int from = item->characterIndexAt(transform.map(middleOf(first)), false);
    const int to = item->characterIndexAt(transform.map(middleOf(last)), false);
    QVERIFY(from >= 0);
    QVERIFY(to >= 0);
    item->setTextSelection(from, to);
    QCOMPARE(item->selectedText(), text);
}

ZELMORA_TEST_MAIN(TestTextSelectionPdf)
#include "tst_textselectionpdf.moc"

/*
 * Checks that a page's text reads, hits and selects the same way at every quarter turn of the
 * view. initTestCase uses PdfBuilder to write two PDFs into a temporary directory: a header over
 * two columns, and a block of tightly set lines. It keeps each loaded document and its first page
 * for all tests. Each test puts a PageItem on one of those pages, waits for its text order and
 * sets turned render parameters. It then compares the copied text, the character picked at each
 * glyph's centre, or the text selected between two pointed-at letters.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

// The same size builds the PDFs and locates characters in middleOf, so the two must stay equal.
constexpr qreal fontSize = 10;

// Two columns under a header, each line a sentence of its own.
const QString header = QStringLiteral("A header across the width of the page above both columns");
// Joined with the header, these give the expected copy, so the reading order checked is the
// header, the whole left column, then the whole right column.
const QStringList leftColumn {
    QStringLiteral("The left column is read first, from its"),
    QStringLiteral("top line down to its bottom line, and"),
    QStringLiteral("each of its lines keeps its words in"),
    QStringLiteral("the order in which they are set here."),
    QStringLiteral("Lines of the other column never mix in."),
};
const QStringList rightColumn {
    QStringLiteral("The right column follows the left one"),
    QStringLiteral("and is read in the same way, line by"),
    QStringLiteral("line, whatever way the page is turned"),
    QStringLiteral("on the screen: upright, on its side or"),
    QStringLiteral("upside down, the text stays the same."),
};
const QPointF leftOrigin {72, 120};
// Both columns share a baseline at y 120, so their lines sit side by side and only their x
// positions tell them apart.
const QPointF rightOrigin {320, 120};

// Lines set one font size apart, closer than their glyph boxes are tall.
const QStringList tightLines {
    QStringLiteral("Tightly set lines overlap a little"),
    QStringLiteral("where descenders meet the ascenders"),
    QStringLiteral("of the line below; pointing at any"),
    QStringLiteral("letter must still pick that letter."),
};
const QPointF tightOrigin {72, 100};
// That is 9 points between baselines against a 10 point font: the fourth line's baseline is at 100
// + 3 × 9 = 127.
constexpr qreal tightLeading = 0.9 * fontSize;

// Where the line at `origin` (its baseline) has the middle of character `index`, in page points.
QPointF middleOf(const QString& line, int index, const QPointF& origin)
{
    // The character's left edge is the width of the text before it; half the character's own width
    // is added to reach its middle. The point is raised 0.3 font sizes above the baseline into the
    // glyph's body: for a baseline at y 120 it lies at y 117.
    const qreal left = origin.x() + PdfBuilder::textWidth(line.left(index), fontSize);
    return {left + PdfBuilder::textWidth(line.at(index), fontSize) / 2,
            origin.y() - 0.3 * fontSize};
}

RenderParameters turned(int quarterTurns, qreal scaleFactor)
{
    // Resolution is fixed at 96 on both axes so that the item's geometry does not depend on the
    // default parameters; the quarter-turn count is cast directly to a Rotation.
    RenderParameters parameters = defaultRenderParameters();
    parameters.setResolutionX(96);
    parameters.setResolutionY(96);
    parameters.setScaleFactor(scaleFactor);
    parameters.setRotation(Rotation(quarterTurns));
    return parameters;
}

QString copyAll(PageItem* item)
{
    // Selecting from the first character to the last one, both included, copies the whole page.
    item->setTextSelection(0, item->characterCount() - 1);
    return item->selectedText();
}

} // namespace

class TestTurnedPageText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyIsTheSameAtEveryTurn_data();
    void copyIsTheSameAtEveryTurn();
    void centresPickTheirCharacters_data();
    void centresPickTheirCharacters();
    void dragCopiesWholeLines_data();
    void dragCopiesWholeLines();

private:
    Model::Page* fixturePage(const QString& name) const;

    // Members are destroyed in reverse order, so each page goes before its document, and the
    // directory holding the files goes last.
    QTemporaryDir m_directory;
    std::unique_ptr<Model::Document> m_columns;
    std::unique_ptr<Model::Page> m_columnsPage;
    std::unique_ptr<Model::Document> m_tight;
    std::unique_ptr<Model::Page> m_tightPage;
};

void TestTurnedPageText::initTestCase()
{
    QVERIFY(m_directory.isValid());

    PdfBuilder columns;
    columns.addPage();
    columns.addText(0, QPointF(72, 80), fontSize, header);
    columns.addLines(0, leftOrigin, fontSize, leftColumn);
    columns.addLines(0, rightOrigin, fontSize, rightColumn);
    // The document is loaded from the path saveIn returns, and the unique_ptr takes ownership of
    // the returned raw pointer.
    m_columns.reset(PdfDocumentFactory::instance()->loadDocument(
        columns.saveIn(m_directory.path(), QStringLiteral("columns.pdf"))));
    QVERIFY(m_columns != nullptr);
    m_columnsPage.reset(m_columns->page(0));

    PdfBuilder tight;
    tight.addPage();
    // Each line is set tightLeading below the one before, so the baselines run at 100, 109, 118
    // and 127.
    for (int line = 0; line < tightLines.size(); ++line) {
        tight.addText(0, tightOrigin + QPointF(0, line * tightLeading), fontSize,
                      tightLines.at(line));
    }
    m_tight.reset(PdfDocumentFactory::instance()->loadDocument(
        tight.saveIn(m_directory.path(), QStringLiteral("tight.pdf"))));
    QVERIFY(m_tight != nullptr);
    m_tightPage.reset(m_tight->page(0));
    QVERIFY(m_columnsPage != nullptr && m_tightPage != nullptr);
}

Model::Page* TestTurnedPageText::fixturePage(const QString& name) const
{
    // Any name other than "columns" gives the tight page.
    return name == QLatin1String("columns") ? m_columnsPage.get() : m_tightPage.get();
}

void TestTurnedPageText::copyIsTheSameAtEveryTurn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("pageNumber");
    QTest::addColumn<QString>("text");

    // An empty path selects the built columns page, and a non-empty text is the exact copy
    // expected from it.
    QTest::newRow("header and two columns")
        << QString() << 0
        << (QStringList {header} + leftColumn + rightColumn).join(QLatin1Char('\n'));
    // Real pages in two columns, where the machine has them: index pages of the manuals.
    const QString manuals = QStringLiteral("/usr/share/R/doc/manual/");
    // A row with no expected text only compares each turn against its own upright copy; an absent
    // file or a shorter document skips the row.
    QTest::newRow("index of a manual")
        << manuals + QStringLiteral("R-intro.pdf") << 107 << QString();
    QTest::newRow("index of a reference manual")
        << manuals + QStringLiteral("refman.pdf") << 2399 << QString();
}

// The text of every turn equals the unturned one, and a fixture's the expected text.
void TestTurnedPageText::copyIsTheSameAtEveryTurn()
{
    QFETCH(QString, path);
    QFETCH(int, pageNumber);
    QFETCH(QString, text);

    std::unique_ptr<Model::Document> document;
    std::unique_ptr<Model::Page> ownPage;
    // Without a path the shared columns page is used; document and ownPage keep an external page
    // alive only for this row.
    Model::Page* page = m_columnsPage.get();
    if (!path.isEmpty()) {
        if (!QFileInfo::exists(path)) {
            QSKIP("This machine lacks the document.");
        }
        document.reset(PdfDocumentFactory::instance()->loadDocument(path));
        QVERIFY(document != nullptr);
        if (pageNumber >= document->numberOfPages()) {
            QSKIP("The document on this machine is shorter.");
        }
        ownPage.reset(document->page(pageNumber));
        page = ownPage.get();
        QVERIFY(page != nullptr);
    }

    PageItem item(page, 0);
    QVERIFY(Test::waitForTextOrder(&item));
    item.setRenderParameters(turned(0, 1.5));
    const QString upright = copyAll(&item);
    // More than five line breaks make sure the page came out as many lines, so an empty or
    // one-line copy cannot pass by matching itself at every turn.
    QVERIFY(upright.count(QLatin1Char('\n')) > 5);
    if (!text.isEmpty()) {
        QCOMPARE(upright, text);
    }
    for (const int quarterTurns : {1, 2, 3}) {
        item.setRenderParameters(turned(quarterTurns, 1.5));
        QCOMPARE(copyAll(&item), upright);
    }
}

void TestTurnedPageText::centresPickTheirCharacters_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<qreal>("scaleFactor");

    // Rows are named by degrees, 90 per quarter turn.
    for (const int quarterTurns : {0, 1, 2, 3}) {
        QTest::addRow("two columns, %d degrees", 90 * quarterTurns)
            << QStringLiteral("columns") << quarterTurns << 1.5;
    }
    QTest::newRow("tight lines, default zoom") << QStringLiteral("tight") << 0 << 1.0;
    QTest::newRow("tight lines, 270 degrees") << QStringLiteral("tight") << 3 << 1.0;
}

// The middle of every glyph's box, taken to the item, picks that glyph.
void TestTurnedPageText::centresPickTheirCharacters()
{
    QFETCH(QString, fixture);
    QFETCH(int, quarterTurns);
    QFETCH(qreal, scaleFactor);

    PageItem item(fixturePage(fixture), 0);
    QVERIFY(Test::waitForTextOrder(&item));
    item.setRenderParameters(turned(quarterTurns, scaleFactor));
    const QList<Model::TextCharacter>& characters = item.textLayout();
    int boxed = 0;
    for (int index = 0; index < int(characters.size()); ++index) {
        const Model::TextCharacter& character = characters.at(index);
        // Characters without a box are skipped, since they have no centre to point at.
        if (!character.hasBox()) {
            continue;
        }
        ++boxed;
        // The centre is taken in page coordinates and mapped through the item's page transform, so
        // the turn is applied exactly as the item applies it.
        const QPointF centre = item.pageTransform().map(character.rect.center());
        const int picked = item.characterIndexAt(centre, false);
        // Comparing boxes rather than indices accepts any character that shares the picked one's
        // box.
        QVERIFY2(picked >= 0 && characters.at(picked).rect == character.rect,
                 qPrintable(QStringLiteral("character %1 (%2) picked %3")
                                .arg(index)
                                .arg(character.text)
                                .arg(picked)));
    }
    // Requiring over 100 boxed characters guards against a layout that was mostly skipped.
    QVERIFY(boxed > 100);
}

void TestTurnedPageText::dragCopiesWholeLines_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<qreal>("scaleFactor");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QPointF>("origin");
    QTest::addColumn<qreal>("leading");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // The expected copy holds no left-column text, even though those lines share the right
    // column's baselines.
    for (const int quarterTurns : {0, 1, 2, 3}) {
        QTest::addRow("down the right column, %d degrees", 90 * quarterTurns)
            << QStringLiteral("columns") << quarterTurns << 1.5 << rightColumn << rightOrigin
            << 1.2 * fontSize << 1 << 3;
    }
    QTest::newRow("a whole column") << QStringLiteral("columns") << 1 << 1.5 << leftColumn
                                    << leftOrigin << 1.2 * fontSize << 0 << 4;
    QTest::newRow("tight lines, default zoom") << QStringLiteral("tight") << 0 << 1.0 << tightLines
                                               << tightOrigin << tightLeading << 0 << 3;
    // The middle two tight lines overlap the lines above and below them, so the press and the
    // release must not slip onto a neighbour.
    QTest::newRow("tight lines in the middle") << QStringLiteral("tight") << 0 << 1.0 << tightLines
                                               << tightOrigin << tightLeading << 1 << 2;
}

// Pressing on the first letter of line `first` and releasing on the last letter of line `last`
// copies exactly those lines.
void TestTurnedPageText::dragCopiesWholeLines()
{
    QFETCH(QString, fixture);
    QFETCH(int, quarterTurns);
    QFETCH(qreal, scaleFactor);
    QFETCH(QStringList, lines);
    QFETCH(QPointF, origin);
    QFETCH(qreal, leading);
    QFETCH(int, first);
    QFETCH(int, last);

    PageItem item(fixturePage(fixture), 0);
    QVERIFY(Test::waitForTextOrder(&item));
    item.setRenderParameters(turned(quarterTurns, scaleFactor));
    const QTransform& transform = item.pageTransform();
    const QString& lastLine = lines.at(last);
    // The press lands on the middle of the first character of line first, whose baseline lies
    // first × leading below origin: for first 1 in the right column, the baseline is y 132 and the
    // point is y 129.
    const int from = item.characterIndexAt(
        transform.map(middleOf(lines.at(first), 0, origin + QPointF(0, first * leading))), true);
    // The release lands on the middle of the last character of line last.
    const int to
        = item.characterIndexAt(transform.map(middleOf(lastLine, int(lastLine.size()) - 1,
                                                       origin + QPointF(0, last * leading))),
                                true);
    item.setTextSelection(from, to);
    QCOMPARE(item.selectedText(), lines.mid(first, last - first + 1).join(QLatin1Char('\n')));
}

ZELMORA_TEST_MAIN(TestTurnedPageText)
#include "tst_turnedpagetext.moc"

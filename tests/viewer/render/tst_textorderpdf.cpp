/*
 * Builds small PDF pages with PdfBuilder, loads each through loadPdfDocument, and checks that
 * selecting every character yields the text in reading order. Each data row lays out one page
 * shape that can mislead ordering: full-width header and footer, a caption under a figure, a
 * raised initial, a line into the gutter, a contents page, a definition list, commented code, and
 * a single column with a paragraph gap. Expected text joins lines with '\n' and uses "\n\n" where
 * a blank line must appear. selectAll waits for the text order, then selects all at four
 * rotations, so the order must not depend on how the page is turned.
 */
#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
#include "tests/viewer/render/interactionscene.h"
#include "viewer/model/document.h"
#include "viewer/model/page.h"
#include "viewer/model/pdf/pdfdocumentfactory.h"
#include "viewer/render/pageitem.h"

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

using namespace zelmora;
using Test::PdfBuilder;

namespace {

// Laid out by twoColumnPage at x 72; every expected text that uses both lists reads this one
// before the right column.
const QStringList leftColumn {
    QStringLiteral("Reading order starts in the left column"),
    QStringLiteral("and runs down this column line by line"),
    QStringLiteral("until its last line has been read, and"),
    QStringLiteral("then goes on at the top of the right one."),
};
const QStringList rightColumn {
    QStringLiteral("The right column comes second and has"),
    QStringLiteral("the rest of the body text of this page,"),
    QStringLiteral("set on the same baselines as the left"),
    QStringLiteral("so that every row shows a wide gutter."),
};
const QString header = QStringLiteral("Header across the width of the whole page");
const QString footer
    = QStringLiteral("Footer text set across both columns, below everything else on this page");
const QString caption
    = QStringLiteral("Figure 1: a caption across both columns, under the figure at the top");

// Both columns start at the same top with size 10 text, so each left line sits level with a right
// line across the gutter. Callers add the parts that test ordering on top of this base.
PdfBuilder twoColumnPage(qreal columnTop)
{
    PdfBuilder builder;
    builder.addPage();
    builder.addLines(0, QPointF(72, columnTop), 10, leftColumn);
    builder.addLines(0, QPointF(320, columnTop), 10, rightColumn);
    return builder;
}

} // namespace

class TestTextOrderPdf : public QObject
{
    Q_OBJECT

private slots:
    void selectAll_data();
    void selectAll();

private:
    QTemporaryDir m_directory;
    // Numbers each row's PDF so every row writes a new file in the shared folder.
    int m_files = 0;
};

void TestTextOrderPdf::selectAll_data()
{
    QTest::addColumn<PdfBuilder>("builder");
    QTest::addColumn<QString>("text");

    // The header sits at y 60, above columns starting at 120, and the footer at 740, below them;
    // both come out as whole lines before and after the columns.
    PdfBuilder framed = twoColumnPage(120);
    framed.addText(0, QPointF(72, 60), 14, header);
    framed.addText(0, QPointF(72, 740), 10, footer);
    QTest::newRow("header, two columns, footer")
        << framed
        << (QStringList {header} + leftColumn + rightColumn + QStringList {footer})
               .join(QLatin1Char('\n'));

    PdfBuilder figure = twoColumnPage(270);
    // The filled rectangle spans x 72 to 540, across both columns, and holds no text. The caption
    // under it must still come first, ahead of columns that start at 270.
    figure.fillRect(0, QRectF(72, 72, 468, 120));
    figure.addText(0, QPointF(72, 215), 10, caption);
    QTest::newRow("caption under a figure across both columns")
        << figure << (QStringList {caption} + leftColumn + rightColumn).join(QLatin1Char('\n'));

    // The heading's initial is raised and set smaller, as in a logo, level with a line of the
    // right column that is grouped before it.
    PdfBuilder raised = twoColumnPage(120);
    // The initial is set at size 7 and y 170, the rest at size 10 and y 176, starting right at the
    // initial's width. The two runs must join into "ALPHA heading" with no space, after the left
    // column, while the level right-column line comes last.
    raised.addText(0, QPointF(72, 170), 7, QStringLiteral("A"));
    raised.addText(0, QPointF(72 + PdfBuilder::textWidth(QStringLiteral("A"), 7), 176), 10,
                   QStringLiteral("LPHA heading"));
    raised.addText(0, QPointF(320, 168), 10, QStringLiteral("Level with the raised letter"));
    QTest::newRow("raised initial of a heading")
        << raised
        << (leftColumn + QStringList {QStringLiteral("ALPHA heading")} + rightColumn
            + QStringList {QStringLiteral("Level with the raised letter")})
               .join(QLatin1Char('\n'));

    // A line of the left column that ends a little past the middle of the gutter.
    const QString codeLine = QStringLiteral("value = compute(alpha, beta),");
    PdfBuilder gutter = twoColumnPage(120);
    // Midpoint between the end of the left column's third line and the right column's edge at 320.
    // The code line is placed to end 4 past it, yet it must still read as part of the left column.
    const qreal split = (72 + 6 + PdfBuilder::textWidth(leftColumn.at(2), 10) + 320) / 2;
    gutter.addText(0, QPointF(split + 4 - PdfBuilder::textWidth(codeLine, 10), 168), 10, codeLine);
    QTest::newRow("line running into the gutter")
        << gutter << (leftColumn + QStringList {codeLine} + rightColumn).join(QLatin1Char('\n'));

    // A contents page: titles at the left of each column, single-digit page numbers at its
    // right.
    const QStringList leftTitles {QStringLiteral("Introduction"), QStringLiteral("Background"),
                                  QStringLiteral("Methods"),      QStringLiteral("Materials"),
                                  QStringLiteral("Results"),      QStringLiteral("Discussion")};
    const QStringList rightTitles {QStringLiteral("Outlook"),    QStringLiteral("Summary"),
                                   QStringLiteral("Glossary"),   QStringLiteral("Notation"),
                                   QStringLiteral("References"), QStringLiteral("Index")};
    PdfBuilder contents;
    contents.addPage();
    QStringList leftEntries;
    QStringList rightEntries;
    // Rows are 14 apart, with a title at 72, its number at 280, a title at 320 and its number at
    // 530. Left numbers run 1 to 6 and right ones 4 to 9, all single digits, and each title must
    // join its number with one space.
    for (int row = 0; row < leftTitles.size(); ++row) {
        const qreal y = 120 + 14 * row;
        const QString left = QString::number(row + 1);
        const QString right = QString::number(row + 4);
        contents.addText(0, QPointF(72, y), 10, leftTitles.at(row));
        contents.addText(0, QPointF(280, y), 10, left);
        contents.addText(0, QPointF(320, y), 10, rightTitles.at(row));
        contents.addText(0, QPointF(530, y), 10, right);
        leftEntries.append(leftTitles.at(row) + QLatin1Char(' ') + left);
        rightEntries.append(rightTitles.at(row) + QLatin1Char(' ') + right);
    }
    QTest::newRow("contents page with single-digit numbers")
        << contents << (leftEntries + rightEntries).join(QLatin1Char('\n'));

    // One column holding a definition list: running text above and below it, and its terms and
    // descriptions, though parted by a gutter down most of the page, read row by row.
    const QStringList above {
        QStringLiteral("The program reads the options below from its command line, in any order,"),
        QStringLiteral("and a later option overrides an earlier one that sets the same value; the"),
        QStringLiteral("descriptions say which options take a value and what that value must be."),
    };
    const QList<QStringList> rows {
        {QStringLiteral("--default-packages=list"), QStringLiteral("Loads the packages named in"),
         QStringLiteral("the comma-separated list.")},
        {QStringLiteral("--encoding=name"), QStringLiteral("Reads the input in the encoding")},
        {QStringLiteral("--max-connections=count"), QStringLiteral("Keeps at most this many"),
         QStringLiteral("connections open at once, and"), QStringLiteral("queues the others.")},
        {QStringLiteral("--no-environ"), QStringLiteral("Ignores the environment file.")},
        {QStringLiteral("--no-init-file"), QStringLiteral("Ignores the start-up file of the user"),
         QStringLiteral("in the working folder.")},
        {QStringLiteral("--quiet"), QStringLiteral("Prints no banner at start-up.")},
        {QStringLiteral("--save-on-exit=choice"), QStringLiteral("Saves the workspace at the end,"),
         QStringLiteral("asks first, or never saves it.")},
        {QStringLiteral("--verbose"), QStringLiteral("Reports what it does as it goes.")},
    };
    const QStringList below {
        QStringLiteral(
            "Options that the program does not know are handed to the script that it runs,"),
        QStringLiteral(
            "so a script can read options of its own after the ones that are listed here."),
    };
    PdfBuilder options;
    options.addPage();
    options.addLines(0, QPointF(72, 100), 10, above);
    QStringList optionTexts = above;
    qreal y = 136;
    // The term at 72 and its description lines at 260 start on the same y. The next row starts 12
    // per description line plus 6 lower, so the first row, with two lines, moves y from 136 to
    // 166.
    for (const QStringList& row : rows) {
        options.addText(0, QPointF(72, y), 10, row.first());
        options.addLines(0, QPointF(260, y), 10, row.mid(1));
        optionTexts += row;
        y += 12 * (row.size() - 1) + 6;
    }
    // The closing lines start 14 below the last row, and the expected text has a blank line there
    // but none between the opening lines and the list.
    options.addLines(0, QPointF(72, y + 14), 10, below);
    QTest::newRow("definition list in one column")
        << options
        << (optionTexts.join(QLatin1Char('\n')) + QStringLiteral("\n\n")
            + below.join(QLatin1Char('\n')));

    // Code with comments on three lines under a paragraph: the wide gaps between the two are no
    // columns.
    const QStringList paragraph {
        QStringLiteral("Successive functions or data files plotted by a single command are given"),
        QStringLiteral("successive line types in the current default sequence; any single plot"),
        QStringLiteral("element may be given other line properties in the plot command itself."),
        QStringLiteral("In general, colours are given by name, by their red, green and blue parts"),
        QStringLiteral("or by a place along the palette, as in these examples of the command:"),
    };
    const QList<QPair<QString, QString>> code {
        {QStringLiteral("plot sin(x) lt rgb \"#FF00FF\" lw 2"),
         QStringLiteral("# an explicit colour in hexadecimal")},
        {QStringLiteral("plot sin(x) lt palette cb -45 lw 2"),
         QStringLiteral("# the colour of -45 in the palette")},
        {QStringLiteral("plot sin(x) lt palette frac 0.3 lw 2"),
         QStringLiteral("# a fraction along the palette")},
    };
    PdfBuilder commented;
    commented.addPage();
    commented.addLines(0, QPointF(72, 100), 10, paragraph);
    QStringList commentedTexts = paragraph;
    // Code at 90 and comments at 320 sit 12 apart, starting just under the paragraph. Each code
    // line must be followed directly by its comment, with no blank lines.
    for (int line = 0; line < code.size(); ++line) {
        commented.addText(0, QPointF(90, 172 + 12 * line), 10, code.at(line).first);
        commented.addText(0, QPointF(320, 172 + 12 * line), 10, code.at(line).second);
        commentedTexts << code.at(line).first << code.at(line).second;
    }
    QTest::newRow("commented code under a paragraph")
        << commented << commentedTexts.join(QLatin1Char('\n'));

    // A blank line only where a paragraph leaves room of more than 1.8 line heights.
    PdfBuilder single;
    single.addPage();
    // Two lines at 72 and the rest from 140, all size 11; only the gap after the first two lines
    // must become a blank line.
    single.addLines(0, QPointF(72, 72), 11, leftColumn.mid(0, 2));
    single.addLines(0, QPointF(72, 140), 11, rightColumn);
    QTest::newRow("one column") << single
                                << (leftColumn.mid(0, 2).join(QLatin1Char('\n'))
                                    + QStringLiteral("\n\n") + rightColumn.join(QLatin1Char('\n')));
}

void TestTextOrderPdf::selectAll()
{
    QFETCH(PdfBuilder, builder);
    QFETCH(QString, text);

    const QString path
        = builder.saveIn(m_directory.path(), QStringLiteral("page%1.pdf").arg(++m_files));
    // The settings given to the loader come from an ini file in the temporary folder.
    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<Model::Document> document(loadPdfDocument(path, settings));
    QVERIFY(document != nullptr);
    // Declared after the document, so it is destroyed before the document it came from.
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page != nullptr);

    // The same text at every turn of the page.
    PageItem item(page.get(), 0);
    // The order is built off the calling thread, so selection must wait until it is ready.
    QVERIFY(Test::waitForTextOrder(&item));
    for (const Rotation rotation : {Rotation0, Rotation90, Rotation180, Rotation270}) {
        // Resolution and scale are fixed, so between turns only the rotation changes.
        RenderParameters parameters = defaultRenderParameters();
        parameters.setResolutionX(96);
        parameters.setResolutionY(96);
        parameters.setScaleFactor(1.5);
        parameters.setRotation(rotation);
        item.setRenderParameters(parameters);

        // Indexes are inclusive, so 0 to characterCount() - 1 selects every character.
        item.setTextSelection(0, item.characterCount() - 1);
        QCOMPARE(item.selectedText(), text);
    }
}

ZELMORA_TEST_MAIN(TestTextOrderPdf)
#include "tst_textorderpdf.moc"

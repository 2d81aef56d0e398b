#include "tests/support/pdfbuilder.h"
#include "tests/support/testenvironment.h"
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
    int m_files = 0;
};

void TestTextOrderPdf::selectAll_data()
{
    QTest::addColumn<PdfBuilder>("builder");
    QTest::addColumn<QString>("text");

    PdfBuilder framed = twoColumnPage(120);
    framed.addText(0, QPointF(72, 60), 14, header);
    framed.addText(0, QPointF(72, 740), 10, footer);
    QTest::newRow("header, two columns, footer")
        << framed
        << (QStringList {header} + leftColumn + rightColumn + QStringList {footer})
               .join(QLatin1Char('\n'));

    PdfBuilder figure = twoColumnPage(270);
    figure.fillRect(0, QRectF(72, 72, 468, 120));
    figure.addText(0, QPointF(72, 215), 10, caption);
    QTest::newRow("caption under a figure across both columns")
        << figure << (QStringList {caption} + leftColumn + rightColumn).join(QLatin1Char('\n'));

    // The heading's initial is raised and set smaller, as in a logo, level with a line of the
    // right column that is grouped before it.
    PdfBuilder raised = twoColumnPage(120);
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

    // A blank line only where a paragraph leaves room of more than 1.8 line heights.
    PdfBuilder single;
    single.addPage();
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
    const QSettings settings(m_directory.filePath(QStringLiteral("pdf.ini")), QSettings::IniFormat);
    const std::unique_ptr<Model::Document> document(loadPdfDocument(path, settings));
    QVERIFY(document != nullptr);
    const std::unique_ptr<Model::Page> page(document->page(0));
    QVERIFY(page != nullptr);

    PageItem item(page.get(), 0);
    RenderParameters parameters = defaultRenderParameters();
    parameters.setResolutionX(96);
    parameters.setResolutionY(96);
    parameters.setScaleFactor(1.5);
    item.setRenderParameters(parameters);

    item.setTextSelection(0, item.characterCount() - 1);
    QCOMPARE(item.selectedText(), text);
}

ZELMORA_TEST_MAIN(TestTextOrderPdf)
#include "tst_textorderpdf.moc"

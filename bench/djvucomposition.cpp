#include "bench/djvucomposition.h"

#include "bench/toolrun.h"

#include <QByteArrayList>

namespace zelmora::Bench {

namespace {

struct PageChunks
{
    bool mask = false;
    bool background = false;
    bool foreground = false;
    bool text = false;
};

void count(DjvuComposition& composition, const PageChunks& page)
{
    composition.maskPages += page.mask ? 1 : 0;
    composition.backgroundPages += page.background ? 1 : 0;
    composition.foregroundPages += page.foreground ? 1 : 0;
    composition.compoundPages += page.mask && page.background ? 1 : 0;
    composition.textPages += page.text ? 1 : 0;
}

} // namespace

DjvuComposition DjvuComposition::read(const QString& djvuPath)
{
    DjvuComposition composition;
    const ToolRun pageCount
        = runTool(QStringLiteral("djvused"), {QStringLiteral("-e"), QStringLiteral("n"), djvuPath},
                  describingToolTimeoutSeconds);
    const ToolRun dump
        = runTool(QStringLiteral("djvudump"), {djvuPath}, describingToolTimeoutSeconds);
    if (!pageCount.succeeded || !dump.succeeded) {
        return composition;
    }
    composition.pages = pageCount.output.trimmed().toInt();
    int pagesDumped = 0;
    PageChunks page;
    // Chunk names start each line after the indentation; a page starts with FORM:DJVU.
    for (const QByteArray& line : dump.output.split('\n')) {
        const QByteArray chunk = line.trimmed().left(9);
        if (chunk.startsWith("FORM:DJVU")) {
            if (pagesDumped > 0) {
                count(composition, page);
            }
            ++pagesDumped;
            page = {};
        } else if (chunk.startsWith("Sjbz") || chunk.startsWith("Smmr")) {
            page.mask = true;
        } else if (chunk.startsWith("BG44") || chunk.startsWith("BGjp")) {
            page.background = true;
        } else if (chunk.startsWith("FG44") || chunk.startsWith("FGbz")) {
            page.foreground = true;
        } else if (chunk.startsWith("TXTz") || chunk.startsWith("TXTa")) {
            page.text = true;
        }
    }
    if (pagesDumped > 0) {
        count(composition, page);
    }
    return composition;
}

QString DjvuComposition::summary() const
{
    return QStringLiteral("%1 pages: %2 compound (JB2 + IW44), %3 JB2, %4 IW44 background, %5 "
                          "foreground colours, %6 text")
        .arg(pages)
        .arg(compoundPages)
        .arg(maskPages)
        .arg(backgroundPages)
        .arg(foregroundPages)
        .arg(textPages);
}

} // namespace zelmora::Bench

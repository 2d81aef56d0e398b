#pragma once

#include <QString>

namespace zelmora::Bench {

// What the pages of a DjVu file are made of, counted from djvudump's listing of its chunks: a
// JB2 mask (bitonal text and line art), an IW44 or JPEG background, IW44 or palette foreground
// colours, a hidden text layer. A page with both a mask and a background is a compound page.
// The chunks of an indirect document's pages, which lie in other files, are not counted.
struct DjvuComposition
{
    int pages = 0;
    int maskPages = 0;
    int backgroundPages = 0;
    int foregroundPages = 0;
    int compoundPages = 0;
    int textPages = 0;

    // No pages, with a message on standard error, when the file cannot be read.
    static DjvuComposition read(const QString& djvuPath);

    // For example "40 pages: 40 compound (JB2 + IW44), 40 JB2, 40 IW44 background, 40 text".
    QString summary() const;
};

} // namespace zelmora::Bench

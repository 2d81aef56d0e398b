#pragma once

class DjvuDocument;

// How a compound page's background is stored, read from the library's listing of the page's
// chunks: whether there is one and its size, since IW44 stores it at a fraction of the page's
// resolution (typically a third) and rendering it larger only makes more to encode.
//
// Runs on the thread that owns the document.
struct PageLayers
{
    // Pixels of the stored background; 0 when the listing names no size.
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    bool hasBackground = false;

    // False when the page's chunks cannot be listed; read after the page has been decoded, whose
    // data is then at hand.
    static bool read(DjvuDocument& document, int pageIndex, PageLayers* layers);
};

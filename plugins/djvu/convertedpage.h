#pragma once

#include "plugins/djvu/imagestore.h"

#include <QByteArray>

// One DjVu page made ready for the PDF: its size, rotation, compressed image (kept in the
// conversion's image store) and compressed content stream. Made on a converting thread, written
// by the PDF writer.
struct ConvertedPage
{
    enum class ImageKind { None, Bitonal, Colour };

    double widthPoints = 612;
    double heightPoints = 792;
    // Clockwise degrees for the page's /Rotate.
    int rotation = 0;
    ImageKind imageKind = ImageKind::None;
    int imageWidth = 0;
    int imageHeight = 0;
    // Where the CCITT Group 4 (bitonal) or JPEG (colour) data lies in the image store.
    ImageStore::Span image;
    // The page's operators, Flate-compressed: the image drawn over the whole page, then the
    // invisible text.
    QByteArray contents;
};

#pragma once

#include <QByteArray>

// One DjVu page made ready for the PDF: its size, rotation, compressed image and compressed
// content stream. Made on a converting thread, written by the PDF writer.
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
    // CCITT Group 4 (bitonal) or JPEG (colour) data.
    QByteArray image;
    // The page's operators, Flate-compressed: the image drawn over the whole page, then the
    // invisible text.
    QByteArray contents;
};

#pragma once

#include "plugins/djvu/pdfwriter/imagestore.h"

#include <vector>

#include <QByteArray>
#include <QRectF>
#include <QString>

// One image of a converted page, its compressed data kept in the conversion's image store.
struct ConvertedImage
{
    enum class Encoding {
        // One bit a pixel, CCITT Group 4 (K -1, BlackIs1 false).
        Group4,
        // One bit a pixel, a JBIG2 page of one generic region, without globals.
        Jbig2,
        // Baseline JPEG, RGB.
        Jpeg,
        // RGB bytes, Flate-compressed.
        Flate
    };

    // The name the page's content stream draws it by, without the slash.
    QByteArray name;
    Encoding encoding = Encoding::Jpeg;
    int width = 0;
    int height = 0;
    // For Flate: bits of each pixel's index into palette (RGB triples), or 8 bits of each
    // component of RGB when the palette is empty.
    int bitsPerComponent = 8;
    QByteArray palette;
    // A one-bit image that paints the current colour where it is black (an image mask): drawn
    // alone, or laid as the mask of the image at maskOf.
    bool stencil = false;
    // For a stencil: the index of the image it masks, which then paints only where the stencil is
    // black; -1 when the stencil is drawn by itself.
    int maskOf = -1;
    ImageStore::Span span;
};

// A link of a converted page: a rectangle in points of the unrotated page, y upwards from its
// bottom edge as PDF has it, and either a page of the document or a URI.
struct ConvertedLink
{
    QRectF area;
    // 0-based; -1 for a URI.
    int pageIndex = -1;
    QByteArray uri;
};

// One page made ready for the PDF: its size, rotation, compressed images, compressed
// content stream and links. Made on a converting thread, written by the PDF writer.
struct ConvertedPage
{
    double widthPoints = 612;
    double heightPoints = 792;
    // Clockwise degrees for the page's /Rotate.
    int rotation = 0;
    std::vector<ConvertedImage> images;
    // The page's operators, Flate-compressed: the images, then the invisible text.
    QByteArray contents;
    std::vector<ConvertedLink> links;
};

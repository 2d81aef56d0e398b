#pragma once

#include <array>

#include <QByteArray>

class DjvuPage;
struct PageLayers;

// A compound page's layers encoded apart, the way the page stores them, rather than the page
// rendered whole: the mask as a one-bit JBIG2 image at the page's full resolution, the
// background as a JPEG image at its own, lower resolution, and the foreground colours at a
// quarter of the page's resolution (ForegroundColours), through which the mask is painted. A layer
// of one colour keeps only that colour, so a page of black text on white keeps no colour image at
// all.
struct CompoundLayers
{
    using Colour = std::array<unsigned char, 3>;

    // JBIG2 (Jbig2GenericEncoder) of the page's width and height.
    QByteArray mask;

    // No background image when backgroundJpeg is empty: the page is filled with
    // backgroundColour, or left white when backgroundIsWhite.
    QByteArray backgroundJpeg;
    int backgroundWidth = 0;
    int backgroundHeight = 0;
    Colour backgroundColour {255, 255, 255};
    bool backgroundIsWhite = true;

    // Empty when the mask is painted with foregroundColour alone. Otherwise rows padded to whole
    // bytes of foregroundBits-bit indices into foregroundPalette (RGB triples) or, when the
    // palette is empty, an RGB JPEG image.
    QByteArray foregroundImage;
    QByteArray foregroundPalette;
    int foregroundBits = 8;
    int foregroundWidth = 0;
    int foregroundHeight = 0;
    Colour foregroundColour {0, 0, 0};

    // False when a layer cannot be rendered or encoded, or the page is too large to hold its
    // foreground colours whole; the page is then to be rendered whole.
    // Runs on the thread that owns the page's document.
    static bool encode(const DjvuPage& page, const PageLayers& layers, int jpegQuality,
                       CompoundLayers* out);
};

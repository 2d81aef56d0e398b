#pragma once

#include "plugins/djvu/pdfwriter/convertedpage.h"

#include <QString>

class CharacterCodes;
class DjvuDocument;
class DjvuPage;
class ImageStore;
class PageTargets;

// Turns one page of a DjVu document into a ConvertedPage: decodes it and renders it at its own
// resolution in bands straight into the image encoders, lays its hidden text over it as
// invisible text and takes its links. A bitonal page becomes one CCITT Group 4 image and a
// photograph one JPEG image; a compound page keeps its layers apart (CompoundLayers): the
// background, then the mask, coded as JBIG2, painted in the foreground's colours.
//
// Runs on a converting thread, with the document that thread owns; the character codes, the
// image store and the page targets are shared by all of them.
class PageConverter
{
public:
    PageConverter(DjvuDocument& document, CharacterCodes& codes, ImageStore& images,
                  const PageTargets& targets);

    // False, with a message for the user in error, when the page cannot be decoded or encoded.
    bool convert(int pageIndex, ConvertedPage* page, QString* error);

    // JPEG quality of colour pages and backgrounds.
    static constexpr int colourQuality = 75;

private:
    // The page's images in the store and the operators that draw them, in the page's pixels;
    // false when encoding failed.
    bool addLayers(int pageIndex, const DjvuPage& source, ConvertedPage* page, QByteArray* drawing);
    bool addWholePage(const DjvuPage& source, ConvertedPage* page, QByteArray* drawing);
    // Stores data as the next image of page; false when the store cannot take it.
    bool store(const QByteArray& data, ConvertedImage image, ConvertedPage* page);

    DjvuDocument& m_document;
    CharacterCodes& m_codes;
    ImageStore& m_images;
    const PageTargets& m_targets;
};

#pragma once

#include "plugins/djvu/convertedpage.h"

#include <QString>

class CharacterCodes;
class DjvuDocument;
class ImageStore;

// Turns one page of a DjVu document into a ConvertedPage: decodes it, renders it at its own
// resolution in bands straight into the image encoder (CCITT Group 4 for bitonal pages, JPEG
// for the others), and lays its hidden text over it as invisible text.
//
// Runs on a converting thread, with the document that thread owns; the character codes and the
// image store are shared by all of them.
class PageConverter
{
public:
    PageConverter(DjvuDocument& document, CharacterCodes& codes, ImageStore& images);

    // False, with a message for the user in error, when the page cannot be decoded or encoded.
    bool convert(int pageIndex, ConvertedPage* page, QString* error);

    // JPEG quality of colour pages.
    static constexpr int colourQuality = 75;

private:
    DjvuDocument& m_document;
    CharacterCodes& m_codes;
    ImageStore& m_images;
};

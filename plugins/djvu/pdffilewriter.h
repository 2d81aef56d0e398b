#pragma once

#include "plugins/djvu/convertedpage.h"
#include "plugins/djvu/documentoutline.h"

#include <vector>

#include <QString>

class CharacterCodes;
class ImageStore;

// Writes converted pages, in order, as one PDF file with qpdf: each page's images, read back from
// the image store as they are written, as XObjects, its content stream and its links as link
// annotations, one embedded glyphless Type0 font for the invisible text, whose ToUnicode map
// comes from the document's character codes, and the document's outline.
//
// The file appears whole or not at all: it is written beside its final path and renamed into
// place at the end. Streams are passed through as the converting threads compressed them. Runs
// on any one thread.
class PdfFileWriter
{
public:
    // False, with a message for the user in error, when the file cannot be written.
    static bool write(const std::vector<ConvertedPage>& pages,
                      const std::vector<OutlineEntry>& outline, const CharacterCodes& codes,
                      ImageStore& images, const QString& filePath, QString* error);
};

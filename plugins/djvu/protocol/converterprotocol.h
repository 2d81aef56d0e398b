#pragma once

#include <QByteArray>
#include <QString>

// What the DjVu converter process tells the plug-in over its standard output: one message a
// line, "<letter> <number> <total> <text>", the text percent-encoded UTF-8 so that a message
// never spans lines. A run sends Started once, then PageDone, PageDamaged and ImageWritten as
// pages end, and last Finished or Failed; a process that ends without either has crashed.
namespace ConverterProtocol {

enum class Kind : char {
    // total: the pages the run will go through.
    Started = 'S',
    // number of total pages done.
    PageDone = 'P',
    // number: the page (from 1) that did not decode; text: why.
    PageDamaged = 'D',
    // text: the path of an image file written.
    ImageWritten = 'I',
    // text: the path of the PDF written, or empty for an image export.
    Finished = 'F',
    // text: the message for the user.
    Failed = 'E',
};

struct Message
{
    Kind kind = Kind::Failed;
    int number = 0;
    int total = 0;
    QString text;
};

// The line for message, ending in '\n'.
QByteArray encode(const Message& message);
// False for a line that is no message (trailing '\n' or "\r\n" allowed).
bool decode(QByteArray line, Message* message);

// The converter's arguments: the mode, then the document's path and the run's own.
inline constexpr char pdfMode[] = "pdf";
inline constexpr char imagesMode[] = "images";

// The environment variable in which the plug-in names its own process id, so that a converter
// whose starter died before it could ask to die with it ends at once.
inline constexpr char parentVariable[] = "BRISQUEL_CONVERTER_PARENT";

} // namespace ConverterProtocol

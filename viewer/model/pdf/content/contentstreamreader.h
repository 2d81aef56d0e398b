#pragma once

#include <functional>
#include <memory>

#include <qpdf/QPDFObjectHandle.hh>

namespace zelmora::Model {

class ContentScanner;

// Hands the data of content streams read with qpdf to a scanner, decoded: plain and deflated
// streams through one inflater of its own that serves every stream, all others through qpdf's
// decoders. The data goes in pieces, between which the caller's check is asked whether to stop,
// and the reading ends as soon as the scanner is past the budget of drawing. A damaged stream is
// read as far as it decodes.
//
// Works on the caller's thread over a QPDF that only it uses meanwhile.
class ContentStreamReader
{
public:
    class Inflater;

    ContentStreamReader();
    ~ContentStreamReader();

    // False when `shouldStop` said to stop.
    bool read(QPDFObjectHandle stream, ContentScanner& scanner,
              const std::function<bool()>& shouldStop);

private:
    const std::unique_ptr<Inflater> m_inflater;
};

} // namespace zelmora::Model

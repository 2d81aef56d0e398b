#pragma once

#include "plugins/djvu/reading/djvupage.h"

#include <QByteArray>

// A page rendered at its own resolution, band by band, straight into an image coder
// (BitonalEncoder or ColourEncoder).
struct EncodedPage
{
    // False when the page holds nothing to render.
    bool rendered = false;
    // The compressed image; empty for a rendered page when encoding failed.
    QByteArray data;
};

// Runs on the thread that owns the page's document.
template<typename Encoder, typename... Arguments>
EncodedPage encodePage(const DjvuPage& page, Arguments... arguments)
{
    Encoder encoder(page.width(), page.height(), arguments...);
    bool encoded = true;
    const bool rendered = page.render([&](char* rows, int count, int rowBytes) {
        encoded = encoder.writeRows(rows, count, rowBytes);
        return encoded;
    });
    if (!encoded)
        return {true, {}};
    if (!rendered)
        return {false, {}};
    return {true, encoder.finish()};
}

#pragma once

#include <QFlags>
#include <QtGlobal>

// Value types shared by the document model, the rendering code and the document view.

namespace zelmora {

// Quarter turns clockwise.
enum Rotation {
    Rotation0 = 0,
    Rotation90 = 1,
    Rotation180 = 2,
    Rotation270 = 3,
    NumberOfRotations = 4
};

// The rotation turned by a number of quarter turns, clockwise when positive.
inline Rotation rotated(Rotation rotation, int quarterTurns)
{
    return Rotation(((int(rotation) + quarterTurns) % 4 + 4) % 4);
}

enum LayoutMode {
    SinglePageMode = 0,
    TwoPagesMode = 1,
    TwoPagesWithCoverPageMode = 2,
    MultiplePagesMode = 3,
    NumberOfLayoutModes = 4
};

enum ScaleMode {
    ScaleFactorMode = 0,
    FitToPageWidthMode = 1,
    FitToPageSizeMode = 2,
    NumberOfScaleModes = 3
};

enum CompositionMode {
    DefaultCompositionMode = 0,
    DarkenWithPaperColorMode = 1,
    LightenWithPaperColorMode = 2,
    NumberOfCompositionModes = 3
};

// What a rubber band drawn on a page does.
enum RubberBandMode {
    ModifiersMode = 0,
    CopyToClipboardMode = 1,
    AddAnnotationMode = 2,
    ZoomToSelectionMode = 3,
    NumberOfRubberBandModes = 4
};

// Post-processing of a rendered page image.
enum RenderFlag {
    InvertColors = 1 << 0,
    ConvertToGrayscale = 1 << 1,
    TrimMargins = 1 << 2,
    DarkenWithPaperColor = 1 << 3,
    // Acts only when DarkenWithPaperColor is clear.
    LightenWithPaperColor = 1 << 4
};

Q_DECLARE_FLAGS(RenderFlags, RenderFlag)

} // namespace zelmora

Q_DECLARE_OPERATORS_FOR_FLAGS(zelmora::RenderFlags)

#pragma once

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

} // namespace zelmora

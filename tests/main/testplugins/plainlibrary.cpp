// Test library that carries the library suffix but is no Qt plug-in: an ordinary shared library
// with one exported function and no plug-in metadata, which the host must pass over without
// running any of its code.

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int plainLibraryAnswer()
{
    return 42;
}

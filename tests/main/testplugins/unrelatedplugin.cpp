// Test Qt plug-in of another kind: a loadable Qt plug-in whose root object provides neither
// document plug-in interface, which the host must pass over and unload.

#include <QObject>

namespace zelmora::Test {

class UnrelatedPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.example.reader.IUnrelatedPlugin/1.0")
};

} // namespace zelmora::Test

#include "unrelatedplugin.moc"

// The DjVu converter: a process of its own that the DjVu plug-in starts for every conversion and
// image export, so that a fault of the DjVu library on a hostile document, or its hunger for
// memory, ends this process and never the viewer. It reports over its standard output
// (ConverterProtocol) and is killed when the run is cancelled.
//
//     djvuconverter pdf DOCUMENT TARGET.pdf
//     djvuconverter images DOCUMENT FOLDER WORK_FOLDER LIMIT

#include "plugins/djvu/converterprotocol.h"
#include "plugins/djvu/imageexportjob.h"
#include "plugins/djvu/pdfconversionjob.h"

#include <QCoreApplication>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

void limitMemory()
{
#if defined(Q_OS_UNIX) && !defined(__SANITIZE_ADDRESS__)
    // Bytes of data the process may hold: enough for the largest real pages on every converting
    // thread, and a bound for a document that asks the library for more. AddressSanitizer
    // reserves terabytes of shadow memory up front, which a limit would refuse.
    constexpr rlim_t dataLimit = rlim_t(3) << 30;
    const rlimit limit {dataLimit, dataLimit};
    setrlimit(RLIMIT_DATA, &limit);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    limitMemory();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(ConverterProtocol::pdfMode))
        return convertDocumentToPdf(arguments.at(2), arguments.at(3)) ? 0 : 1;
    if (arguments.size() == 6 && arguments.at(1) == QLatin1String(ConverterProtocol::imagesMode)) {
        return exportDocumentImages(arguments.at(2), arguments.at(3), arguments.at(4),
                                    arguments.at(5).toInt())
            ? 0
            : 1;
    }
    return 2;
}

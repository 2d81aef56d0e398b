// The DjVu converter: a process of its own that the DjVu plug-in starts for every conversion and
// image export, so that a fault of the DjVu library on a hostile document, or its hunger for
// memory, ends this process and never the viewer. It reports over its standard output
// (ConverterProtocol) and is killed when the run is cancelled.
//
//     djvuconverter pdf DOCUMENT TARGET.pdf
//     djvuconverter images DOCUMENT FOLDER WORK_FOLDER LIMIT

#include "plugins/djvu/converter/imageexportjob.h"
#include "plugins/djvu/converter/pdfconversionjob.h"
#include "plugins/djvu/converter/phaselog.h"
#include "plugins/djvu/protocol/converterprotocol.h"

#include <QCoreApplication>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>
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

// Every page takes and frees buffers of some megabytes (the library's decoded layers, its
// renderings, our own), and by default the C library hands memory of that size back to the
// system as soon as it is freed, so that each page faults it in afresh: on pages of scanned
// colour that cost a quarter of the conversion's processor time. Freed memory is kept for the next
// page instead, which holds the process at what its largest pages needed at once.
void keepFreedMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

// A converter outliving a killed viewer would go on using the processor and leave its work
// folder in use; the kernel kills it when its parent ends. The parent is the thread that started
// it, which is the plug-in's GUI thread and lives as long as the viewer.
void dieWithParent()
{
#ifdef Q_OS_LINUX
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the request above is not seen by it: the converter has been
    // handed to another process already.
    const char* const starter = std::getenv(ConverterProtocol::parentVariable);
    if (starter != nullptr && std::atol(starter) != long(getppid()))
        _exit(3);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    dieWithParent();
    keepFreedMemory();
    limitMemory();
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(ConverterProtocol::pdfMode)) {
        const bool converted = convertDocumentToPdf(arguments.at(2), arguments.at(3));
        PhaseLog::mark("release");
        return converted ? 0 : 1;
    }
    if (arguments.size() == 6 && arguments.at(1) == QLatin1String(ConverterProtocol::imagesMode)) {
        return exportDocumentImages(arguments.at(2), arguments.at(3), arguments.at(4),
                                    arguments.at(5).toInt())
            ? 0
            : 1;
    }
    return 2;
}

#include "bench/djvuresults.h"

#include <cstdio>

namespace zelmora::Bench {

namespace {

constexpr double megabyte = 1024.0 * 1024.0;
constexpr double kilobyte = 1024.0;

// The value in the printf format, or "-" when it is negative (not measured or failed).
QString figure(double value, const char* format)
{
    return value < 0.0 ? QStringLiteral("-") : QString::asprintf(format, value);
}

double ratio(double numerator, double denominator)
{
    return numerator < 0.0 || denominator <= 0.0 ? -1.0 : numerator / denominator;
}

double perPage(double value, int pages)
{
    return value < 0.0 || pages <= 0 ? -1.0 : value / pages;
}

double bytes(const ConversionFigures& figures)
{
    return figures.seconds < 0.0 ? -1.0 : double(figures.pdf.bytes);
}

double words(const ConversionFigures& figures)
{
    return figures.seconds < 0.0 ? -1.0 : double(figures.pdf.pageTwoWords);
}

} // namespace

void printDjvuResults(const QList<DjvuResult>& results)
{
    std::printf("\n%-22s %5s %9s %9s %8s %8s %9s %9s %6s %6s %6s\n", "document", "pages", "ddjvu s",
                "plug-in s", "speed-up", "first ms", "ddjvu MB", "plug-in MB", "size", "words",
                "words");
    std::printf("%-22s %5s %9s %9s %8s %8s %9s %9s %6s %6s %6s\n", "", "", "", "", "ddjvu/pl", "",
                "", "", "pl/dd", "ddjvu", "pl-in");
    for (const DjvuResult& result : results) {
        std::printf("%-22s %5d %9s %9s %8s %8s %9s %9s %6s %6s %6s\n", qPrintable(result.name),
                    result.pages, qPrintable(figure(result.ddjvu.seconds, "%.3f")),
                    qPrintable(figure(result.plugin.seconds, "%.3f")),
                    qPrintable(figure(ratio(result.ddjvu.seconds, result.plugin.seconds), "%.1f")),
                    qPrintable(figure(result.plugin.firstProgressSeconds * 1e3, "%.1f")),
                    qPrintable(figure(bytes(result.ddjvu) / megabyte, "%.2f")),
                    qPrintable(figure(bytes(result.plugin) / megabyte, "%.2f")),
                    qPrintable(figure(ratio(bytes(result.plugin), bytes(result.ddjvu)), "%.2f")),
                    qPrintable(figure(words(result.ddjvu), "%.0f")),
                    qPrintable(figure(words(result.plugin), "%.0f")));
    }

    std::printf("\nper page, and against the DjVu file\n%-22s %10s %10s %10s %10s %10s %8s %8s\n",
                "document", "ddjvu ms", "plug-in ms", "DjVu KB", "ddjvu KB", "plug-in KB",
                "pl/DjVu", "look");
    for (const DjvuResult& result : results) {
        std::printf(
            "%-22s %10s %10s %10s %10s %10s %8s %8s\n", qPrintable(result.name),
            qPrintable(figure(perPage(result.ddjvu.seconds * 1e3, result.pages), "%.1f")),
            qPrintable(figure(perPage(result.plugin.seconds * 1e3, result.pages), "%.1f")),
            qPrintable(figure(perPage(result.djvuBytes / kilobyte, result.pages), "%.1f")),
            qPrintable(figure(perPage(bytes(result.ddjvu) / kilobyte, result.pages), "%.1f")),
            qPrintable(figure(perPage(bytes(result.plugin) / kilobyte, result.pages), "%.1f")),
            qPrintable(figure(ratio(bytes(result.plugin), double(result.djvuBytes)), "%.2f")),
            qPrintable(figure(result.plugin.lookDifference, "%.2f")));
    }

    for (const DjvuResult& result : results) {
        if (result.plugin.seconds >= 0.0 && result.plugin.pdf.pages != result.pages) {
            std::printf("the plug-in's PDF of %s has %d pages, the document %d\n",
                        qPrintable(result.name), result.plugin.pdf.pages, result.pages);
        }
    }
    std::fflush(stdout);
}

} // namespace zelmora::Bench

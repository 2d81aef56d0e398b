/*
 * Runs this same executable as a child process and reads back the figures it prints. run sets the
 * child's PDF instance setting in its environment, waits for it and collects its "name=value"
 * lines into a map; number and numbers then read single and comma-separated values from that map.
 * reportFigure and reportFigures are the child's side of the same format.
 */
#include "bench/childfigures.h"

#include <cstdio>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace zelmora::Bench {

namespace {

const QString instancesVariable = QStringLiteral("KESTROVA_PDF_INSTANCES");

} // namespace

QString instancesLabel(PdfInstances instances)
{
    if (instances == PdfInstances::One) {
        return QStringLiteral("1 inst");
    }
    // In Pool mode the child inherits this variable unchanged, so the label shows the value the
    // child will see.
    const QString set = qEnvironmentVariable(qPrintable(instancesVariable));
    return set.isEmpty() ? QStringLiteral("pool") : QStringLiteral("%1 inst").arg(set);
}

std::optional<ChildFigures> ChildFigures::run(const QStringList& arguments, PdfInstances instances)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (instances == PdfInstances::One) {
        environment.insert(instancesVariable, QStringLiteral("1"));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    // Only standard output is captured for parsing. Standard error goes straight to this
    // process's.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // This waits with no time limit.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        std::fprintf(stderr, "the child process %s failed\n",
                     qPrintable(arguments.join(QLatin1Char(' '))));
        return std::nullopt;
    }

    ChildFigures figures;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype separator = line.indexOf('=');
        // This skips lines with no '=' or with an empty name. The value keeps everything after the
        // first '='. A repeated name replaces the earlier value.
        if (separator > 0) {
            figures.m_values.insert(QString::fromLatin1(line.left(separator)),
                                    QString::fromLatin1(line.mid(separator + 1)));
        }
    }
    return figures;
}

double ChildFigures::number(const QString& name) const
{
    bool valid = false;
    const double value = m_values.value(name).toDouble(&valid);
    // A missing name gives an empty string, which does not convert, so the result is -1.
    return valid ? value : -1.0;
}

std::vector<double> ChildFigures::numbers(const QString& name) const
{
    std::vector<double> values;
    // "1.5,2,3" gives {1.5, 2, 3}, and a missing name gives an empty vector. A part that is not a
    // number becomes 0.
    const QStringList parts = m_values.value(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        values.push_back(part.toDouble());
    }
    return values;
}

void reportFigure(const QString& name, double value)
{
    // Nine significant digits keep the value close when the parent reads it back. The flush puts
    // the line into the pipe at once.
    std::printf("%s=%.9g\n", qPrintable(name), value);
    std::fflush(stdout);
}

void reportFigures(const QString& name, const std::vector<double>& values)
{
    QStringList parts;
    for (const double value : values) {
        parts.append(QString::number(value, 'g', 9));
    }
    std::printf("%s=%s\n", qPrintable(name), qPrintable(parts.join(QLatin1Char(','))));
    std::fflush(stdout);
}

} // namespace zelmora::Bench

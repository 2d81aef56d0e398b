#pragma once

#include <optional>
#include <vector>

#include <QMap>
#include <QString>
#include <QStringList>

namespace zelmora::Bench {

// How many Poppler document instances the PDF back end of a child process may keep per document.
enum class PdfInstances {
    // As many as the back end decides, or as KESTROVA_PDF_INSTANCES in this process's environment
    // says when it is set.
    Pool,
    // One instance, so that every render and search of a document takes its turn on it.
    One,
};

// A short name of the setting for tables: "pool", "1 inst" or the number the environment sets.
QString instancesLabel(PdfInstances instances);

// The figures that a child process of this program reports: one "name=value" line each on its
// standard output, a value being a number or a list of numbers separated by commas. The child
// writes them with reportFigure; its standard error goes through to this process's. Main thread
// only.
class ChildFigures
{
public:
    // Runs this program with the arguments and waits until it ends; empty, with a message on
    // standard error, when it does not end normally with code 0.
    static std::optional<ChildFigures> run(const QStringList& arguments, PdfInstances instances);

    // The figure; -1 when the child did not report it.
    double number(const QString& name) const;
    std::vector<double> numbers(const QString& name) const;

private:
    QMap<QString, QString> m_values;
};

// Writes one figure of this child process to standard output.
void reportFigure(const QString& name, double value);
void reportFigures(const QString& name, const std::vector<double>& values);

} // namespace zelmora::Bench
